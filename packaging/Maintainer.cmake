# The package's maintainer, set when configuring: -DLOTSENTRY_MAINTAINER="Name <address>".
# Without it, the Debian tools' DEBFULLNAME and DEBEMAIL, then the git identity of the
# source tree, then the author of its newest commit.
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
    # A fresh clone has no identity of its own: the author of the newest commit then.
    if(NOT name OR NOT mail)
      execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%an WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE log_name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ae WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE log_mail OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(NOT name)
        set(name "${log_name}")
      endif()
      if(NOT mail)
        set(mail "${log_mail}")
      endif()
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
