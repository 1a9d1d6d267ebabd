quindle_test(test_hotkey OWN_DESKTOP SOURCES test_hotkey.cpp)
