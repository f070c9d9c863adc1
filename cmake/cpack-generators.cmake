# Read by CPack once per generator: the release archive carries the install
# note at its top, the Debian package the documents Debian asks for instead
# (the install component `debian`, which no plain install includes).
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_INSTALLED_DIRECTORIES "")
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build_dir)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${build_dir} Vaskel2 debian /)
endif()
