# The release: a Debian package (the program, its manual page, the example board, contrib/), a
# door archive as doors are handed around (the program, the manual page, the example board
# with its configuration, contrib/, FILE_ID.DIZ, a README of its own and the licence, in one
# folder), and the door authors' -doc archive (the HTML reference, the guide and the licence,
# in one folder). cpack builds them from the target release_files; scripts/release runs it and
# tries the packages.

# Each archive is one folder named as the archive.
set(CPACK_QUILLON_ARCHIVE_NAME "quillon-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_QUILLON_DOC_ARCHIVE_NAME "quillon-${PROJECT_VERSION}-doc")
set(archiveFolder ${CPACK_QUILLON_ARCHIVE_NAME})
set(docArchiveFolder ${CPACK_QUILLON_DOC_ARCHIVE_NAME})

# Debian wants manual pages compressed, without a time stamp inside.
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/quillon.1.gz
                   COMMAND gzip -9nc ${CMAKE_CURRENT_BINARY_DIR}/quillon.1 > quillon.1.gz
                   DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/quillon.1
                   WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_custom_target(compressed_manual ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/quillon.1.gz)

configure_file(${CMAKE_CURRENT_LIST_DIR}/FILE_ID.DIZ.in FILE_ID.DIZ @ONLY NEWLINE_STYLE CRLF)

# No list or mailbox of the project's own yet: an address that is well formed and reaches
# nobody, rather than a host Debian's tools call bogus.
set(CPACK_PACKAGE_CONTACT "The quillon developers <quillon@users.noreply.github.com>")

# What Debian wants beside every package's files: the copyright in its machine-readable form,
# the licence's text from LICENSE (from its grant on, a line of its own as " ."), and the
# changelog, compressed as the manual page; a native package's is changelog.gz. Dates follow
# SOURCE_DATE_EPOCH when set, so the same sources make the same package.
string(TIMESTAMP QUILLON_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" grant)
string(SUBSTRING "${licence}" ${grant} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
set(QUILLON_LICENSE_TEXT " ${licence}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
                   COMMAND gzip -9nc changelog > changelog.gz
                   DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
                   WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_custom_target(compressed_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)

# Everything the components below take that a build makes: scripts/release builds this alone.
add_custom_target(release_files DEPENDS quillon compressed_manual compressed_changelog doc)

# Neither component is part of a plain `cmake --install`.
install(TARGETS quillon RUNTIME DESTINATION bin COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quillon.1.gz DESTINATION share/man/man1
        COMPONENT deb EXCLUDE_FROM_ALL)
install(DIRECTORY demo/ DESTINATION share/doc/quillon/examples COMPONENT deb EXCLUDE_FROM_ALL)
# contrib/ in both: a file that starts with "#!" is a script the sysop runs as copied, so it
# gets the run bit (whatever a checkout's umask left on the others, they are 0644).
file(GLOB_RECURSE contribFiles RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/contrib/*)
foreach(file ${contribFiles})
  file(READ ${CMAKE_SOURCE_DIR}/${file} start LIMIT 2 HEX)
  if(start STREQUAL "2321")
    set(kind PROGRAMS)
  else()
    set(kind FILES)
  endif()
  get_filename_component(folder ${file} DIRECTORY)
  install(${kind} ${file} DESTINATION share/doc/quillon/${folder} COMPONENT deb EXCLUDE_FROM_ALL)
  install(${kind} ${file} DESTINATION ${archiveFolder}/${folder} COMPONENT archive
          EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION share/doc/quillon COMPONENT deb EXCLUDE_FROM_ALL)

# The project's README is for its source tree (scripts/, tests/): the archive has its own.
install(TARGETS quillon RUNTIME DESTINATION ${archiveFolder} COMPONENT archive EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quillon.1 ${CMAKE_CURRENT_BINARY_DIR}/FILE_ID.DIZ
              LICENSE DESTINATION ${archiveFolder} COMPONENT archive EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/README.archive.md DESTINATION ${archiveFolder} RENAME README.md
        COMPONENT archive EXCLUDE_FROM_ALL)
install(DIRECTORY demo/ DESTINATION ${archiveFolder}/example COMPONENT archive EXCLUDE_FROM_ALL)

# The door authors' archive: the HTML reference (the target doc) as an installed tree holds it
# in share/doc/quillon/, and the guide.
install(DIRECTORY ${referenceDir}/html DESTINATION ${docArchiveFolder}/reference COMPONENT doc
        EXCLUDE_FROM_ALL)
install(FILES docs/writing-a-door.md LICENSE DESTINATION ${docArchiveFolder} COMPONENT doc
        EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME quillon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "who's-online door for multi-node BBSes")
# Debian shows the description as it stands: lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "Started by the BBS for a caller, it shows who is on every node right now,
writes the drop file back and ends. It reads the node files of PCBoard,
Synchronet, WWIV, Mystic and Magicka, ENiGMA½'s web API, and the PCBOARD.SYS,
DOOR.SYS, CALLINFO.BBS, DORINFO and DOOR32.SYS drop files.")
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)   # quillon_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)     # dependencies from the libraries the program uses
# libcurl is loaded only when a board's web endpoint is asked, and libtinfo only when a console
# is opened, so the program names neither.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, libtinfo6")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Each generator takes its own component (packaging/cpack_generators.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_generators.cmake)
include(CPack)
