# Reproducible modules: the linker writes SOURCE_DATE_EPOCH as the time stamp
# of every module it makes (PE header and export directory) in place of the
# time of linking, so that two builds of one commit give the same bytes. It is
# the environment's SOURCE_DATE_EPOCH when set, else the time of the commit
# checked out; the release's files carry it (to the even second below) as
# their file time as well, which the dialog shows as the build date
# (release/package.sh).
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(QUINDLE_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git log -1 --format=%ct
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} RESULT_VARIABLE git_result
    OUTPUT_VARIABLE QUINDLE_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT git_result EQUAL 0 OR QUINDLE_SOURCE_DATE_EPOCH STREQUAL "")
    string(TIMESTAMP QUINDLE_SOURCE_DATE_EPOCH "%s" UTC)
    message(STATUS "No commit to date the build by: it is dated now")
  endif()
endif()
if(NOT QUINDLE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: ${QUINDLE_SOURCE_DATE_EPOCH}")
endif()

# Rewritten only when the time changes; the release's modules link again then
# (LINK_DEPENDS in release/CMakeLists.txt).
set(QUINDLE_SOURCE_DATE_FILE ${CMAKE_BINARY_DIR}/source_date_epoch.txt)
file(CONFIGURE OUTPUT ${QUINDLE_SOURCE_DATE_FILE} CONTENT "${QUINDLE_SOURCE_DATE_EPOCH}\n")
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${QUINDLE_SOURCE_DATE_EPOCH})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_C_LINKER_LAUNCHER})
