quindle_test(test_modinfo DIRECT SOURCES test_modinfo.cpp PROPERTIES ENVIRONMENT TZ=Europe/Berlin)
quindle_own_resources(test_modinfo)
add_dependencies(test_modinfo fixtures)
# Once more in a zone whose clock is in the other state on the same day.
gtest_discover_tests(test_modinfo TEST_PREFIX Sydney. TEST_FILTER BuildDate.DaylightTimes*
  DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 120 ENVIRONMENT TZ=Australia/Sydney)
