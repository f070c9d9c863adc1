# The Debian package vaskel2_<version>_amd64.deb: the Linux build's install
# tree under /usr (plug-ins in the folders Debian's hosts scan, vsthost in
# /usr/bin) and the documentation files Debian asks of every package. CPack
# makes it beside the release archive; cpack-generators.cmake keeps the
# archive's install note out of it and the package's documents out of the
# archive.
set(VASKEL2_MAINTAINER "quorvane <vaskel2@quorvane.net>" CACHE STRING
  "The package maintainer, name and address")
# The release date of this version, for the package's change log.
set(VASKEL2_CHANGELOG_DATE "Thu, 24 Dec 2026 00:00:00 +0000")

set(debian_docs ${CMAKE_BINARY_DIR}/debian-docs)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${debian_docs}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
  ${CMAKE_BINARY_DIR}/debian-changelog @ONLY)
# Compressed without a name or time stamp, so the package is reproducible.
add_custom_command(OUTPUT ${debian_docs}/changelog.gz
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/debian-changelog > ${debian_docs}/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/debian-changelog VERBATIM)
add_custom_target(debian_docs ALL DEPENDS ${debian_docs}/changelog.gz)
install(FILES ${debian_docs}/copyright ${debian_docs}/changelog.gz DESTINATION share/doc/vaskel2
  COMPONENT debian EXCLUDE_FROM_ALL)

file(READ ${PROJECT_SOURCE_DIR}/packaging/debian/description.txt description)
string(STRIP "${description}" description)
set(CPACK_DEBIAN_PACKAGE_NAME vaskel2)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VASKEL2_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${description}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The real dependencies, from the libraries the binaries link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-generators.cmake)
