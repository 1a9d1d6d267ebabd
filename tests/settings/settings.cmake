quindle_test(test_settings_file SOURCES test_settings_file.cpp)
quindle_test(test_settings_direct DIRECT SOURCES test_settings_direct.cpp)

# test_text carries a string table of its own, with an entry longer than the
# 1024-character buffer.
string(REPEAT "0123456789" 150 LONG_ENTRY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/test_text.rc.in ${CMAKE_CURRENT_BINARY_DIR}/test_text.rc @ONLY)
quindle_test(test_text DIRECT SOURCES test_text.cpp ${CMAKE_CURRENT_BINARY_DIR}/test_text.rc)
