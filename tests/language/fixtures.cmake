# Language modules and other files the tests load: resource-only modules
# (no code, no entry point, no libraries), each in a directory of its own
# under bin/fixtures, named as the player's language directory would hold it.
set(QUINDLE_FIXTURES ${CMAKE_BINARY_DIR}/bin/fixtures)

quindle_resource_module(fixture_de ${QUINDLE_FIXTURES}/de ${PROJECT_SOURCE_DIR}/lang/de.rc)
quindle_resource_module(fixture_no_build_date ${QUINDLE_FIXTURES}/no_build_date
  ${CMAKE_CURRENT_LIST_DIR}/fixtures/no_build_date.rc)
quindle_resource_module(fixture_mismatched ${QUINDLE_FIXTURES}/mismatched
  ${CMAKE_CURRENT_LIST_DIR}/fixtures/mismatched.rc)
quindle_resource_module(fixture_two_translations ${QUINDLE_FIXTURES}/two_translations
  ${CMAKE_CURRENT_LIST_DIR}/fixtures/two_translations.rc)
configure_file(fixtures/not_a_module.txt ${QUINDLE_FIXTURES}/not_a_module/gen_quindle.lng COPYONLY)

add_custom_target(quindle_fixtures DEPENDS fixture_de fixture_no_build_date fixture_mismatched
  fixture_two_translations)
