quindle_test(robust_quit SOURCES robust_quit.cpp)
