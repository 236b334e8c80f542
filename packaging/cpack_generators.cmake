# Read by cpack once per generator: the package takes the "deb" component under /usr, the
# archives a component each, the "archive" and the "doc" one, whose files lie in a folder named
# as the archive.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL deb)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENTS_ALL archive doc)
  set(CPACK_COMPONENTS_GROUPING IGNORE)
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_ARCHIVE_ARCHIVE_FILE_NAME "${CPACK_QUILLON_ARCHIVE_NAME}")
  set(CPACK_ARCHIVE_DOC_FILE_NAME "${CPACK_QUILLON_DOC_ARCHIVE_NAME}")
endif()
