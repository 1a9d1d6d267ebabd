# The translators' checker on the shipped translations and on one small broken
# module per finding: resource-only modules in bin/lngcheck_fixtures/<name>,
# each named as the player's language directory holds it.
set(lngcheck_fixtures ${CMAKE_BINARY_DIR}/bin/lngcheck_fixtures)
file(GLOB lngcheck_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/lngcheck/*.rc)
set(lngcheck_targets)
foreach(script IN LISTS lngcheck_scripts)
  get_filename_component(name ${script} NAME_WE)
  if(name STREQUAL "base")
    continue()  # included by the others
  endif()
  quindle_resource_module(lngcheck_${name} ${lngcheck_fixtures}/${name} ${script})
  set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/lngcheck/base.rc)
  list(APPEND lngcheck_targets lngcheck_${name})
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/lngcheck/not_a_module.lng
  ${lngcheck_fixtures}/not_a_module/gen_quindle.lng COPYONLY)

# In UTC, so that a build date is known to the second.
quindle_test(test_lngcheck SOURCES test_lngcheck.cpp checker_run.cpp PROPERTIES ENVIRONMENT TZ=UTC)
add_dependencies(test_lngcheck lngcheck translations language_fixtures ${lngcheck_targets})
# The release's time stamp, which the checker shows without a plug-in beside it.
target_compile_definitions(test_lngcheck PRIVATE QUINDLE_SOURCE_DATE_EPOCH=${QUINDLE_SOURCE_DATE_EPOCH}ULL)
# The translations that the release packs, by their codes: "de fr ru".
list(JOIN QUINDLE_RELEASED_TRANSLATIONS " " shipped_codes)
target_compile_definitions(test_lngcheck PRIVATE "SHIPPED_TRANSLATIONS=L\"${shipped_codes}\"")

# The checker's verdicts against what the substitute player shows for the same
# files: the fixtures above, the damaged ones and mutants of the translations.
# The checks run in the test, which carries the plug-in's resources as the
# checker does.
target_sources(test_damaged_modules PRIVATE ${CMAKE_CURRENT_LIST_DIR}/checker_run.cpp
  ${PROJECT_SOURCE_DIR}/res/gen_quindle.rc)
set_source_files_properties(${PROJECT_SOURCE_DIR}/res/gen_quindle.rc PROPERTIES
  OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/res/banner.bmp;${PROJECT_SOURCE_DIR}/res/plugin.ico")
target_compile_definitions(test_damaged_modules PRIVATE "SHIPPED_TRANSLATIONS=L\"${shipped_codes}\"")
target_link_libraries(test_damaged_modules PRIVATE module_mutator lngcheck_checks)
add_dependencies(test_damaged_modules translations ${lngcheck_targets})
