# Due times, holds and ages are kept on the 64-bit millisecond line (plat::DueTime, plat::MsStamp,
# plat::msLineRead()), which never wraps. The 32-bit counter's value (msCounterRead(), the
# system's systemTickCount()) goes only into files, messages and log lines that keep it: no
# source of the programs adds to, subtracts from or compares such a value.
# Run as: cmake -DSOURCE_DIR=<tree> -P check_clock_use.cmake
cmake_minimum_required(VERSION 3.25)

set(folders platform layout common editors desk diagram_editor route_editor timetable_editor loco_db launcher)
set(found "")
foreach(folder ${folders})
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  foreach(source ${sources})
    file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "(msCounterRead|systemTickCount)\\(\\) *([-+<>]|==|!=)")
    foreach(line ${lines})
      string(STRIP "${line}" line)
      list(APPEND found "${source}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "the 32-bit millisecond counter used as a time to compare or add to:\n  ${text}")
endif()
