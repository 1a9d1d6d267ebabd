# Language module files as a user may have them: cut short, damaged, with
# code, with odd templates or entries.
quindle_test(test_language_files OWN_DESKTOP SOURCES test_language_files.cpp)
target_link_libraries(test_language_files PRIVATE dialog_driver module_mutator psapi)
add_dependencies(test_language_files fixtures)

