# Builds the web page's release afresh in SECOND from SOURCE, without the
# tests, and checks that its zip has the bytes of RELEASE.
file(REMOVE_RECURSE ${SECOND})
execute_process(COMMAND ${CMAKE_COMMAND} --preset web -B ${SECOND} -DLEXUMO_BUILD_TESTS=OFF
  WORKING_DIRECTORY ${SOURCE} OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the second build could not be configured")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${SECOND} --target web_release
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the second build failed:\n${output}")
endif()
get_filename_component(name ${RELEASE} NAME)
file(SHA256 ${RELEASE} first)
file(SHA256 ${SECOND}/${name} second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "two builds wrote different release zips: ${first} and ${second}")
endif()
message(STATUS "both builds wrote ${name}: ${first}")
file(REMOVE_RECURSE ${SECOND})
