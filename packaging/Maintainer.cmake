# The package's maintainer, set when configuring: -DLOTSENTRY_MAINTAINER="Name <address>".
# Without it, the Debian tools' DEBFULLNAME and DEBEMAIL, then the git identity of the
# source tree.
include_guard(GLOBAL)

if(NOT LOTSENTRY_MAINTAINER)
  set(name "$ENV{DEBFULLNAME}")
  set(mail "$ENV{DEBEMAIL}")
  find_package(Git QUIET)
  if(GIT_FOUND AND (NOT name OR NOT mail))
    execute_process(COMMAND ${GIT_EXECUTABLE} config user.name WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE git_name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} config user.email WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE git_mail OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT name)
      set(name "${git_name}")
    endif()
    if(NOT mail)
      set(mail "${git_mail}")
    endif()
  endif()
  if(name AND mail)
    set(found "${name} <${mail}>")
  else()
    set(found "")
  endif()
  set(LOTSENTRY_MAINTAINER "${found}" CACHE STRING "The package maintainer, as Name <address>")
endif()
if(NOT LOTSENTRY_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(WARNING "No maintainer for the package: configure with "
    "-DLOTSENTRY_MAINTAINER=\"Name <address>\" (or set DEBFULLNAME and DEBEMAIL) before cpack.")
endif()
