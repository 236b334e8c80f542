# The door authors' HTML reference from the public headers: `cmake --build BUILD --target doc`
# (not part of a plain build) makes BUILD/reference/html/, and fails on every public name left
# without a comment. doxygen comes with `DOC=1 scripts/install-deps`.
find_program(DOXYGEN_PROGRAM doxygen)
set(referenceDir ${CMAKE_BINARY_DIR}/reference)
# A public header the build generates (the version's macros, say) belongs in
# BUILD/include/quillon/, which the reference reads beside the tree's include/quillon/.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/include/quillon)
set(referenceIncludeDirs "${CMAKE_SOURCE_DIR}/include ${CMAKE_BINARY_DIR}/include")
set(referenceInputs "${CMAKE_SOURCE_DIR}/include/quillon ${CMAKE_BINARY_DIR}/include/quillon")
configure_file(${CMAKE_CURRENT_LIST_DIR}/Doxyfile.in ${referenceDir}/Doxyfile @ONLY)
if(DOXYGEN_PROGRAM)
  # Made anew every time. doxygen lists every warning and then fails, its pages written all
  # the same: those go, so that no failed run leaves a reference that looks finished.
  add_custom_target(doc
                    COMMAND ${CMAKE_COMMAND} -E rm -rf ${referenceDir}/html
                    COMMAND sh -c "\"$0\" Doxyfile || { rm -rf html; exit 1; }" ${DOXYGEN_PROGRAM}
                    WORKING_DIRECTORY ${referenceDir} VERBATIM)
else()
  add_custom_target(doc COMMAND ${CMAKE_COMMAND} -E echo "doxygen is missing: DOC=1 scripts/install-deps"
                    COMMAND ${CMAKE_COMMAND} -E false VERBATIM)
endif()

# cmake --install takes the reference when it was made, beside the guide.
install(DIRECTORY ${referenceDir}/html DESTINATION ${CMAKE_INSTALL_DOCDIR}/reference OPTIONAL)
