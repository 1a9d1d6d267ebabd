# The translators' checker on the shipped translations and on one small broken
# module per finding (the set `checker`, cmake/fixture.cmake): each list of
# changes in lngcheck/ after base.changes, a German translation that passes,
# and a script and a file that are no such translation.
file(GLOB lngcheck_changes CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/lngcheck/*.changes)
foreach(changes IN LISTS lngcheck_changes)
  get_filename_component(name ${changes} NAME_WE)
  if(NOT name STREQUAL "base")
    quindle_fixture(checker ${name} LAYOUT lngcheck/base.changes ${changes})
  endif()
endforeach()
# The guide's examples on the translations' layout: its typical first attempt,
# and the same with the percent read-out made a combo box.
quindle_fixture(checker guide_first_attempt LAYOUT ${QUINDLE_TRANSLATION_CHANGES} lngcheck/guide/first_attempt.changes)
quindle_fixture(checker guide_refused LAYOUT ${QUINDLE_TRANSLATION_CHANGES} lngcheck/guide/first_attempt.changes
  CHANGE "IDC_POSITION_LABEL class 0x0085")
quindle_fixture(checker malformed_dialog SCRIPT lngcheck/malformed_dialog.rc)
quindle_fixture(checker not_a_module COPY lngcheck/not_a_module.lng)

# In UTC, so that a build date is known to the second.
quindle_test(test_lngcheck SOURCES test_lngcheck.cpp checker_run.cpp PROPERTIES ENVIRONMENT TZ=UTC)
add_dependencies(test_lngcheck lngcheck translations fixtures)
# The release's time stamp, which the checker shows without a plug-in beside it.
target_compile_definitions(test_lngcheck PRIVATE QUINDLE_SOURCE_DATE_EPOCH=${QUINDLE_SOURCE_DATE_EPOCH}ULL)
# The translations that the release packs, by their codes: "de fr ru".
list(JOIN QUINDLE_RELEASED_TRANSLATIONS " " shipped_codes)
target_compile_definitions(test_lngcheck PRIVATE "SHIPPED_TRANSLATIONS=L\"${shipped_codes}\"")
# The translators' guide, whose quoted checker lines the checker must print.
configure_file(${PROJECT_SOURCE_DIR}/docs/translating.md ${QUINDLE_FIXTURE_ROOT}/guide/translating.md COPYONLY)

# The checker's verdicts for every screen, the same whichever screen it runs on.
quindle_program(screen_dpi WMAIN screen_dpi.cpp)
set(dpi_modules ../lang/de/gen_quindle.lng ../lang/fr/gen_quindle.lng ../lang/ru/gen_quindle.lng
  fixtures/sent_in/pl/gen_quindle.lng fixtures/sent_in/es/gen_quindle.lng)
foreach(name clean text_too_wide maker_too_wide date_too_wide label_wraps caption_too_wide date_before_time
        swapped_placeholders)
  list(APPEND dpi_modules fixtures/checker/${name}/gen_quindle.lng)
endforeach()
add_test(NAME Checker.SaysTheSameOnEveryScreen
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/checker_dpi.sh ${CMAKE_BINARY_DIR}/bin ${CMAKE_CURRENT_BINARY_DIR}/checker_dpi
          ${dpi_modules})
set_tests_properties(Checker.SaysTheSameOnEveryScreen PROPERTIES TIMEOUT 300 COST 500
  PASS_REGULAR_EXPRESSION "(^|\n)[1-9][0-9]* passed, 0 failed\n")
add_dependencies(test_lngcheck screen_dpi)
