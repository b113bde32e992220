# Builds the web page's release afresh in SECOND from a copy of SOURCE
# there, without the tests, and checks that its zip has the bytes of
# RELEASE: the same commit gives the same zip wherever it is checked out
# and built.
file(REMOVE_RECURSE ${SECOND})
file(COPY ${SOURCE}/ DESTINATION ${SECOND}/source
  PATTERN ".git" EXCLUDE
  REGEX "/build-[^/]*$" EXCLUDE)
execute_process(COMMAND ${CMAKE_COMMAND} --preset web -B ${SECOND}/build -DLEXUMO_BUILD_TESTS=OFF
  WORKING_DIRECTORY ${SECOND}/source OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the second build could not be configured")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${SECOND}/build --target web_release
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the second build failed:\n${output}")
endif()
get_filename_component(name ${RELEASE} NAME)
file(SHA256 ${RELEASE} first)
file(SHA256 ${SECOND}/build/${name} second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "two builds wrote different release zips: ${first} and ${second}")
endif()
message(STATUS "both builds wrote ${name}: ${first}")
file(REMOVE_RECURSE ${SECOND})
