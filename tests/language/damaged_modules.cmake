# Damaged and odd translations, made at build time from the shipped German
# one: byte edits of its built module by make_language_fixtures
# (make_fixtures.cpp), and edits of the text of its script (which the build
# writes from lang/de.po) built like any translation. Each lands in
# bin/fixtures/language/<name>/gen_quindle.lng.
set(LANGUAGE_FIXTURES ${CMAKE_BINARY_DIR}/bin/fixtures/language)

quindle_program(make_language_fixtures WMAIN make_fixtures.cpp)
target_link_libraries(make_language_fixtures PRIVATE module_mutator module_builder player_host)
# The mutants the soak found are edits of the German module as it shipped then.
quindle_resource_module(language_campaign_base ${CMAKE_BINARY_DIR}/bin/language_campaign_base
  ${CMAKE_CURRENT_LIST_DIR}/fixtures/campaign_base.rc)
add_custom_command(OUTPUT ${LANGUAGE_FIXTURES}/made
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:make_language_fixtures>
          $<TARGET_FILE:translation_de> $<TARGET_FILE:language_campaign_base> ${LANGUAGE_FIXTURES}
  DEPENDS make_language_fixtures translation_de language_campaign_base VERBATIM)
set(language_fixture_targets)

get_target_property(de_script translation_de QUINDLE_SCRIPT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${de_script})
file(READ ${de_script} de_text)

# language_source_fixture(name from to [from to]...): the German script with
# each `from` replaced by its `to`.
function(language_source_fixture name)
  set(text "${de_text}")
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs from to)
    string(FIND "${text}" "${from}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "language fixture ${name}: ${de_script} holds no \"${from}\"")
    endif()
    string(REPLACE "${from}" "${to}" text "${text}")
  endwhile()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/language_fixtures/${name}.rc)
  file(CONFIGURE OUTPUT ${script} CONTENT "${text}" @ONLY)
  quindle_resource_module(language_fixture_${name} ${LANGUAGE_FIXTURES}/${name} ${script})
  set(language_fixture_targets ${language_fixture_targets} language_fixture_${name} PARENT_SCOPE)
endfunction()

set(caption "CAPTION \"Winamp Quindle: Einstellungen\"")
set(font "FONT 8, \"MS Shell Dlg\", 400, 0, 0")
language_source_fixture(no_dialog "IDD_PREFERENCES DIALOGEX" "100 DIALOGEX")
language_source_fixture(several_languages "STRINGTABLE"
  "LANGUAGE LANG_GERMAN, SUBLANG_GERMAN_AUSTRIAN\nIDD_PREFERENCES DIALOGEX 0, 0, 100, 40\n${caption}\nBEGIN\nEND\nLANGUAGE LANG_GERMAN, SUBLANG_GERMAN\nSTRINGTABLE")
language_source_fixture(menu "${caption}" "MENU 7\n${caption}")
language_source_fixture(dialog_class "${caption}" "CLASS \"QuindleDialog\"\n${caption}")
language_source_fixture(message_box_font "${font}" "FONT 32767, \"MS Shell Dlg\", 400, 0, 0")
language_source_fixture(huge_font "${font}" "FONT 73, \"MS Shell Dlg\", 400, 0, 0")
language_source_fixture(largest_font "${font}" "FONT 72, \"MS Shell Dlg\", 400, 0, 0")
language_source_fixture(foreign_class "\"msctls_hotkey32\"" "\"SysListView32\"")
language_source_fixture(ordinal_title "CONTROL \"\", IDC_BANNER," "CONTROL 1, IDC_BANNER,")
language_source_fixture(picture_title "CONTROL \"\", IDC_BANNER," "CONTROL \"banner\", IDC_BANNER,")
language_source_fixture(creation_data "BS_CENTER | BS_VCENTER, 75, 200, 50, 14"
  "BS_CENTER | BS_VCENTER, 75, 200, 50, 14, 0, 0\n    BEGIN\n        1, 2\n    END")
# Passes every check, but the platform refuses a dialog that is an MDI child
# of a window that is no MDI client: DialogBoxParamW returns -1.
language_source_fixture(platform_refuses "${caption}" "EXSTYLE WS_EX_MDICHILD\n${caption}")
language_source_fixture(plain_form "IDD_PREFERENCES DIALOGEX" "IDD_PREFERENCES DIALOG"
  "${font}" "FONT 8, \"MS Shell Dlg\"")

add_custom_target(language_fixtures DEPENDS ${LANGUAGE_FIXTURES}/made ${language_fixture_targets})

# The reader on the fixtures' bytes, finding by finding.
quindle_test(test_module_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_module_reader.cpp)
target_link_libraries(test_module_reader PRIVATE quindle_module_reader module_mutator dialog_template)
add_dependencies(test_module_reader language_fixtures)

# The same fixtures through the export, in the substitute player.
quindle_test(test_damaged_modules OWN_DESKTOP SOURCES test_damaged_modules.cpp)
target_link_libraries(test_damaged_modules PRIVATE quindle_module_reader dialog_driver)
add_dependencies(test_damaged_modules language_fixtures fixture_de)

# The readers at each of their limits, on modules made byte by byte: the same
# source runs natively (native/) under the sanitizers.
quindle_test(test_reader_limits SOURCES test_reader_limits.cpp)
target_link_libraries(test_reader_limits PRIVATE module_builder quindle_module_reader)
