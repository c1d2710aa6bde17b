# Install step: writes the menu entry with the launcher's full path under the prefix
# being installed to. Given LOTSENTRY_DESKTOP_IN, LOTSENTRY_DESKTOP_OUT, LOTSENTRY_BINDIR.
set(bindir "${LOTSENTRY_BINDIR}")
if(NOT IS_ABSOLUTE "${bindir}")
  set(bindir "${CMAKE_INSTALL_PREFIX}/${bindir}")
endif()
file(TO_CMAKE_PATH "${bindir}" bindir)
set(LOTSENTRY_LAUNCH "${bindir}/lotsentry-launch")
# Exec is a command line: a path with a space or one of the reserved characters goes in
# double quotes, with ", `, $ and \ escaped. TryExec is a plain path.
set(LOTSENTRY_LAUNCH_EXEC "${LOTSENTRY_LAUNCH}")
if(LOTSENTRY_LAUNCH MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" escaped "${LOTSENTRY_LAUNCH}")
  set(LOTSENTRY_LAUNCH_EXEC "\"${escaped}\"")
endif()
configure_file("${LOTSENTRY_DESKTOP_IN}" "${LOTSENTRY_DESKTOP_OUT}" @ONLY)
