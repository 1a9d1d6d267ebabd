# Language module files as a user may have them: cut short, damaged, with
# code, with odd templates or entries.
quindle_test(test_language_files OWN_DESKTOP SOURCES test_language_files.cpp)
target_link_libraries(test_language_files PRIVATE dialog_driver psapi)
add_dependencies(test_language_files quindle_fixtures)

# Still to be sorted into their subjects.
quindle_test(robust_settings SOURCES ${PROJECT_SOURCE_DIR}/tests/robust_settings.cpp)
quindle_test(robust_messages SOURCES ${PROJECT_SOURCE_DIR}/tests/robust_messages.cpp)
quindle_test(robust_faults OWN_DESKTOP SOURCES ${PROJECT_SOURCE_DIR}/tests/robust_faults.cpp)
add_dependencies(robust_faults hotkey_holder)
