# The settings file, and the text and file helpers it shares with the rest.
quindle_test(test_settings_file SOURCES test_settings_file.cpp)
quindle_test(test_settings_direct DIRECT SOURCES test_settings_direct.cpp)

# test_text carries a string table of its own, with an entry longer than the
# 1024-character buffer.
string(REPEAT "0123456789" 150 LONG_ENTRY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/test_text.rc.in ${CMAKE_CURRENT_BINARY_DIR}/test_text.rc @ONLY)
quindle_test(test_text DIRECT SOURCES test_text.cpp ${CMAKE_CURRENT_BINARY_DIR}/test_text.rc)

# A Cyrillic system code page: Wine takes it from the locale, which is built
# here so that the machine needs none installed (tools/winerun finds it).
set(quindle_locale_dir ${CMAKE_BINARY_DIR}/locale)
add_custom_command(OUTPUT ${quindle_locale_dir}/ru_RU.UTF-8/LC_CTYPE
  COMMAND ${CMAKE_COMMAND} -E make_directory ${quindle_locale_dir}
  COMMAND localedef -i ru_RU -f UTF-8 ${quindle_locale_dir}/ru_RU.UTF-8 || true
  VERBATIM)
add_custom_target(quindle_locale ALL DEPENDS ${quindle_locale_dir}/ru_RU.UTF-8/LC_CTYPE)
quindle_test(test_settings_codepage SOURCES test_settings_codepage.cpp PROPERTIES ENVIRONMENT LC_ALL=ru_RU.UTF-8)
add_dependencies(test_settings_codepage quindle_locale)

# OK in the dialog when the file cannot be written.
quindle_test(test_settings_saving OWN_DESKTOP SOURCES test_settings_saving.cpp)
target_link_libraries(test_settings_saving PRIVATE dialog_driver)
