# Language modules and other files the tests load: resource-only modules
# (no code, no entry point, no libraries), each in a directory of its own
# under bin/fixtures, named as the player's language directory would hold it.
set(QUINDLE_FIXTURES ${CMAKE_BINARY_DIR}/bin/fixtures)

function(quindle_resource_module target directory source)
  add_library(${target} SHARED ${source})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME gen_quindle SUFFIX .lng
    LINKER_LANGUAGE C RUNTIME_OUTPUT_DIRECTORY ${QUINDLE_FIXTURES}/${directory}
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fixture_libs/${directory})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/res)
  target_link_options(${target} PRIVATE -nostdlib -Wl,-e,0 -s)
endfunction()

quindle_resource_module(fixture_de de ${PROJECT_SOURCE_DIR}/lang/de.rc)
quindle_resource_module(fixture_no_build_date no_build_date fixtures/no_build_date.rc)
quindle_resource_module(fixture_mismatched mismatched fixtures/mismatched.rc)
quindle_resource_module(fixture_two_translations two_translations fixtures/two_translations.rc)
configure_file(fixtures/not_a_module.txt ${QUINDLE_FIXTURES}/not_a_module/gen_quindle.lng COPYONLY)

add_custom_target(quindle_fixtures DEPENDS fixture_de fixture_no_build_date fixture_mismatched
  fixture_two_translations)
