# The plug-in record, init and quit, and the subclass of the player's window.
quindle_test(test_lifecycle SOURCES test_lifecycle.cpp)
quindle_test(test_quit SOURCES test_quit.cpp)
