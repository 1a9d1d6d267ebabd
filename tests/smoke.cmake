quindle_test(test_lifecycle SOURCES test_lifecycle.cpp)
