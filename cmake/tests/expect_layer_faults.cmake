# The test of the `layers` check: configures the small tree in layers/, runs
# the check over it and expects it to fail on each wrong link and include
# there and on nothing else.
# cmake -DCHECK=<check_layers.cmake> -DWORK=<scratch build folder> -P expect_layer_faults.cmake
cmake_minimum_required(VERSION 3.25)
set(fixture ${CMAKE_CURRENT_LIST_DIR}/layers)
get_filename_component(cmake_dir ${CHECK} DIRECTORY)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${fixture} -B ${WORK} -DLEXUMO_CMAKE_DIR=${cmake_dir}
  RESULT_VARIABLE configured OUTPUT_QUIET ERROR_VARIABLE configure_errors)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the fixture tree does not configure:\n${configure_errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DTREE=${fixture} -DRULES=${WORK}/layer_rules.txt -P ${CHECK}
  RESULT_VARIABLE checked OUTPUT_VARIABLE output ERROR_VARIABLE errors)
file(REMOVE_RECURSE ${WORK})
if(checked EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with wrong links and includes:\n${output}")
endif()

set(faults
  "src/board: links clock, which is not below it"             # a circle: clock links board
  "src/screens: links players, which is not below it"         # a layer beside
  "src/clock: links console/terminal, which is below the console's interface"
  "src/extra: a library in no layer"
  "src/console/base.cpp: includes board/board.h, but board is not"       # a layer above
  "src/players/roster.cpp: includes screens/art.h, but screens is not"   # a layer beside, not linked
  "src/records/record.cpp: includes console/base.h, but console is not"  # the records beside the console
  "src/console/base.h: includes console/testing/support.h, but console/testing is not"  # test support outside the tests
  "src/board/board.cpp: includes <curses.h>, which only src/console/terminal"
  "src/players/roster.h: includes <SDL2/SDL.h>, which only src/console/window"
  "src/players/roster.cpp: includes <X11/Xlib.h>, which only src/console/window"
  "src/board/board.h: includes <qrencode.h>, which only src/console/share"
  "src/screens/art.cpp: includes <zlib.h>, which only src/console/vga"
  "src/board/board.cpp: includes <unistd.h>, which only src/console and the tests"
  "src/records/record.h: includes <sys/stat.h>, which only src/console and the tests"
  "src/clock/clock.cpp: includes <fcntl.h>, which only src/console and the tests"
  "src/clock/clock.cpp: includes <dirent.h>, which only src/console and the tests"
  "src/clock/clock.h: includes <signal.h>, which only src/console and the tests"
  "src/clock/clock.h: includes <csignal>, which only src/console and the tests"
  "src/screens/art.cpp: includes ../console/base.h by a relative path")
set(missing "")
foreach(fault ${faults})
  string(FIND "${errors}" "${fault}" at)
  if(at EQUAL -1)
    string(APPEND missing "\n  ${fault}")
  endif()
endforeach()
string(REGEX MATCHALL "src/[^:\n]+: [^\n]+" reported "${errors}")
list(LENGTH faults expected)
list(LENGTH reported count)
if(missing OR NOT count EQUAL expected)
  message(FATAL_ERROR "the check should report these ${expected} faults:${missing}\nit reported ${count}:\n${errors}")
endif()
