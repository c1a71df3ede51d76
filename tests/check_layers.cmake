# The layers the build keeps apart, checked over every source file of the tree:
# - Qt Widgets headers are included by the platform's GUI library (platform/gui_*) only; tests
#   reach the widgets, and the Qt Widgets classes, through platform/gui_test_access.h.
# - The platform core (platform/ outside gui_*) and layout/ include no header of the GUI
#   library: they link the core only.
# - platform/gui_test_access.h is for tests (and the GUI library itself).
# Run as: cmake -DSOURCE_DIR=<tree> -DWIDGETS_DIR=<QtWidgets include folder> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB widget_headers RELATIVE ${WIDGETS_DIR} ${WIDGETS_DIR}/*)
if(NOT widget_headers)
  message(FATAL_ERROR "no Qt Widgets headers found in '${WIDGETS_DIR}'")
endif()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
list(FILTER sources EXCLUDE REGEX "^(build[^/]*|\\.git)/")
set(faults "")
foreach(f ${sources})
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
    if(NOT gui_library AND NOT test_code AND name STREQUAL "platform/gui_test_access.h")
      string(APPEND faults "  ${f}: includes the test-only \"${name}\"\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "layer rules broken:\n${faults}")
endif()
