# Each layer is one library whose headers are reached as "<folder>/<name>.h"
# through an include folder of its own that holds links to that folder's
# headers and nothing else. A target sees the headers of the layers it links
# and no others, so an include that points up or across the layers fails to
# compile; the `layers` test catches the includes a compiler would not see.

# Exposes the headers of src/<folder> to `target` and to what links it.
function(lexumo_expose target folder)
  set_property(GLOBAL PROPERTY LEXUMO_FOLDER_OF_${target} ${folder})
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root}/${folder})
  file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
  foreach(header ${headers})
    get_filename_component(name ${header} NAME)
    if(NOT EXISTS ${root}/${folder}/${name})
      file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# lexumo_layer_tests(<layer> <target> SOURCES <file>... [ENVIRONMENT <var=value>...]):
# the layer's test binary, linking the layer (and through it what the layer
# is built on) and the shared test support.
function(lexumo_layer_tests layer target)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;ENVIRONMENT")
  add_executable(${layer}_tests ${arg_SOURCES})
  target_link_libraries(${layer}_tests PRIVATE ${target} lexumo_test_support
    GTest::gtest GTest::gtest_main)
  target_include_directories(${layer}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  if(EMSCRIPTEN)
    # Under node the tests read the pictures from the source tree.
    target_link_options(${layer}_tests PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1)
  endif()
  gtest_discover_tests(${layer}_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
endfunction()

# The layers, bottom first, each named by the folder under src whose headers
# it exposes; the layers of one entry stand side by side. A layer links only
# layers of entries before its own, so the links run one way and close no
# circle; a layer outside src/console reaches the console through its
# interface alone and links none of the parts below it (the front ends and
# the test support), which only the programs and the tests link.
set(LEXUMO_LAYERS
  "console records"
  "console/vga console/posix console/testing console/testing/pty"
  "board players screens console/terminal console/window console/share console/web"
  "clock"
  "game")

# The device libraries of the front ends, each reached only from its own
# folder: "<folder>:<regular expression over the <...> include>". The window
# (src/console/window, SDL and X11) and the share server (src/console/share,
# libqrencode) and the web page (src/console/web,
# Emscripten) sit beside the terminal; the VGA picture
# (src/console/vga) unpacks its font with zlib.
set(LEXUMO_DEVICE_HEADERS
  "console/terminal:^(n?curses|ncursesw/|term\\.h)"
  "console/window:^(SDL|X11/)"
  "console/share:^qrencode"
  "console/web:^emscripten"
  "console/vga:^zlib\\.h$")

# The machine's files, processes and signals: reached only from src/console
# (the console and its front ends) and from the tests, which set the machine
# up for their cases.
set(LEXUMO_MACHINE_HEADERS "^((fcntl|unistd|dirent|signal)\\.h|csignal|sys/.*)$")

# The lexumo_* targets `target` is built on, itself included: what it links,
# then what those pass on through their public links.
function(lexumo_link_closure target out)
  set(closure ${target})
  get_target_property(pending ${target} LINK_LIBRARIES)
  while(pending)
    list(POP_FRONT pending next)
    if(NOT TARGET ${next} OR next IN_LIST closure)
      continue()
    endif()
    list(APPEND closure ${next})
    get_target_property(passed ${next} INTERFACE_LINK_LIBRARIES)
    if(passed)
      list(APPEND pending ${passed})
    endif()
  endwhile()
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

# The folders the layers among `libraries` expose, joined by commas.
function(lexumo_folders_of libraries out)
  set(folders "")
  foreach(library ${libraries})
    if(TARGET ${library})
      get_property(folder GLOBAL PROPERTY LEXUMO_FOLDER_OF_${library})
      list(APPEND folders ${folder})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  list(JOIN folders "," folders)
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# Appends to the variable `text` "links <folder> <folders>": the layers the
# layer `target` links directly, for the check of their order. Targets that
# expose no folder (programs, tests) are no layer and are left out.
function(lexumo_linked_folders target text)
  get_property(own_folder GLOBAL PROPERTY LEXUMO_FOLDER_OF_${target})
  if(NOT own_folder)
    return()
  endif()
  get_target_property(direct ${target} LINK_LIBRARIES)
  get_target_property(passed ${target} INTERFACE_LINK_LIBRARIES)
  lexumo_folders_of("${direct};${passed}" linked)
  set(${text} "${${text}}links ${own_folder} ${linked}\n" PARENT_SCOPE)
endfunction()

function(lexumo_targets_in directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    lexumo_targets_in(${subdirectory} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Writes what each source may include, as the targets' links say, for the
# `layers` test: "file <path> <folders>" for each target's sources, "folder
# <path> <folders>" for the headers beside them (the rule of the library the
# folder exposes, else of every target built from the folder).
function(lexumo_write_layer_rules rules)
  lexumo_targets_in(${PROJECT_SOURCE_DIR} targets)
  set(lines "")
  set(level 0)
  foreach(entry ${LEXUMO_LAYERS})
    string(REPLACE " " "," entry "${entry}")
    string(APPEND lines "level ${level} ${entry}\n")
    math(EXPR level "${level} + 1")
  endforeach()
  set(folders "")
  foreach(target ${targets})
    lexumo_linked_folders(${target} lines)
    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
      continue()
    endif()
    lexumo_link_closure(${target} closure)
    lexumo_folders_of("${closure}" allowed)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_property(own_folder GLOBAL PROPERTY LEXUMO_FOLDER_OF_${target})
    foreach(source ${sources})
      if(source MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE)
      cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
      cmake_path(GET source PARENT_PATH directory)
      string(APPEND lines "file ${source} ${allowed}\n")
      string(MAKE_C_IDENTIFIER "${directory}" key)
      if(own_folder AND directory STREQUAL "src/${own_folder}")
        set(exposed_${key} ${allowed})
      else()
        list(APPEND union_${key} ${allowed})
      endif()
      list(APPEND folders ${directory})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(directory ${folders})
    string(MAKE_C_IDENTIFIER "${directory}" key)
    if(DEFINED exposed_${key})
      set(allowed ${exposed_${key}})
    else()
      string(REPLACE "," ";" allowed "${union_${key}}")
      list(REMOVE_DUPLICATES allowed)
      list(JOIN allowed "," allowed)
    endif()
    string(APPEND lines "folder ${directory} ${allowed}\n")
  endforeach()
  foreach(device ${LEXUMO_DEVICE_HEADERS})
    string(APPEND lines "device ${device}\n")
  endforeach()
  string(APPEND lines "machine console:${LEXUMO_MACHINE_HEADERS}\n")
  file(WRITE ${rules} "${lines}")
endfunction()

# lexumo_layers_test(): the `layers` test, run over the tree with the rules
# written once every target is known.
function(lexumo_layers_test)
  set(rules ${PROJECT_BINARY_DIR}/layer_rules.txt)
  # A deferred call reads its arguments when it runs: give it the path itself.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL lexumo_write_layer_rules [[${rules}]])")
  add_test(NAME layers COMMAND ${CMAKE_COMMAND} -DTREE=${PROJECT_SOURCE_DIR} -DRULES=${rules}
    -P ${LEXUMO_LAYERS_DIR}/check_layers.cmake)
  add_test(NAME layers_fixture COMMAND ${CMAKE_COMMAND} -DCHECK=${LEXUMO_LAYERS_DIR}/check_layers.cmake
    -DWORK=${PROJECT_BINARY_DIR}/layers_fixture -P ${LEXUMO_LAYERS_DIR}/tests/expect_layer_faults.cmake)
endfunction()
set(LEXUMO_LAYERS_DIR ${CMAKE_CURRENT_LIST_DIR})
