quindle_test(test_hotkey LOCK hotkeys SOURCES test_hotkey.cpp)
