# The build's side of the translations (tools/translations, cmake/translation.cmake),
# and translations as translators send them in, built as lang/ builds its
# own: Polish and Japanese strings files alone and a Spanish script with a
# layout of its own, made from the translations' layout (the set `sent_in`,
# cmake/fixture.cmake). The checker's tests and the agreement tests take them
# beside the shipped ones.
quindle_fixture(sent_in pl TRANSLATION strings/pl.po)
quindle_fixture(sent_in ja TRANSLATION strings/ja.po)
quindle_layout_script(spanish_script sent_in es ${QUINDLE_TRANSLATION_CHANGES} strings/es.changes)
quindle_fixture(sent_in es TRANSLATION ${spanish_script})

# The tool as the build runs it, one CTest case per group of its unit tests.
# A case passes on unittest's own closing "OK" only.
foreach(group StringsTemplate StringsFiles Merging LayoutChanges ScriptChecks CompilerErrors Languages)
  add_test(NAME TranslationTool.${group}
    COMMAND ${QUINDLE_PYTHON} -m unittest -v test_translation_tool.${group}
    WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
  set_tests_properties(TranslationTool.${group} PROPERTIES TIMEOUT 120
    PASS_REGULAR_EXPRESSION "\nRan [1-9][0-9]* tests? in [0-9.]+s\n\nOK\n"
    ENVIRONMENT "QUINDLE_PYTHON=${QUINDLE_PYTHON};QUINDLE_WINDRES=${CMAKE_RC_COMPILER};QUINDLE_CC=${CMAKE_C_COMPILER};PYTHONDONTWRITEBYTECODE=1")
endforeach()

# No translation that git tracks is left out of the build.
add_test(NAME Translations.EveryTrackedOneBuilds
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/tracked_translations.sh ${CMAKE_BINARY_DIR}/lang/refused.txt)
set_tests_properties(Translations.EveryTrackedOneBuilds PROPERTIES TIMEOUT 30
  PASS_REGULAR_EXPRESSION "(^|\n)[1-9][0-9]* passed, 0 failed\n")

# A new language added as a file alone, in a copy of the sources: it builds,
# stays out of the release, passes the checker and gets its picture; beside
# it two refused translations are reported and left out, and ./build.sh lang
# builds the others alone into dist/lang. The copy configures a build of its
# own, so the case starts early.
add_test(NAME Translations.NewLanguageFromAFileAlone
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/new_language.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/bin
          ${CMAKE_BINARY_DIR}/new_language ${spanish_script})
set_tests_properties(Translations.NewLanguageFromAFileAlone PROPERTIES TIMEOUT 300 COST 1000
  PASS_REGULAR_EXPRESSION "(^|\n)[1-9][0-9]* passed, 0 failed\n")
