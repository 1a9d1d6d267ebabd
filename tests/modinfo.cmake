quindle_test(test_modinfo DIRECT SOURCES test_modinfo.cpp ${PROJECT_SOURCE_DIR}/res/gen_quindle.rc
  PROPERTIES ENVIRONMENT TZ=Europe/Berlin)
add_dependencies(test_modinfo quindle_fixtures)
