quindle_test(test_lifecycle SOURCES test_lifecycle.cpp)
quindle_test(test_module_file SOURCES test_module_file.cpp)
