# Where cmake --install puts each build, and the release archive (CPack) of
# each target with its install note.
#   Linux:   <prefix>/lib/vst/Vaskel2.so, <prefix>/lib/lv2/Vaskel2.lv2/,
#            <prefix>/lib/clap/Vaskel2.clap and <prefix>/bin/vsthost (prefix
#            /usr/local unless given) with its manual page
#            <prefix>/share/man/man1/vsthost.1; with --component user instead
#            ~/.vst/Vaskel2.so, ~/.lv2/Vaskel2.lv2/, ~/.clap/Vaskel2.clap,
#            ~/.local/bin/vsthost and ~/.local/share/man/man1/vsthost.1 of
#            the user who installs.
#   Windows: Vaskel2.dll and Vaskel2.clap straight into the prefix, the folder
#            the user names.
# The VST 3 bundle too (see vst3-install.cmake). Linux also gets a Debian
# package of the same files under /usr.

# The note goes into the archives only, not into a plug-in folder.
set(note_dir ${CMAKE_BINARY_DIR}/archive-note)
set(install_note ${note_dir}/INSTALL.txt)
if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(VASKEL2_WINDOWS_BITS 64)
    set(VASKEL2_PROGRAM_FILES_SUFFIX "")
    set(archive_system win64)
  else()
    set(VASKEL2_WINDOWS_BITS 32)
    set(VASKEL2_PROGRAM_FILES_SUFFIX " (x86)")
    set(archive_system win32)
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/INSTALL-windows.txt.in ${install_note} @ONLY
    NEWLINE_STYLE CRLF)
  install(TARGETS Vaskel2 Vaskel2_clap LIBRARY DESTINATION . RUNTIME DESTINATION .)
  set(CPACK_GENERATOR ZIP)
else()
  set(archive_system linux-x86_64)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/INSTALL-linux.txt.in ${install_note} @ONLY)
  install(TARGETS Vaskel2 LIBRARY DESTINATION lib/vst)
  install(TARGETS Vaskel2_lv2 LIBRARY DESTINATION lib/lv2/Vaskel2.lv2)
  install(TARGETS Vaskel2_clap LIBRARY DESTINATION lib/clap)
  install(FILES ${VASKEL2_LV2_BUNDLE}/manifest.ttl ${VASKEL2_LV2_BUNDLE}/Vaskel2.ttl
    DESTINATION lib/lv2/Vaskel2.lv2)
  install(TARGETS vsthost RUNTIME DESTINATION bin)
  install(FILES ${VASKEL2_VSTHOST_MANUAL} DESTINATION share/man/man1 COMPONENT manual)
  # HOME is read when installing, and the component is in no archive. man
  # finds ~/.local/share/man from ~/.local/bin on PATH.
  install(CODE "
    file(INSTALL \"$<TARGET_FILE:Vaskel2>\" DESTINATION \"\$ENV{HOME}/.vst\" USE_SOURCE_PERMISSIONS)
    file(INSTALL \"${VASKEL2_LV2_BUNDLE}\" DESTINATION \"\$ENV{HOME}/.lv2\" USE_SOURCE_PERMISSIONS)
    file(INSTALL \"$<TARGET_FILE:Vaskel2_clap>\" DESTINATION \"\$ENV{HOME}/.clap\" USE_SOURCE_PERMISSIONS)
    file(INSTALL \"$<TARGET_FILE:vsthost>\" DESTINATION \"\$ENV{HOME}/.local/bin\" USE_SOURCE_PERMISSIONS)
    file(INSTALL \"${VASKEL2_VSTHOST_MANUAL}\" DESTINATION \"\$ENV{HOME}/.local/share/man/man1\")"
    COMPONENT user EXCLUDE_FROM_ALL)
  set(CPACK_GENERATOR TGZ DEB)
  include(${CMAKE_CURRENT_LIST_DIR}/debian-package.cmake)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/vst3-install.cmake)

set(CPACK_PACKAGE_NAME Vaskel2)
set(CPACK_PACKAGE_VENDOR quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME Vaskel2-${PROJECT_VERSION}-${archive_system})
set(CPACK_INSTALLED_DIRECTORIES ${note_dir} .)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)

# The Windows installer of both Windows builds, made in the 64-bit one.
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  include(${CMAKE_CURRENT_LIST_DIR}/windows-installer.cmake)
endif()
