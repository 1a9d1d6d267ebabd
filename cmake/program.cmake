# How the project's own programs and libraries are made, in one place.
include(${CMAKE_CURRENT_LIST_DIR}/warnings.cmake)

# quindle_sources(variable source...): the sources named from the calling
# file's folder unless they are absolute.
function(quindle_sources variable)
  set(named)
  foreach(source IN LISTS ARGN)
    if(NOT IS_ABSOLUTE ${source})
      set(source ${CMAKE_CURRENT_LIST_DIR}/${source})
    endif()
    list(APPEND named ${source})
  endforeach()
  set(${variable} ${named} PARENT_SCOPE)
endfunction()

# quindle_program(name [WMAIN] [DLL] source...): a program of the project's
# own (a tool, a test program, a helper that a test starts), or with DLL a
# module of code (a stand-in plug-in), compiled with the project's warnings
# and linked statically, so that it needs no MinGW runtime DLL beside it (the
# static thread library's GetTickCount64, which Windows XP lacks, is its own:
# lib/tick_count). WMAIN: its entry point is wmain.
function(quindle_program name)
  cmake_parse_arguments(P "WMAIN;DLL" "" "" ${ARGN})
  quindle_sources(sources ${P_UNPARSED_ARGUMENTS})
  if(P_DLL)
    add_library(${name} SHARED ${sources})
    set_target_properties(${name} PROPERTIES PREFIX "")
  else()
    add_executable(${name} ${sources})
  endif()
  target_compile_options(${name} PRIVATE ${QUINDLE_WARNINGS})
  target_link_options(${name} PRIVATE -static)
  target_link_libraries(${name} PRIVATE quindle_tick_count)
  if(P_WMAIN)
    target_compile_options(${name} PRIVATE -municode)
    target_link_options(${name} PRIVATE -municode)
  endif()
endfunction()

# quindle_library(name source...): a static library of the project's own,
# with the same warnings; the folder of its first source is its users'
# include folder.
function(quindle_library name)
  quindle_sources(sources ${ARGN})
  add_library(${name} STATIC ${sources})
  list(GET sources 0 first)
  get_filename_component(folder ${first} DIRECTORY)
  target_include_directories(${name} PUBLIC ${folder})
  target_compile_options(${name} PRIVATE ${QUINDLE_WARNINGS})
endfunction()

# quindle_own_resources(target): the plug-in's own resource script (dialog,
# strings, version, banner and icon) compiled into `target`: the DLL, and the
# programs that must carry the very same resources. Resources cannot come from
# a static library (the linker drops them), so each target compiles the script.
function(quindle_own_resources target)
  set(script ${PROJECT_SOURCE_DIR}/res/gen_quindle.rc)
  target_sources(${target} PRIVATE ${script})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/res)
  # The caller's folder: windres reads the pictures the script names.
  set_source_files_properties(${script} PROPERTIES
    OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/res/banner.bmp;${PROJECT_SOURCE_DIR}/res/plugin.ico")
endfunction()

# quindle_add_folders(): every folder beside the calling CMakeLists.txt that
# has one of its own, so that a new program or library needs no other change.
function(quindle_add_folders)
  file(GLOB folders CONFIGURE_DEPENDS LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(folder IN LISTS folders)
    if(IS_DIRECTORY ${folder} AND EXISTS ${folder}/CMakeLists.txt)
      add_subdirectory(${folder})
    endif()
  endforeach()
endfunction()
