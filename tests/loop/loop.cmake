# The test loop itself: a case passes only on its program's own report
# (tools/gtestrun), and runs once more only when Wine itself died of a fault
# signal.
#
# loop_faults holds cases that crash, hang or end without their report. They
# are registered as every test program is, but in a test tree of their own
# (tests/loop_faults), so that the suite neither runs them nor counts them;
# Loop.EveryWayACaseEndsIsJudged runs that tree with CTest and checks each
# verdict, its reason and how many times the case ran. The hang is ended by
# the loop after 10 s.
quindle_test(loop_faults SOURCES loop_faults.cpp PROPERTIES ENVIRONMENT QUINDLE_CASE_SECONDS=10)
set(loop_faults_include ${CMAKE_CURRENT_BINARY_DIR}/loop_faults[1]_include.cmake)
get_property(suite_includes DIRECTORY PROPERTY TEST_INCLUDE_FILES)
list(FIND suite_includes ${loop_faults_include} at)
if(at EQUAL -1)
  message(FATAL_ERROR "gtest_discover_tests left no ${loop_faults_include} to move")
endif()
list(REMOVE_AT suite_includes ${at})
set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES ${suite_includes})
set(loop_faults_tree ${CMAKE_CURRENT_BINARY_DIR}/loop_faults)
file(WRITE ${loop_faults_tree}/CTestTestfile.cmake "include(\"${loop_faults_include}\")\n")

add_test(NAME Loop.EveryWayACaseEndsIsJudged
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/loop_selftest.sh ${CMAKE_CTEST_COMMAND} ${loop_faults_tree})
set_tests_properties(Loop.EveryWayACaseEndsIsJudged PROPERTIES TIMEOUT 120)

# winerun and gtestrun with a stand-in for wine on the path: no Wine runs.
add_test(NAME Loop.OnlyWineDyingOfAFaultSignalRunsAgain
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/winerun_retry.sh ${PROJECT_SOURCE_DIR}/tools
          ${CMAKE_CURRENT_BINARY_DIR}/winerun_retry)
set_tests_properties(Loop.OnlyWineDyingOfAFaultSignalRunsAgain PROPERTIES TIMEOUT 60)

# The soak's verdicts on its mutant workers, with a stand-in plug-in that
# faults, exits or hangs at one step.
quindle_program(soak_fault_plugin DLL soak_fault_plugin.cpp)
target_include_directories(soak_fault_plugin PRIVATE ${PROJECT_SOURCE_DIR}/src)
quindle_test(test_soak_verdicts SOURCES test_soak_verdicts.cpp)
add_dependencies(test_soak_verdicts quindle_soak soak_fault_plugin translations)
