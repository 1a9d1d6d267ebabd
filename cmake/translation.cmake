# quindle_translation(target code source directory): the language module
# `directory`/gen_quindle.lng of a translation, from a strings file
# (lang/<code>.po) or from a whole resource script (lang/<code>.rc).
#
# A translation is checked when the build is configured (./build.sh
# configures before every command): tools/translations/translation.py checks
# a strings file with gettext, merges it into the template's strings and
# writes the translations' layout (the plug-in's own, res/gen_quindle.rc,
# with lang/layout.changes) with its texts into `directory`/<code>.rc, which
# nobody edits. Either script is then compiled, through the same checks:
# UTF-8 with its code-page line, and a line of likely causes when the
# resource compiler fails. A translation refused on the way is reported and
# left out: no target, no module, and the DLL, the tools and every other
# translation build as before. The build links the module from the compiled
# script.
# QUINDLE_PYTHON, QUINDLE_MSGFMT and QUINDLE_MSGMERGE are found by the
# top-level CMakeLists.txt, which leaves the translations out without them.
set(QUINDLE_TRANSLATION_TOOL ${PROJECT_SOURCE_DIR}/tools/translations/translation.py)
set(QUINDLE_TRANSLATION_TOOLS ${QUINDLE_TRANSLATION_TOOL} ${PROJECT_SOURCE_DIR}/tools/translations/layout.py
  ${PROJECT_SOURCE_DIR}/tools/translations/strings_file.py)
# The one layout, the plug-in's own dialog and string entries, and where the
# translations' differs from it.
set(QUINDLE_LAYOUT ${PROJECT_SOURCE_DIR}/res/gen_quindle.rc)
set(QUINDLE_TRANSLATION_CHANGES ${PROJECT_SOURCE_DIR}/lang/layout.changes)
# The strings of the template as it stands, for the merge.
set(QUINDLE_TRANSLATION_POT ${CMAKE_BINARY_DIR}/lang/gen_quindle.pot)

# Runs the tool at configure time; what it says goes to the terminal, and
# `result` gets its exit code and `said` what it said.
function(quindle_translation_step result said)
  execute_process(COMMAND ${QUINDLE_PYTHON} ${QUINDLE_TRANSLATION_TOOL} ${ARGN}
    RESULT_VARIABLE code ERROR_VARIABLE words)
  string(REGEX REPLACE "\n$" "" words "${words}")
  if(words)
    message(NOTICE "${words}")
  endif()
  set(${result} ${code} PARENT_SCOPE)
  set(${said} "${words}" PARENT_SCOPE)
endfunction()

# The same for what the build itself needs (the template, the tests'
# scripts): a refusal there stops the configuration.
function(quindle_translation_tool)
  quindle_translation_step(result said ${ARGN})
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The translations cannot be built (above)")
  endif()
endfunction()

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/lang)
# Created at the release's time stamp (cmake/source_date.cmake).
quindle_translation_tool(pot ${QUINDLE_LAYOUT} ${QUINDLE_TRANSLATION_CHANGES} ${QUINDLE_TRANSLATION_POT}
  ${QUINDLE_SOURCE_DATE_EPOCH})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUINDLE_LAYOUT} ${QUINDLE_TRANSLATION_CHANGES}
  ${QUINDLE_TRANSLATION_TOOLS} ${PROJECT_SOURCE_DIR}/res/resource.h)

# The plug-in's own layout as a C++ table, and the template's texts by their
# contexts, for the checker and the tests that name controls.
set(QUINDLE_LAYOUT_TABLE_DIR ${CMAKE_BINARY_DIR}/layout_table)
file(MAKE_DIRECTORY ${QUINDLE_LAYOUT_TABLE_DIR})
quindle_translation_tool(table ${QUINDLE_LAYOUT} ${QUINDLE_LAYOUT_TABLE_DIR}/layout_table.h)
quindle_translation_tool(texts ${QUINDLE_LAYOUT} ${QUINDLE_TRANSLATION_CHANGES}
  ${QUINDLE_LAYOUT_TABLE_DIR}/template_texts.h)

# `refusal` gets what the tool said of a translation it refused, and is
# empty for one that builds.
function(quindle_translation target code source directory refusal)
  file(MAKE_DIRECTORY ${directory})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  set(result 0)
  set(said "")
  if(source MATCHES "\\.po$")
    set(script ${directory}/${code}.rc)
    quindle_translation_step(result said script ${QUINDLE_LAYOUT} ${QUINDLE_TRANSLATION_CHANGES}
      ${QUINDLE_TRANSLATION_POT} ${source} ${script})
  else()
    set(script ${source})
  endif()
  set(object ${directory}/${code}.rc.o)
  if(result EQUAL 0)
    quindle_translation_step(result compiled compile ${script} ${object} --windres ${CMAKE_RC_COMPILER}
      --cc ${CMAKE_C_COMPILER} -I ${PROJECT_SOURCE_DIR}/res)
    string(APPEND said "${compiled}")
  endif()
  if(NOT result EQUAL 0)
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${source})
    message(NOTICE "warning: ${name} is left out of this build, for the error above: no translation ${code}")
    # Nor one from an earlier build.
    file(REMOVE ${directory}/gen_quindle.lng)
    set(${refusal} "${said}" PARENT_SCOPE)
    return()
  endif()
  set(${refusal} "" PARENT_SCOPE)
  quindle_resource_module(${target} ${directory} ${object})
  set_property(TARGET ${target} PROPERTY QUINDLE_SCRIPT ${script})
endfunction()
