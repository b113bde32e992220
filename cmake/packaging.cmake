# Installing, where Debian puts games (the programs in the folders the top
# CMakeLists.txt names, the manual in section 6), and the Debian package made
# from the installed files.

# Debian wants the manual and the changelog compressed, without a timestamp.
set(PACKAGED_DOCUMENTS)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/doc)
foreach(document lexumo91.6 changelog)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/doc/${document}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${CMAKE_CURRENT_SOURCE_DIR}/doc/${document} ${compressed}
    DEPENDS doc/${document} VERBATIM)
  list(APPEND PACKAGED_DOCUMENTS ${compressed})
endforeach()
add_custom_target(documents ALL DEPENDS ${PACKAGED_DOCUMENTS})

install(TARGETS lexumo91 RUNTIME DESTINATION ${LEXUMO_INSTALL_GAMES_DIR})
install(TARGETS lexumo91-display RUNTIME DESTINATION ${LEXUMO_INSTALL_DISPLAY_DIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/doc/lexumo91.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES doc/copyright ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lexumo91)
set(CPACK_PACKAGE_VENDOR "LEXUMO 91 developers")
set(CPACK_PACKAGE_CONTACT "LEXUMO 91 developers <dev@lexumo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "round clock, board and scores for a word-search game with letter dice")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window and the share draw with the console font of console-data.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS console-data)
# CPack puts the summary before these lines, as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A table-top companion for the word-search game played with sixteen
six-sided letter dice. It rolls the 4x4 board and shows it large in the
terminal, runs the three-minute round clock, rings at time's up and shows
the board again, asks every player for the points counted on paper and
keeps the running totals in a small file in the current directory.
.
The players find and score their words themselves: the program holds no
word list.")
include(CPack)

# The manual, the package and the package installer are checked in the plain
# test build: a sanitizer build changes none of them, and its package is no
# package to ship.
if(LEXUMO_BUILD_TESTS AND NOT LEXUMO_SANITIZE)
  add_test(NAME manual_page
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/check-manual-page ${CMAKE_CURRENT_SOURCE_DIR}/doc/lexumo91.6)
  add_test(NAME debian_package
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/check-debian-package ${CMAKE_CURRENT_BINARY_DIR} ${PROJECT_VERSION})
  set_tests_properties(manual_page debian_package PROPERTIES SKIP_RETURN_CODE 77)
  add_test(NAME install_packages COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/tests/install_packages_test)
  add_test(NAME retried_tests COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/tests/retried_tests_test)
endif()
