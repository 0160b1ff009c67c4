# Reads programs.list, its one reader: CALC_PROGRAMS holds the programs' names in its order, and
# for each name CALC_PROGRAM_<name>_FOLDER, _DESKTOP_ID and _TITLE. A folder's library and its C++
# namespace are named after the folder. Writes programs.h, the same list for C++, and
# programwindows.h, each program's windows for the tools that build them all (target
# program_windows). Run as a script (cmake -P programs.cmake) it writes the names, one a line, for
# the Makefile and the autopkgtest.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/programs.list)
endif()
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/programs.list calc_program_lines REGEX "^[^#]")
set(CALC_PROGRAMS)
set(calc_rows "")
set(calc_declarations "")
set(calc_windows "")
foreach(line IN LISTS calc_program_lines)
  string(STRIP "${line}" line)
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(LENGTH fields count)
  if(NOT count EQUAL 4)
    message(FATAL_ERROR "programs.list: \"${line}\" is not a name, a folder, a desktop id and a title")
  endif()
  list(GET fields 0 name)
  list(GET fields 1 folder)
  list(GET fields 2 desktop_id)
  list(GET fields 3 title)
  list(LENGTH CALC_PROGRAMS index)
  list(APPEND CALC_PROGRAMS ${name})
  set(CALC_PROGRAM_${name}_FOLDER ${folder})
  set(CALC_PROGRAM_${name}_DESKTOP_ID ${desktop_id})
  set(CALC_PROGRAM_${name}_TITLE ${title})
  string(APPEND calc_rows "    {\"${name}\", \"${folder}\", \"${desktop_id}\", \"${title}\"},\n")
  string(APPEND calc_declarations "namespace ${folder} {\nstd::vector<std::unique_ptr<runtime::Form>> Windows();\n}\n")
  string(APPEND calc_windows "    {kAll[${index}], &${folder}::Windows},\n")
endforeach()

if(CMAKE_SCRIPT_MODE_FILE)
  string(REPLACE ";" "\n" calc_names "${CALC_PROGRAMS}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${calc_names}")
  return()
endif()

set(CALC_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(CONFIGURE OUTPUT ${CALC_GENERATED_DIR}/programs.h CONTENT [[
#pragma once

// Written by CMake from programs.list.

namespace programs {

struct Program {
    const char* name;  // the executable
    const char* folder;
    const char* desktopId;
    const char* title;  // heads the program's message boxes
};

inline constexpr Program kAll[] = {
@calc_rows@};

}  // namespace programs
]] @ONLY)
file(CONFIGURE OUTPUT ${CALC_GENERATED_DIR}/programwindows.h CONTENT [[
#pragma once

// Written by CMake from programs.list: each program's windows, for the tools that build them all.

#include "programs.h"
#include "runtime/form.h"

#include <memory>
#include <vector>

// Each program's library builds its windows, the start window first, none of them shown. They
// are destroyed last to first: a later window may refer to an earlier one.
@calc_declarations@
namespace programs {

struct ProgramWindows {
    Program program;
    std::vector<std::unique_ptr<runtime::Form>> (*build)();
};

inline const ProgramWindows kWindows[] = {
@calc_windows@};

}  // namespace programs
]] @ONLY)

add_library(programs INTERFACE)
target_include_directories(programs INTERFACE ${CALC_GENERATED_DIR})
add_library(program_windows INTERFACE)
foreach(name IN LISTS CALC_PROGRAMS)
  target_link_libraries(program_windows INTERFACE ${CALC_PROGRAM_${name}_FOLDER})
endforeach()
target_link_libraries(program_windows INTERFACE programs)

# The executable of the program whose folder is being read, from its main and its library.
function(calc_add_program_executable library)
  add_executable(${CALC_PROGRAM} ${ARGN})
  target_link_libraries(${CALC_PROGRAM} PRIVATE ${library} programs)
  list(FIND CALC_PROGRAMS ${CALC_PROGRAM} index)
  target_compile_definitions(${CALC_PROGRAM} PRIVATE CALC_PROGRAM_INDEX=${index})
endfunction()
