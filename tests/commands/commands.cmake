# build.sh's help against the commands it runs and the documents that name
# them; no build and no Wine.
add_test(NAME Commands.HelpAgreesWithTheCommandsAndTheReadme
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/help_agrees.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(Commands.HelpAgreesWithTheCommandsAndTheReadme PROPERTIES TIMEOUT 60
  PASS_REGULAR_EXPRESSION "(^|\n)[1-9][0-9]* passed, 0 failed\n")
