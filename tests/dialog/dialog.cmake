# The preferences dialog, opened through the export in the substitute player.
# Its language modules (see fixtures.cmake).
quindle_resource_module(dialog_fixture_full ${CMAKE_BINARY_DIR}/bin/fixtures/dialog_full
  ${CMAKE_CURRENT_LIST_DIR}/dialog_fixtures/full.rc)
quindle_resource_module(dialog_fixture_partial ${CMAKE_BINARY_DIR}/bin/fixtures/dialog_partial
  ${CMAKE_CURRENT_LIST_DIR}/dialog_fixtures/partial.rc)

# In UTC the build-date line shows the file time as it is stored.
quindle_test(test_dialog OWN_DESKTOP SOURCES test_dialog.cpp dialog_driver.cpp
  PROPERTIES ENVIRONMENT TZ=UTC)
target_link_libraries(test_dialog PRIVATE gdi32 comctl32)
target_include_directories(test_dialog PRIVATE ${PROJECT_SOURCE_DIR}/res)
add_dependencies(test_dialog dialog_fixture_full dialog_fixture_partial)
