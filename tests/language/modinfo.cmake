quindle_test(test_modinfo DIRECT SOURCES test_modinfo.cpp ${PROJECT_SOURCE_DIR}/res/gen_quindle.rc
  PROPERTIES ENVIRONMENT TZ=Europe/Berlin)
add_dependencies(test_modinfo fixtures)
# Once more in a zone whose clock is in the other state on the same day.
gtest_discover_tests(test_modinfo TEST_PREFIX Sydney. TEST_FILTER BuildDate.DaylightTimes*
  DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 120 ENVIRONMENT TZ=Australia/Sydney)
