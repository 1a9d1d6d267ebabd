# The built DLL as a file: export, imports, size.
quindle_test(test_module_file SOURCES test_module_file.cpp)
