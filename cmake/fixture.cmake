# The files the tests put where a player keeps its language module, each made
# by quindle_fixture into one layout:
#   bin/fixtures/<set>/<name>/gen_quindle.lng
# named as a player's language directory holds it; the tests name a path with
# FixtureModule(set, name) (tests/support/fixture_path.h). The sets:
#   modules   modules written for the language tests (tests/language/fixtures)
#   damaged   damaged copies of the shipped German translation
#   checker   one small module per finding of the translators' checker
#             (tests/language/lngcheck)
#   sent_in   translations as translators send them in (tests/language/strings)
# The target `fixtures` makes them all.
#
# quindle_fixture(set name SCRIPT script [EDIT from to]... [DEPENDS file...])
#   a resource script compiled as a resource-only module; with EDIT, a copy of
#   the script with each `from` (which must be there) replaced by its `to`.
#   DEPENDS: the files the script includes.
# quindle_fixture(set name LAYOUT changes... [CHANGE line]...)
#   the plug-in's own layout (res/gen_quindle.rc) with each list of changes in
#   turn, then each CHANGE line (tools/translations/layout.py), as a script
#   (quindle_layout_script) compiled as a resource-only module.
# quindle_fixture(set name TRANSLATION file.po|file.rc)
#   a translation built as lang/ builds its own (cmake/translation.cmake),
#   its language code the name.
# quindle_fixture(set name COPY file)
#   a file as it is, module or not.
# quindle_fixture(set name CODE source...)
#   a module with code (a DLL named gen_quindle.lng).
# quindle_fixture(set name... MADE_BY program [FROM module_target...])
#   byte edits of built modules: the program, run once at build time, gets the
#   FROM targets' files, the set's folder and the names, and writes exactly
#   those (and refuses a name it does not make).
set(QUINDLE_FIXTURE_ROOT ${CMAKE_BINARY_DIR}/bin/fixtures)

# quindle_layout_script(variable set name changes... [CHANGE line]... [AT_BUILD]):
# the script of the plug-in's own layout with the changes, written into the
# build tree; `variable` gets its path. Written at configure time, as the
# translations' scripts are, for a script that a translation is built from;
# with AT_BUILD by the build, for a fixture that is only compiled: the tool
# starts once a script, and dozens of them would make every configuration
# slow. A change that no longer fits the layout stops the configuration, or
# the build, naming its line.
function(quindle_layout_script variable set name)
  cmake_parse_arguments(L "AT_BUILD" "" "CHANGE" ${ARGN})
  quindle_sources(changes ${L_UNPARSED_ARGUMENTS})
  set(lines)
  foreach(line IN LISTS L_CHANGE)
    list(APPEND lines --change "${line}")
  endforeach()
  set(script ${CMAKE_BINARY_DIR}/fixture_scripts/${set}/${name}.rc)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fixture_scripts/${set})
  if(L_AT_BUILD)
    # The tool writes a script only when it changes; the touch keeps the
    # rule from running again at every build after a change of its inputs.
    add_custom_command(OUTPUT ${script}
      COMMAND ${QUINDLE_PYTHON} ${QUINDLE_TRANSLATION_TOOL} layout ${QUINDLE_LAYOUT} ${changes} ${script} ${lines}
      COMMAND ${CMAKE_COMMAND} -E touch_nocreate ${script}
      DEPENDS ${QUINDLE_LAYOUT} ${changes} ${QUINDLE_TRANSLATION_TOOLS} ${PROJECT_SOURCE_DIR}/res/resource.h
      VERBATIM)
  else()
    quindle_translation_tool(layout ${QUINDLE_LAYOUT} ${changes} ${script} ${lines})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changes})
  endif()
  set(${variable} ${script} PARENT_SCOPE)
endfunction()

function(quindle_fixture set)
  set(kinds SCRIPT LAYOUT TRANSLATION COPY CODE MADE_BY)
  set(names)
  set(rest ${ARGN})
  while(rest)
    list(GET rest 0 word)
    if(word IN_LIST kinds)
      break()
    endif()
    list(APPEND names ${word})
    list(POP_FRONT rest)
  endwhile()
  list(POP_FRONT rest kind)
  list(LENGTH names count)
  if(NOT kind OR count EQUAL 0 OR (count GREATER 1 AND NOT kind STREQUAL "MADE_BY"))
    message(FATAL_ERROR "quindle_fixture(${set} ${ARGN}): one name and a kind (${kinds}), or names and MADE_BY")
  endif()
  set(folder ${QUINDLE_FIXTURE_ROOT}/${set})
  list(GET names 0 name)
  set(target fixture_${set}_${name})

  if(kind STREQUAL "SCRIPT")
    cmake_parse_arguments(F "" "" "EDIT;DEPENDS" ${rest})
    list(GET F_UNPARSED_ARGUMENTS 0 script)
    quindle_sources(script ${script})
    if(F_EDIT)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
      file(READ ${script} text)
      set(pairs ${F_EDIT})
      while(pairs)
        list(POP_FRONT pairs from to)
        string(FIND "${text}" "${from}" at)
        if(at EQUAL -1)
          message(FATAL_ERROR "fixture ${set}/${name}: ${script} holds no \"${from}\"")
        endif()
        string(REPLACE "${from}" "${to}" text "${text}")
      endwhile()
      # Written anew only when it changes, so that the module is not rebuilt
      # at every configuration.
      set(script ${CMAKE_BINARY_DIR}/fixture_scripts/${set}/${name}.rc)
      file(WRITE ${script}.new "${text}")
      configure_file(${script}.new ${script} COPYONLY)
    endif()
    quindle_resource_module(${target} ${folder}/${name} ${script})
    if(F_DEPENDS)
      quindle_sources(included ${F_DEPENDS})
      set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS "${included}")
    endif()
  elseif(kind STREQUAL "LAYOUT")
    quindle_layout_script(script ${set} ${name} ${rest} AT_BUILD)
    quindle_resource_module(${target} ${folder}/${name} ${script})
  elseif(kind STREQUAL "TRANSLATION")
    quindle_sources(source ${rest})
    # A fixture refused is left out, and the tests that take it fail.
    quindle_translation(${target} ${name} ${source} ${folder}/${name} refusal)
    if(NOT TARGET ${target})
      return()
    endif()
  elseif(kind STREQUAL "COPY")
    quindle_sources(source ${rest})
    configure_file(${source} ${folder}/${name}/gen_quindle.lng COPYONLY)
    return()
  elseif(kind STREQUAL "CODE")
    quindle_program(${target} DLL ${rest})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME gen_quindle SUFFIX .lng
      RUNTIME_OUTPUT_DIRECTORY ${folder}/${name}
      ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/resource_module_libs/${target})
  else()
    cmake_parse_arguments(F "" "" "FROM" ${rest})
    list(GET F_UNPARSED_ARGUMENTS 0 program)
    set(inputs)
    foreach(from IN LISTS F_FROM)
      list(APPEND inputs $<TARGET_FILE:${from}>)
    endforeach()
    set(outputs)
    foreach(each IN LISTS names)
      list(APPEND outputs ${folder}/${each}/gen_quindle.lng)
    endforeach()
    add_custom_command(OUTPUT ${outputs}
      COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${program}> ${inputs} ${folder} ${names}
      DEPENDS ${program} ${F_FROM}
      COMMENT "Making the fixtures ${set}/${name}... with ${program}"
      VERBATIM)
    set(target fixtures_${set}_by_${program})
    add_custom_target(${target} DEPENDS ${outputs})
  endif()
  set_property(GLOBAL APPEND PROPERTY quindle_fixture_targets ${target})
endfunction()

# After every fragment: the target that makes them all.
function(quindle_fixtures_target)
  get_property(targets GLOBAL PROPERTY quindle_fixture_targets)
  add_custom_target(fixtures DEPENDS ${targets})
endfunction()
