# quindle_resource_module(target directory source...): a resource-only module
# named gen_quindle.lng in `directory`, as the player's language directory
# holds it. No code, no entry point, no libraries: it is loaded as data only.
function(quindle_resource_module target directory)
  add_library(${target} SHARED ${ARGN})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME gen_quindle SUFFIX .lng
    LINKER_LANGUAGE C RUNTIME_OUTPUT_DIRECTORY ${directory}
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/resource_module_libs/${target})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/res)
  target_link_options(${target} PRIVATE -nostdlib -Wl,-e,0 -s)
endfunction()
