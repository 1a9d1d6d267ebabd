# Language modules and other files the tests load, each in a directory of its
# own under bin/fixtures, named as the player's language directory would hold it.
set(QUINDLE_FIXTURES ${CMAKE_BINARY_DIR}/bin/fixtures)

# quindle_fixture_module(name source): fixtures/<name>/gen_quindle.lng.
function(quindle_fixture_module name source)
  quindle_resource_module(fixture_${name} ${QUINDLE_FIXTURES}/${name} ${source})
  set_property(GLOBAL APPEND PROPERTY quindle_fixture_targets fixture_${name})
endfunction()

# The German translation's script, as the build writes it from lang/de.po.
get_target_property(de_script translation_de QUINDLE_SCRIPT)
quindle_fixture_module(de ${de_script})
quindle_fixture_module(no_build_date ${CMAKE_CURRENT_LIST_DIR}/fixtures/no_build_date.rc)
quindle_fixture_module(mismatched ${CMAKE_CURRENT_LIST_DIR}/fixtures/mismatched.rc)
quindle_fixture_module(two_translations ${CMAKE_CURRENT_LIST_DIR}/fixtures/two_translations.rc)
# A complete French dialog, and one that lacks most controls.
quindle_fixture_module(dialog_full ${CMAKE_CURRENT_LIST_DIR}/fixtures/dialog_full.rc)
quindle_fixture_module(dialog_partial ${CMAKE_CURRENT_LIST_DIR}/fixtures/dialog_partial.rc)
# A dialog 1 without a single control the dialog procedure reaches.
quindle_fixture_module(odd_language ${CMAKE_CURRENT_LIST_DIR}/fixtures/odd_language.rc)

# quindle_fixture_strings(name entry0 entry1 entry2): the complete dialog of
# dialog_full.rc with a string table of its own.
function(quindle_fixture_strings name entry0 entry1 entry2)
  file(READ ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/fixtures/dialog_full.rc source)
  string(REGEX REPLACE "STRINGTABLE.*" "" source "${source}")
  string(APPEND source "STRINGTABLE\nBEGIN\n    0 \"${entry0}\"\n    1 \"${entry1}\"\n    2 \"${entry2}\"\nEND\n")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/fixture_${name}.rc "${source}")
  quindle_fixture_module(${name} ${CMAKE_CURRENT_BINARY_DIR}/fixture_${name}.rc)
endfunction()
# Entries far beyond 1024 characters.
string(REPEAT "L" 3000 long0)
string(REPEAT "M" 1500 long1)
string(REPEAT "D" 2000 long2)
quindle_fixture_strings(long_entries "%s v%s ${long0}" "Maker %s ${long1}"
  "Build date: %.2d:%.2d:%.2d %.2d/%.2d/%.4d ${long2}")
# Directives that do not match the plug-in's own: more texts than values, a
# text where a number goes.
string(REPEAT "%s " 20 many_texts)
quindle_fixture_strings(wrong_directives "${many_texts}" "%s by %s and %s" "Built %s on %s at %d")

# Not a module at all.
configure_file(${CMAKE_CURRENT_LIST_DIR}/fixtures/not_a_module.txt
  ${QUINDLE_FIXTURES}/not_a_module/gen_quindle.lng COPYONLY)

# A module with code, which would leave a mark if it ran: not resource-only.
add_library(fixture_with_code SHARED ${CMAKE_CURRENT_LIST_DIR}/fixtures/marker_module.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fixtures/marker_module.rc)
set_target_properties(fixture_with_code PROPERTIES PREFIX "" OUTPUT_NAME gen_quindle SUFFIX .lng
  RUNTIME_OUTPUT_DIRECTORY ${QUINDLE_FIXTURES}/with_code
  ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/resource_module_libs/fixture_with_code)
target_link_options(fixture_with_code PRIVATE -static)
set_property(GLOBAL APPEND PROPERTY quindle_fixture_targets fixture_with_code)

get_property(fixture_targets GLOBAL PROPERTY quindle_fixture_targets)
add_custom_target(quindle_fixtures DEPENDS ${fixture_targets})
