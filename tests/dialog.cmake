# The preferences dialog, opened through the export in the substitute player.
# Its language modules: resource-only files (no code, no entry point), each
# in a directory of its own under bin/fixtures, named as the player's
# language directory holds it.
function(dialog_language_module target directory source)
  add_library(${target} SHARED ${source})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME gen_quindle SUFFIX .lng
    LINKER_LANGUAGE C RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/fixtures/${directory}
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/dialog_fixture_libs/${directory})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/res)
  target_link_options(${target} PRIVATE -nostdlib -Wl,-e,0 -s)
endfunction()

dialog_language_module(dialog_fixture_full dialog_full dialog_fixtures/full.rc)
dialog_language_module(dialog_fixture_partial dialog_partial dialog_fixtures/partial.rc)

# In UTC the build-date line shows the file time as it is stored.
quindle_test(test_dialog OWN_DESKTOP SOURCES test_dialog.cpp dialog_driver.cpp
  PROPERTIES ENVIRONMENT TZ=UTC)
target_link_libraries(test_dialog PRIVATE gdi32 comctl32)
target_include_directories(test_dialog PRIVATE ${PROJECT_SOURCE_DIR}/res)
add_dependencies(test_dialog dialog_fixture_full dialog_fixture_partial)
