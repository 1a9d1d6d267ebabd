# quindle_translation(target code source directory): the language module
# `directory`/gen_quindle.lng of a translation, from a strings file
# (lang/<code>.po) or from a whole resource script (lang/<code>.rc).
#
# A strings file becomes a script at configure time (./build.sh configures
# before every build): tools/translations/translation.py checks it with
# gettext, merges it into the template's strings and writes the translations'
# layout (the plug-in's own, res/gen_quindle.rc, with lang/layout.changes)
# with its texts into `directory`/<code>.rc, which nobody edits. Either script then
# compiles the same way, through the same checks: UTF-8 with its code-page
# line, and a line of likely causes when the resource compiler fails.
# QUINDLE_PYTHON, QUINDLE_MSGFMT and QUINDLE_MSGMERGE are found by the
# top-level CMakeLists.txt, which leaves the translations out without them.
set(QUINDLE_TRANSLATION_TOOL ${PROJECT_SOURCE_DIR}/tools/translations/translation.py)
# The one layout, the plug-in's own dialog and string entries, and where the
# translations' differs from it.
set(QUINDLE_LAYOUT ${PROJECT_SOURCE_DIR}/res/gen_quindle.rc)
set(QUINDLE_TRANSLATION_CHANGES ${PROJECT_SOURCE_DIR}/lang/layout.changes)
# The strings of the template as it stands, for the merge.
set(QUINDLE_TRANSLATION_POT ${CMAKE_BINARY_DIR}/lang/gen_quindle.pot)

# Runs the tool at configure time; what it says goes to the terminal, and a
# refusal stops the configuration.
function(quindle_translation_tool)
  execute_process(COMMAND ${QUINDLE_PYTHON} ${QUINDLE_TRANSLATION_TOOL} ${ARGN}
    RESULT_VARIABLE result ERROR_VARIABLE said)
  if(said)
    string(REGEX REPLACE "\n$" "" said "${said}")
    message(NOTICE "${said}")
  endif()
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The translations cannot be built (above)")
  endif()
endfunction()

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/lang)
quindle_translation_tool(pot ${QUINDLE_LAYOUT} ${QUINDLE_TRANSLATION_CHANGES} ${QUINDLE_TRANSLATION_POT})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUINDLE_LAYOUT} ${QUINDLE_TRANSLATION_CHANGES}
  ${QUINDLE_TRANSLATION_TOOL} ${PROJECT_SOURCE_DIR}/tools/translations/layout.py)

function(quindle_translation target code source directory)
  file(MAKE_DIRECTORY ${directory})
  if(source MATCHES "\\.po$")
    set(script ${directory}/${code}.rc)
    quindle_translation_tool(script ${QUINDLE_LAYOUT} ${QUINDLE_TRANSLATION_CHANGES} ${QUINDLE_TRANSLATION_POT}
      ${source} ${script})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  else()
    set(script ${source})
  endif()
  set(object ${directory}/${code}.rc.o)
  add_custom_command(OUTPUT ${object}
    COMMAND ${QUINDLE_PYTHON} ${QUINDLE_TRANSLATION_TOOL} compile ${script} ${object}
            --windres ${CMAKE_RC_COMPILER} --cc ${CMAKE_C_COMPILER} -I ${PROJECT_SOURCE_DIR}/res
    DEPENDS ${script} ${QUINDLE_TRANSLATION_TOOL} ${PROJECT_SOURCE_DIR}/res/resource.h
    COMMENT "Compiling the translation ${code}"
    VERBATIM)
  quindle_resource_module(${target} ${directory} ${object})
  set_property(TARGET ${target} PROPERTY QUINDLE_SCRIPT ${script})
endfunction()
