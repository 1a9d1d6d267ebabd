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
# The guide's first attempt again, its percent read-out made a combo box.
quindle_fixture(checker guide_example_refused LAYOUT lngcheck/base.changes lngcheck/guide_example.changes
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
