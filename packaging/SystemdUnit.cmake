# Install step: writes lotsentryd's user unit with the program's full path under the
# prefix being installed to. Given LOTSENTRY_UNIT_IN, LOTSENTRY_UNIT_OUT, LOTSENTRY_BINDIR.
set(bindir "${LOTSENTRY_BINDIR}")
if(NOT IS_ABSOLUTE "${bindir}")
  set(bindir "${CMAKE_INSTALL_PREFIX}/${bindir}")
endif()
file(TO_CMAKE_PATH "${bindir}" bindir)
# ExecStart is a command line: a path with a space goes in double quotes, with " and \
# escaped; % is systemd's specifier sign and is doubled.
set(program "${bindir}/lotsentryd")
string(REPLACE "%" "%%" program "${program}")
set(LOTSENTRYD_EXEC "${program}")
if(program MATCHES "[ \t\"'\\\\]")
  string(REGEX REPLACE "([\"\\\\])" "\\\\\\1" escaped "${program}")
  set(LOTSENTRYD_EXEC "\"${escaped}\"")
endif()
configure_file("${LOTSENTRY_UNIT_IN}" "${LOTSENTRY_UNIT_OUT}" @ONLY)
