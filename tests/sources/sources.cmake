# The plug-in's sources as files: the parts of src/ and what they include.
# A case passes on unittest's own closing "OK" only.
add_test(NAME Sources.Includes COMMAND ${QUINDLE_PYTHON} -m unittest -v test_includes
  WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(Sources.Includes PROPERTIES TIMEOUT 60
  PASS_REGULAR_EXPRESSION "\nRan [1-9][0-9]* tests? in [0-9.]+s\n\nOK\n"
  ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
