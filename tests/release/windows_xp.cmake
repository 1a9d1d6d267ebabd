# Every program of the release starts on Windows XP SP3 (windows_xp.sh), by
# a baseline made from the cross toolchain's headers and import libraries
# (windows_xp.py says how, and what it can miss).
set(xp_baseline ${CMAKE_BINARY_DIR}/windows_xp)
get_filename_component(xp_libdir ${CMAKE_FIND_ROOT_PATH}/lib ABSOLUTE)
add_custom_command(OUTPUT ${xp_baseline}/xp.txt ${xp_baseline}/later.txt ${xp_baseline}/msvcrt.txt
  COMMAND ${QUINDLE_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/windows_xp.py baseline
          --cc ${CMAKE_C_COMPILER} --nm ${CMAKE_NM} --libdir ${xp_libdir} ${xp_baseline}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/windows_xp.py
  COMMENT "Listing what Windows XP has"
  VERBATIM)
add_custom_target(windows_xp_baseline ALL DEPENDS ${xp_baseline}/xp.txt)

# A program for Vista, as the check must refuse it: not a quindle_program.
add_executable(vista_program ${CMAKE_CURRENT_LIST_DIR}/vista_program.cpp)
target_compile_definitions(vista_program PRIVATE UNICODE _WIN32_WINNT=0x0600)
target_compile_options(vista_program PRIVATE ${QUINDLE_WARNINGS})
target_link_options(vista_program PRIVATE -static
  -Wl,--major-os-version,6,--minor-os-version,0,--major-subsystem-version,6,--minor-subsystem-version,0)

add_test(NAME Release.EveryProgramStartsOnWindowsXp
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/windows_xp.sh ${QUINDLE_RELEASE_DESCRIPTION} ${QUINDLE_RELEASE_DIR}
          ${release_prefix} $<TARGET_FILE:session_holder> ${xp_baseline}
          $<TARGET_FILE:vista_program> ${CMAKE_BINARY_DIR}/release-tests/windows_xp)
set_tests_properties(Release.EveryProgramStartsOnWindowsXp PROPERTIES
  RESOURCE_LOCK release_prefix TIMEOUT 120 ENVIRONMENT QUINDLE_PYTHON=${QUINDLE_PYTHON}
  PASS_REGULAR_EXPRESSION "(^|\n)[1-9][0-9]* passed, 0 failed\n")

# The count that stands in for GetTickCount64 in every program of ours.
quindle_test(test_tick_count SOURCES test_tick_count.cpp)
