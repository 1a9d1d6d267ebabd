# The preferences dialog, opened through the export in the substitute player,
# and its template and pictures as the DLL carries them.

# In UTC the build-date line shows the file time as it is stored.
quindle_test(test_dialog OWN_DESKTOP SOURCES test_dialog.cpp PROPERTIES ENVIRONMENT TZ=UTC)
target_link_libraries(test_dialog PRIVATE dialog_driver gdi32 comctl32)
add_dependencies(test_dialog fixtures)

quindle_test(test_template SOURCES test_template.cpp)
target_link_libraries(test_template PRIVATE dialog_template comctl32 gdi32)

quindle_test(test_pictures SOURCES test_pictures.cpp)
target_link_libraries(test_pictures PRIVATE gdi32)

# The hot-key box driven by real key presses.
quindle_test(test_keyboard OWN_DESKTOP SOURCES test_keyboard.cpp)
target_link_libraries(test_keyboard PRIVATE dialog_driver)

# The names a screen reader reads, asked through the accessibility layer.
quindle_test(test_reader_names OWN_DESKTOP SOURCES test_reader_names.cpp)
target_link_libraries(test_reader_names PRIVATE dialog_driver oleacc ole32 oleaut32)
add_dependencies(test_reader_names fixtures)
