quindle_test(robust_quit SOURCES robust_quit.cpp)
quindle_test(robust_settings SOURCES robust_settings.cpp)

# A Cyrillic system code page: Wine takes it from the locale, which is built
# here so that the machine needs none installed (tools/winerun finds it).
set(robust_locale_dir ${CMAKE_BINARY_DIR}/locale)
add_custom_command(OUTPUT ${robust_locale_dir}/ru_RU.UTF-8/LC_CTYPE
  COMMAND ${CMAKE_COMMAND} -E make_directory ${robust_locale_dir}
  COMMAND localedef -i ru_RU -f UTF-8 ${robust_locale_dir}/ru_RU.UTF-8 || true
  VERBATIM)
add_custom_target(robust_locale ALL DEPENDS ${robust_locale_dir}/ru_RU.UTF-8/LC_CTYPE)
quindle_test(robust_codepage SOURCES robust_codepage.cpp PROPERTIES ENVIRONMENT LC_ALL=ru_RU.UTF-8)
add_dependencies(robust_codepage robust_locale)
quindle_test(robust_messages SOURCES robust_messages.cpp)

add_executable(robust_holder robust_holder.cpp)
target_compile_options(robust_holder PRIVATE -Wall -Wextra -Werror -municode)
target_link_options(robust_holder PRIVATE -static -municode)
target_link_libraries(robust_holder PRIVATE user32)
quindle_test(robust_faults OWN_DESKTOP SOURCES robust_faults.cpp)
add_dependencies(robust_faults robust_holder)

# Language-module fixtures: a module whose code would leave a mark if it ran,
# and a resource-only translation with oversized entries and an empty dialog.
add_library(robust_marker_module SHARED fixtures/marker_module.cpp fixtures/marker_module.rc)
set_target_properties(robust_marker_module PROPERTIES PREFIX "")
target_link_options(robust_marker_module PRIVATE -static)
add_library(robust_odd_language SHARED fixtures/odd_language.rc)
set_target_properties(robust_odd_language PROPERTIES PREFIX "" LINKER_LANGUAGE C)
target_link_options(robust_odd_language PRIVATE -nostdlib -Wl,-e,0)
quindle_test(robust_language OWN_DESKTOP SOURCES robust_language.cpp dialog_driver.cpp)
add_dependencies(robust_language robust_marker_module robust_odd_language dialog_fixture_full)
target_link_libraries(robust_language PRIVATE psapi)
target_include_directories(robust_language PRIVATE ${PROJECT_SOURCE_DIR}/res)

# Translations with the complete dialog of dialog_fixtures/full.rc and a
# hostile string table: entries far beyond 1024 characters, or directives that
# do not match the plug-in's own (more texts than values, a text where a
# number goes).
function(robust_translation target entry0 entry1 entry2)
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/dialog_fixtures/full.rc source)
  string(REGEX REPLACE "STRINGTABLE.*" "" source "${source}")
  string(APPEND source "STRINGTABLE\nBEGIN\n    0 \"${entry0}\"\n    1 \"${entry1}\"\n    2 \"${entry2}\"\nEND\n")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc "${source}")
  add_library(${target} SHARED ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  set_target_properties(${target} PROPERTIES PREFIX "" LINKER_LANGUAGE C)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/res)
  target_link_options(${target} PRIVATE -nostdlib -Wl,-e,0 -s)
  add_dependencies(robust_language ${target})
endfunction()
string(REPEAT "L" 3000 long0)
string(REPEAT "M" 1500 long1)
string(REPEAT "D" 2000 long2)
robust_translation(robust_long_entries "%s v%s ${long0}" "Maker %s ${long1}"
  "Build date: %.2d:%.2d:%.2d %.2d/%.2d/%.4d ${long2}")
string(REPEAT "%s " 20 many_texts)
robust_translation(robust_wrong_directives "${many_texts}" "%s by %s and %s" "Built %s on %s at %d")
quindle_test(robust_saving OWN_DESKTOP SOURCES robust_saving.cpp dialog_driver.cpp)
target_include_directories(robust_saving PRIVATE ${PROJECT_SOURCE_DIR}/res)
