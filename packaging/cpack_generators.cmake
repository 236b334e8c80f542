# Read by cpack once per generator: the package takes the "deb" component under /usr, the
# archive the "archive" component in one folder named after the release.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL deb)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENTS_ALL archive)
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_QUILLON_ARCHIVE_NAME}")
  set(CPACK_ARCHIVE_FILE_NAME "${CPACK_QUILLON_ARCHIVE_NAME}")
endif()
