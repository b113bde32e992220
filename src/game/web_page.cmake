# The game as a web page: the module and its script beside the page's own
# files, the font unpacked, and a service worker whose cache is named after
# the files it holds, all in web/ of the build folder.
set(LEXUMO_WEB_DIR ${PROJECT_BINARY_DIR}/web)
set(page_source ${PROJECT_SOURCE_DIR}/src/console/web/page)
set(page_files index.html page.js page.css web_view.mjs touch_keys.mjs manifest.webmanifest icon.svg)

add_executable(lexumo91 web_main.cpp)
target_link_libraries(lexumo91 PRIVATE lexumo_game lexumo_web)
set_target_properties(lexumo91 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LEXUMO_WEB_DIR})
# The waits suspend the module: the page's sleep and its storage are the
# imports that may.
target_link_options(lexumo91 PRIVATE
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  "-sASYNCIFY_IMPORTS=['page_sleep','page_store']"
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=4194304
  -sTOTAL_STACK=262144
  -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=['_main','_lexumo_key','_lexumo_key_name']
  "-sEXPORTED_RUNTIME_METHODS=['addRunDependency','removeRunDependency']"
  -sINVOKE_RUN=1)

set(font_gz /usr/share/consolefonts/default8x16.psf.gz)
add_custom_command(OUTPUT ${LEXUMO_WEB_DIR}/vga-font.psf
  COMMAND gzip -dc ${font_gz} > ${LEXUMO_WEB_DIR}/vga-font.psf
  DEPENDS ${font_gz}
  COMMENT "Unpacking the VGA font for the page")

set(copied "")
foreach(file ${page_files})
  add_custom_command(OUTPUT ${LEXUMO_WEB_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${page_source}/${file} ${LEXUMO_WEB_DIR}/${file}
    DEPENDS ${page_source}/${file})
  list(APPEND copied ${LEXUMO_WEB_DIR}/${file})
endforeach()

# The service worker lists every file and names its cache after their hash.
set(cached ${page_files} vga-font.psf lexumo91.js lexumo91.wasm)
list(JOIN cached "," cached)
add_custom_command(OUTPUT ${LEXUMO_WEB_DIR}/sw.js
  COMMAND ${CMAKE_COMMAND} -DDIR=${LEXUMO_WEB_DIR} -DTEMPLATE=${page_source}/sw.js.in
    "-DFILES=${cached}" -P ${PROJECT_SOURCE_DIR}/src/console/web/service_worker.cmake
  DEPENDS ${page_source}/sw.js.in ${PROJECT_SOURCE_DIR}/src/console/web/service_worker.cmake
    ${copied} ${LEXUMO_WEB_DIR}/vga-font.psf lexumo91
  COMMENT "Writing the service worker")
add_custom_target(web_page ALL DEPENDS ${LEXUMO_WEB_DIR}/sw.js)

if(LEXUMO_BUILD_TESTS)
  # The page in a real browser.
  add_test(NAME web_browser
    COMMAND ${CMAKE_COMMAND} -E env LEXUMO_SOURCE=${PROJECT_SOURCE_DIR} LEXUMO_WEB_PAGE=${LEXUMO_WEB_DIR}
      ${PROJECT_SOURCE_DIR}/tools/run-browser-tests
      ${PROJECT_SOURCE_DIR}/src/console/web/tests/browser ${CMAKE_CURRENT_BINARY_DIR}/browser
      web_page.test.mjs web_hand.test.mjs)
  set_tests_properties(web_browser PROPERTIES TIMEOUT 300)
endif()
