# Damaged and odd translations (the set `damaged`, cmake/fixture.cmake), made
# at build time from the shipped German one: byte edits of its built module
# by make_language_fixtures (make_fixtures.cpp), and edits of the text of its
# script (which the build writes from lang/de.po) built like any translation.
quindle_program(make_language_fixtures WMAIN make_fixtures.cpp named_fixtures.cpp)
target_link_libraries(make_language_fixtures PRIVATE module_mutator module_builder player_host)
# The mutants the soak found are edits of the German module as it shipped then.
quindle_resource_module(language_campaign_base ${CMAKE_BINARY_DIR}/bin/language_campaign_base
  ${CMAKE_CURRENT_LIST_DIR}/fixtures/campaign_base.rc)
# Without the German translation (refused, which a test reports) there are none.
if(TARGET translation_de)
  quindle_fixture(damaged
    # headers and sections
    nt_headers_outside section_table_outside section_outside_file sections_overlap
    resources_outside_section headers_over_resources cut_in_resources cut_by_one_byte
    # the resource directory
    directory_outside directory_count_huge directory_loop entry_kind name_outside entries_swapped
    entry_duplicated data_entry_outside dialog_data_outside strings_size_huge
    # dialog 1 and string block 1
    dialog_misaligned dialog_count_huge dialog_cut_in_caption dialog_cut_in_controls dialog_version
    string_outside
    # a resource section whose addresses pass 2^32
    section_wraps_far_read section_wraps_end_read section_wraps_list_read section_wraps_sound_tree
    # the mutants (seed, number) the soak found taking the player down
    mutant_1_1218 mutant_1_1798 mutant_1_1835 mutant_1_91 mutant_1_183 mutant_1_548 mutant_1_1825
    mutant_2_7602
    MADE_BY make_language_fixtures FROM translation_de language_campaign_base)

  get_target_property(de_script translation_de QUINDLE_SCRIPT)
  # damaged_script(name from to [from to]...): the German script with each
  # `from` replaced by its `to`.
  function(damaged_script name)
    quindle_fixture(damaged ${name} SCRIPT ${de_script} EDIT ${ARGN})
  endfunction()

  set(caption "CAPTION \"Winamp Quindle: Einstellungen\"")
  set(font "FONT 8, \"MS Shell Dlg\", 400, 0, 0")
  damaged_script(no_dialog "IDD_PREFERENCES DIALOGEX" "100 DIALOGEX")
  damaged_script(several_languages "STRINGTABLE"
    "LANGUAGE LANG_GERMAN, SUBLANG_GERMAN_AUSTRIAN\nIDD_PREFERENCES DIALOGEX 0, 0, 100, 40\n${caption}\nBEGIN\nEND\nLANGUAGE LANG_GERMAN, SUBLANG_GERMAN\nSTRINGTABLE")
  damaged_script(menu "${caption}" "MENU 7\n${caption}")
  damaged_script(dialog_class "${caption}" "CLASS \"QuindleDialog\"\n${caption}")
  damaged_script(message_box_font "${font}" "FONT 32767, \"MS Shell Dlg\", 400, 0, 0")
  damaged_script(huge_font "${font}" "FONT 73, \"MS Shell Dlg\", 400, 0, 0")
  damaged_script(largest_font "${font}" "FONT 72, \"MS Shell Dlg\", 400, 0, 0")
  damaged_script(foreign_class "\"msctls_hotkey32\"" "\"SysListView32\"")
  damaged_script(ordinal_title "CONTROL \"\", IDC_BANNER," "CONTROL 1, IDC_BANNER,")
  damaged_script(picture_title "CONTROL \"\", IDC_BANNER," "CONTROL \"banner\", IDC_BANNER,")
  # The OK button's line, found by its name, with creation data after it.
  file(STRINGS ${de_script} ok_line REGEX "^ *CONTROL .*, IDOK,")
  damaged_script(creation_data "${ok_line}" "${ok_line}, 0, 0\n    BEGIN\n        1, 2\n    END")
  # Passes every check, but the platform refuses a dialog that is an MDI child
  # of a window that is no MDI client: DialogBoxParamW returns -1.
  damaged_script(platform_refuses "${caption}" "EXSTYLE WS_EX_MDICHILD\n${caption}")
  damaged_script(plain_form "IDD_PREFERENCES DIALOGEX" "IDD_PREFERENCES DIALOG"
    "${font}" "FONT 8, \"MS Shell Dlg\"")
endif()

# The reader on the fixtures' bytes, finding by finding.
quindle_test(test_module_reader SOURCES test_module_reader.cpp)
target_link_libraries(test_module_reader PRIVATE quindle_module_reader module_mutator dialog_template)
add_dependencies(test_module_reader fixtures)

# The same fixtures through the export, in the substitute player, and the
# checker's verdicts against what the player shows for them, for the checker's
# fixtures and for mutants of the translations. The checks run in the test,
# which carries the plug-in's resources as the checker does.
quindle_test(test_damaged_modules OWN_DESKTOP SOURCES test_damaged_modules.cpp checker_run.cpp)
quindle_own_resources(test_damaged_modules)
list(JOIN QUINDLE_RELEASED_TRANSLATIONS " " shipped_codes)
target_compile_definitions(test_damaged_modules PRIVATE "SHIPPED_TRANSLATIONS=L\"${shipped_codes}\"")
target_link_libraries(test_damaged_modules PRIVATE dialog_driver module_mutator lngcheck_checks)
add_dependencies(test_damaged_modules fixtures translations)

# The readers at each of their limits, on modules made byte by byte: the same
# source runs natively (native/) under the sanitizers.
quindle_test(test_reader_limits SOURCES test_reader_limits.cpp)
target_link_libraries(test_reader_limits PRIVATE module_builder quindle_module_reader)
