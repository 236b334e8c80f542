# The release: a Debian package (the program, its manual page, the example board) and a
# door archive as doors are handed around (the program, the manual page, the example board
# with its configuration, contrib/ and FILE_ID.DIZ, in one folder). cpack builds both;
# scripts/release runs it and tries the package.

# Debian wants manual pages compressed, without a time stamp inside.
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/quillon.1.gz
                   COMMAND gzip -9nc ${CMAKE_CURRENT_BINARY_DIR}/quillon.1 > quillon.1.gz
                   DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/quillon.1
                   WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_custom_target(compressed_manual ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/quillon.1.gz)

configure_file(${CMAKE_CURRENT_LIST_DIR}/FILE_ID.DIZ.in FILE_ID.DIZ @ONLY NEWLINE_STYLE CRLF)

set(CPACK_PACKAGE_CONTACT "quillon maintainers <quillon@localhost>")

# What Debian wants beside every package's files: the copyright in its machine-readable form
# and the changelog, compressed as the manual page. Dates follow SOURCE_DATE_EPOCH when set,
# so the same sources make the same package.
string(TIMESTAMP QUILLON_COPYRIGHT_YEAR "%Y" UTC)
string(TIMESTAMP QUILLON_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in changelog.Debian @ONLY)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz
                   COMMAND gzip -9nc changelog.Debian > changelog.Debian.gz
                   DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian
                   WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_custom_target(compressed_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)

# Neither component is part of a plain `cmake --install`.
install(TARGETS quillon RUNTIME DESTINATION bin COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quillon.1.gz DESTINATION share/man/man1
        COMPONENT deb EXCLUDE_FROM_ALL)
install(DIRECTORY demo/ DESTINATION share/doc/quillon/examples COMPONENT deb EXCLUDE_FROM_ALL)
install(DIRECTORY contrib DESTINATION share/doc/quillon COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz
        DESTINATION share/doc/quillon COMPONENT deb EXCLUDE_FROM_ALL)

install(TARGETS quillon RUNTIME DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quillon.1 ${CMAKE_CURRENT_BINARY_DIR}/FILE_ID.DIZ
              README.md DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
install(DIRECTORY demo/ DESTINATION example COMPONENT archive EXCLUDE_FROM_ALL)
install(DIRECTORY contrib DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME quillon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "who's-online door for multi-node BBSes")
set(CPACK_PACKAGE_DESCRIPTION "Started by the BBS for a caller, it shows who is on every node \
right now, writes the drop file back and ends. It reads the node files of PCBoard, Synchronet, WWIV, \
Mystic and Magicka, ENiGMA½'s web API, and the PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, \
DORINFO and DOOR32.SYS drop files.")
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)   # quillon_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)     # dependencies from the libraries the program uses
# libcurl is loaded only when a board's web endpoint is asked, so the program does not name it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_QUILLON_ARCHIVE_NAME "quillon-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
# Each generator takes its own component (packaging/cpack_generators.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_generators.cmake)
include(CPack)
