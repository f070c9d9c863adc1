# The Debian package vaskel2_<version>_amd64.deb: the Linux build's install
# tree under /usr (plug-ins in the folders Debian's hosts scan, vsthost in
# /usr/bin) and the documentation files Debian asks of every package. CPack
# makes it beside the release archive; cpack-generators.cmake keeps the
# archive's install note out of it and the package's documents out of the
# archive.
set(VASKEL2_MAINTAINER "quorvane <vaskel2@quorvane.net>" CACHE STRING
  "The package maintainer, name and address")

set(debian_docs ${CMAKE_BINARY_DIR}/debian-docs)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${debian_docs}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
  ${CMAKE_BINARY_DIR}/debian-changelog @ONLY)
# Compressed without a name or time stamp, so the package is reproducible.
add_custom_command(OUTPUT ${debian_docs}/changelog.gz
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/debian-changelog > ${debian_docs}/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/debian-changelog VERBATIM)
# The manual page compressed as Debian wants it, beside the plain one that
# every other install takes.
set(debian_manual ${CMAKE_BINARY_DIR}/debian-manual/vsthost.1.gz)
add_custom_command(OUTPUT ${debian_manual}
  COMMAND gzip -9nc ${VASKEL2_VSTHOST_MANUAL} > ${debian_manual}
  DEPENDS ${VASKEL2_VSTHOST_MANUAL} VERBATIM)
add_custom_target(debian_docs ALL DEPENDS ${debian_docs}/changelog.gz ${debian_manual})
add_dependencies(debian_docs vsthost_manual_page)
install(FILES ${debian_docs}/copyright ${debian_docs}/changelog.gz DESTINATION share/doc/vaskel2
  COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${debian_manual} DESTINATION share/man/man1 COMPONENT debian EXCLUDE_FROM_ALL)

file(READ ${PROJECT_SOURCE_DIR}/packaging/debian/description.txt description)
string(STRIP "${description}" description)
set(CPACK_DEBIAN_PACKAGE_NAME vaskel2)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VASKEL2_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${description}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The real dependencies come from the libraries the binaries link, found by
# dpkg-shlibdeps in debian-staging.cmake. CPack's own run of it would also
# give the package maintainer scripts that call ldconfig, for the plug-ins
# under /usr/lib; but hosts open plug-ins by path, never through the dynamic
# linker's cache, so the package has no maintainer scripts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-generators.cmake)
