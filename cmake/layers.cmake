# Each layer is one library whose headers are reached as "<folder>/<name>.h"
# through an include folder of its own that holds links to that folder's
# headers and nothing else. A target sees the headers of the layers it links
# and no others, so an include that points up or across the layers fails to
# compile; the `layers` test catches the includes a compiler would not see.

# Exposes the headers of src/<folder> to `target` and to what links it.
function(lexumo_expose target folder)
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
  gtest_discover_tests(${layer}_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
endfunction()
