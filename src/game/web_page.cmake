# The game as a web page: the module and its script beside the page's own
# files and the toolkit the pages share (src/console/page, with the
# constants made from the C++), the font unpacked, the icons drawn, and a
# service worker whose cache is named after the files it holds, all in web/
# of the build folder; and the same files as a release zip beside it.
set(LEXUMO_WEB_DIR ${PROJECT_BINARY_DIR}/web)
set(page_source ${PROJECT_SOURCE_DIR}/src/console/web/page)
set(page_files index.html page.js storage.js tabs.js page.css web_view.mjs touch_keys.mjs manifest.webmanifest icon.svg)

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

file(GLOB toolkit_files CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/src/console/page
  ${PROJECT_SOURCE_DIR}/src/console/page/*)
list(SORT toolkit_files)
# The icons: name, side in pixels, framed (shown as it is) or full (masked).
set(icons icon-192.png:192:framed icon-512.png:512:framed icon-maskable-512.png:512:full
  apple-touch-icon.png:180:full)
set(drawn "")
foreach(icon ${icons})
  string(REPLACE ":" ";" icon ${icon})
  list(GET icon 0 name)
  list(GET icon 1 side)
  list(GET icon 2 look)
  add_custom_command(OUTPUT ${LEXUMO_WEB_DIR}/${name}
    COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:lexumo91_icon>
      ${LEXUMO_WEB_DIR}/vga-font.psf ${LEXUMO_WEB_DIR}/${name} ${side} ${look}
    DEPENDS lexumo91_icon ${LEXUMO_WEB_DIR}/vga-font.psf
    COMMENT "Drawing the page's icon ${name}")
  list(APPEND drawn ${name})
endforeach()
list(TRANSFORM drawn PREPEND ${LEXUMO_WEB_DIR}/ OUTPUT_VARIABLE drawn_files)

set(copied "")
foreach(source ${page_files} ${toolkit_files} lexumo_constants.mjs)
  if(source IN_LIST page_files)
    set(from ${page_source}/${source})
  elseif(source IN_LIST toolkit_files)
    set(from ${PROJECT_SOURCE_DIR}/src/console/page/${source})
  else()
    set(from ${LEXUMO_PAGE_CONSTANTS})
  endif()
  add_custom_command(OUTPUT ${LEXUMO_WEB_DIR}/${source}
    COMMAND ${CMAKE_COMMAND} -E copy ${from} ${LEXUMO_WEB_DIR}/${source}
    DEPENDS ${from})
  list(APPEND copied ${LEXUMO_WEB_DIR}/${source})
endforeach()

# The service worker lists every file and names its cache after their hash.
set(cached ${page_files} ${toolkit_files} lexumo_constants.mjs ${drawn} vga-font.psf lexumo91.js lexumo91.wasm)
list(JOIN cached "," cached_joined)
add_custom_command(OUTPUT ${LEXUMO_WEB_DIR}/sw.js
  COMMAND ${CMAKE_COMMAND} -DDIR=${LEXUMO_WEB_DIR} -DTEMPLATE=${page_source}/sw.js.in
    "-DFILES=${cached_joined}" -P ${PROJECT_SOURCE_DIR}/src/console/web/service_worker.cmake
  DEPENDS ${page_source}/sw.js.in ${PROJECT_SOURCE_DIR}/src/console/web/service_worker.cmake
    ${copied} ${drawn_files} ${LEXUMO_WEB_DIR}/vga-font.psf lexumo91
  COMMENT "Writing the service worker")
add_custom_target(web_page ALL DEPENDS ${LEXUMO_WEB_DIR}/sw.js)

# The release: every file the page is served with, in a fixed order and
# with a fixed date, so that one commit gives the same bytes on every build.
set(LEXUMO_WEB_RELEASE ${PROJECT_BINARY_DIR}/lexumo91-web-${PROJECT_VERSION}.zip)
set(released ${cached} sw.js)
# The module's files come with its target.
set(served ${cached})
list(REMOVE_ITEM served lexumo91.js lexumo91.wasm)
list(TRANSFORM served PREPEND ${LEXUMO_WEB_DIR}/)
# Emscripten runs on python3: the zip is written with it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(release_script ${PROJECT_SOURCE_DIR}/src/console/web/release_zip.py)
add_custom_command(OUTPUT ${LEXUMO_WEB_RELEASE}
  COMMAND ${Python3_EXECUTABLE} ${release_script} ${LEXUMO_WEB_RELEASE} ${LEXUMO_WEB_DIR} ${released}
  DEPENDS ${release_script} ${served} ${LEXUMO_WEB_DIR}/sw.js lexumo91 web_page
  COMMENT "Writing the release ${LEXUMO_WEB_RELEASE}")
add_custom_target(web_release ALL DEPENDS ${LEXUMO_WEB_RELEASE})

if(LEXUMO_BUILD_TESTS)
  # The page in a real browser.
  add_test(NAME web_browser
    COMMAND ${CMAKE_COMMAND} -E env LEXUMO_SOURCE=${PROJECT_SOURCE_DIR} LEXUMO_WEB_PAGE=${LEXUMO_WEB_DIR}
      LEXUMO_WEB_RELEASE=${LEXUMO_WEB_RELEASE}
      ${PROJECT_SOURCE_DIR}/tools/run-browser-tests
      ${PROJECT_SOURCE_DIR}/src/console/web/tests/browser ${CMAKE_CURRENT_BINARY_DIR}/browser
      web_page.test.mjs web_meaning.test.mjs web_release.test.mjs web_hand.test.mjs)
  set_tests_properties(web_browser PROPERTIES TIMEOUT 300)
  # A second build of a copy of the sources, elsewhere, writes the same
  # release zip.
  add_test(NAME web_release_reproducible
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DSECOND=${CMAKE_CURRENT_BINARY_DIR}/second_build
      -DRELEASE=${LEXUMO_WEB_RELEASE} -P ${PROJECT_SOURCE_DIR}/src/console/web/tests/release_twice.cmake)
  set_tests_properties(web_release_reproducible PROPERTIES TIMEOUT 600
    ENVIRONMENT "NODE_PATH=$ENV{NODE_PATH};EM_FROZEN_CACHE=1")
endif()
