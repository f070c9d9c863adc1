# Read by CPack once per generator: the release archive carries the install
# note at its top and the plain manual page (the component `manual`), the
# Debian package the documents Debian asks for instead, with the manual page
# compressed (the component `debian`, which no plain install includes), and
# its staged tree is finished as debian-staging.cmake says.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_INSTALLED_DIRECTORIES "")
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build_dir)
  set(CPACK_INSTALL_CMAKE_PROJECTS ${build_dir} Vaskel2 Unspecified / ${build_dir} Vaskel2 debian /)
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian-staging.cmake)
endif()
