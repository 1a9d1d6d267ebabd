# Where each started track jumps to, and the timer that moves on.
quindle_test(test_start_position SOURCES test_start_position.cpp)
quindle_test(test_advance_timer SOURCES test_advance_timer.cpp)
quindle_test(test_playback_direct DIRECT SOURCES test_playback_direct.cpp)
