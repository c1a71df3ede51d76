# The layers the build keeps apart, checked over every source file of the tree:
# - Qt Widgets headers are included by the platform's GUI library (platform/gui_*) only; tests
#   reach the widgets, and the Qt Widgets classes, through platform/gui_test_access.h.
# - The platform core (platform/ outside gui_*) and layout/ include no header of the GUI
#   library: they link the core only.
# - platform/gui_test_access.h is for tests (and the GUI library itself).
# - The folders keep their order (folder_ranks below): no file includes a header of a higher
#   folder, and no program includes another program's headers.
# - Painting with Qt (<QPainter>) happens in the platform only; every program draws through its
#   image calls.
# Run as: cmake -DSOURCE_DIR=<tree> -DWIDGETS_DIR=<QtWidgets include folder> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB widget_headers RELATIVE ${WIDGETS_DIR} ${WIDGETS_DIR}/*)
if(NOT widget_headers)
  message(FATAL_ERROR "no Qt Widgets headers found in '${WIDGETS_DIR}'")
endif()

# The folders in their order, lowest first: a file never includes a header of a folder ranked
# above its own. A program (the desk and each editor, the database, the launcher) includes no
# other program's headers. Tests, benchmarks and fuzz targets may include any folder.
set(folder_ranks
  platform 0 layout 1 common 2 editors 3
  desk/base 4 desk/server 5 desk/windows 6 desk/timetable 7 desk/interlocking 8 desk/locos 9
  desk/engine 10 desk/worker 11 desk/shell 12 desk 13
  diagram_editor 20 route_editor 20 timetable_editor 20 loco_db 20 launcher 20)
function(folder_of path out_folder out_rank)
  set(found "")
  set(rank "")
  set(pairs ${folder_ranks})
  while(pairs)
    list(POP_FRONT pairs name r)
    string(LENGTH "${name}/" len)
    string(SUBSTRING "${path}" 0 ${len} head)
    if(head STREQUAL "${name}/")
      string(LENGTH "${found}" found_len)
      string(LENGTH "${name}" name_len)
      if(name_len GREATER found_len)
        set(found ${name})
        set(rank ${r})
      endif()
    endif()
  endwhile()
  set(${out_folder} "${found}" PARENT_SCOPE)
  set(${out_rank} "${rank}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
list(FILTER sources EXCLUDE REGEX "^(build[^/]*|\\.git)/")
set(faults "")
foreach(f ${sources})
  folder_of("${f}" file_folder file_rank)
  set(file_program "")
  if(file_folder MATCHES "^desk")
    set(file_program desk)
  elseif(file_rank EQUAL 20)
    set(file_program ${file_folder})
  endif()
  set(gui_library FALSE)
  if(f MATCHES "^platform/gui_")
    set(gui_library TRUE)
  endif()
  set(test_code FALSE)
  if(f MATCHES "^tests/")
    set(test_code TRUE)
  endif()
  set(core_layer FALSE)
  if((f MATCHES "^platform/" AND NOT gui_library) OR f MATCHES "^layout/")
    set(core_layer TRUE)
  endif()
  file(STRINGS ${SOURCE_DIR}/${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" name "${line}")
    string(REGEX REPLACE "^QtWidgets/" "" bare "${name}")
    if(NOT gui_library AND (bare IN_LIST widget_headers OR name STREQUAL "QtWidgets"))
      string(APPEND faults "  ${f}: includes the Qt Widgets header <${name}>\n")
    endif()
    if(core_layer AND name MATCHES "^platform/gui")
      string(APPEND faults "  ${f}: includes the GUI library's \"${name}\"\n")
    endif()
    if(name STREQUAL "QPainter" AND NOT f MATCHES "^platform/")
      string(APPEND faults "  ${f}: paints with <QPainter> outside the platform\n")
    endif()
    if(NOT file_folder STREQUAL "" AND name MATCHES "^[a-z_]+/")
      folder_of("${name}" header_folder header_rank)
      if(NOT header_folder STREQUAL "")
        set(header_program "")
        if(header_folder MATCHES "^desk")
          set(header_program desk)
        elseif(header_rank EQUAL 20)
          set(header_program ${header_folder})
        endif()
        if(header_rank GREATER file_rank)
          string(APPEND faults "  ${f}: includes \"${name}\" of the higher folder ${header_folder}\n")
        elseif(NOT header_program STREQUAL "" AND NOT header_program STREQUAL file_program)
          string(APPEND faults "  ${f}: includes \"${name}\" of another program (${header_program})\n")
        endif()
      endif()
    endif()
    if(NOT gui_library AND NOT test_code AND name STREQUAL "platform/gui_test_access.h")
      string(APPEND faults "  ${f}: includes the test-only \"${name}\"\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "layer rules broken:\n${faults}")
endif()
