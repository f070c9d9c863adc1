# The Windows installer, packages/Vaskel2-<version>-windows-setup.exe, made
# by NSIS in the 64-bit Windows build tree from this tree's 64-bit plug-ins
# and the 32-bit ones of the win32 build tree (VASKEL2_WIN32_BUILD_DIR):
#   cmake --build --preset win64 --target windows-installer
# The target brings the win32 tree's plug-ins up to date first. Without
# makensis there is no such target; its tests need the win32 tree's test
# hosts built when this tree is configured.
set(VASKEL2_WIN32_BUILD_DIR ${PROJECT_SOURCE_DIR}/build/win32 CACHE PATH
  "The win32 build tree whose plug-ins the Windows installer carries")
find_program(MAKENSIS makensis DOC "NSIS's compiler, which makes the Windows installer (Debian's nsis)")
if(NOT MAKENSIS)
  message(STATUS "Windows installer: makensis not found (install nsis); no windows-installer target")
  return()
endif()
set(win32_tree ${VASKEL2_WIN32_BUILD_DIR})

# Where everything is, for make-windows-installer.cmake: the target and the
# tests make installers the same way.
set(installer_config ${CMAKE_BINARY_DIR}/windows-installer-config.cmake)
file(GENERATE OUTPUT ${installer_config} CONTENT "set(MAKENSIS \"${MAKENSIS}\")
set(SCRIPT \"${PROJECT_SOURCE_DIR}/packaging/windows/installer.nsi\")
set(PUBLISHER \"${CPACK_PACKAGE_VENDOR}\")
set(VST2_64 \"$<TARGET_FILE:Vaskel2>\")
set(CLAP_64 \"$<TARGET_FILE:Vaskel2_clap>\")
set(VST3_BUNDLE_64 \"${VASKEL2_VST3_BUNDLE}\")
set(VST3_BINARY_64 \"${VASKEL2_VST3_BINARY}\")
set(WIN32_TREE \"${win32_tree}\")
")
set(make_installer ${PROJECT_SOURCE_DIR}/cmake/make-windows-installer.cmake)

set(VASKEL2_INSTALLER ${CMAKE_BINARY_DIR}/packages/Vaskel2-${PROJECT_VERSION}-windows-setup.exe)
add_custom_target(windows-installer
  COMMAND ${CMAKE_COMMAND} -DCONFIG=${installer_config} -DVERSION=${PROJECT_VERSION}
    -DOUTFILE=${VASKEL2_INSTALLER} -P ${make_installer}
  BYPRODUCTS ${VASKEL2_INSTALLER}
  COMMENT "Making ${VASKEL2_INSTALLER}"
  VERBATIM)
add_dependencies(windows-installer Vaskel2 Vaskel2_clap Vaskel2_vst3)

# The installer under wine, each case in a fresh prefix in installer-tests/,
# with the test hosts of both trees; the installer is made first. The cases
# need the win32 tree's test hosts built.
if(NOT VASKEL2_TESTS)
  return()
endif()
set(win32_hosts ${win32_tree}/tests/plugin_tests.exe ${win32_tree}/tests/clap_tests.exe
  ${win32_tree}/tests/vst3_tests.exe)
foreach(host IN LISTS win32_hosts)
  if(NOT EXISTS ${host})
    message(STATUS "Windows installer: ${host} is not built (build the win32 preset, then configure "
                   "this one again); the installer is not tested")
    return()
  endif()
endforeach()
set(installer_work ${CMAKE_BINARY_DIR}/installer-tests)
add_test(NAME windows_installer COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR}
  --target windows-installer)
# Alone: it may link what other tests load.
set_tests_properties(windows_installer PROPERTIES FIXTURES_SETUP windows_installer RUN_SERIAL ON
  TIMEOUT 300)
foreach(group
    "defaults|defaults;clap_64" "vst2_folders|registry_folders;option_folders"
    "reinstall|reinstall" "win32|win32")
  string(REPLACE "|" ";" group "${group}")
  list(POP_FRONT group name)
  add_test(NAME windows_installer_${name} COMMAND ${CMAKE_COMMAND}
    -DINSTALLER=${VASKEL2_INSTALLER} -DVERSION=${PROJECT_VERSION}
    -DWIN64_TREE=${CMAKE_BINARY_DIR} -DWIN32_TREE=${win32_tree}
    -DVECTORS=${PROJECT_SOURCE_DIR}/tests/vectors
    -DWORK=${installer_work} "-DCASES=${group}" -DMAKE_INSTALLER=${make_installer}
    -DINSTALLER_CONFIG=${installer_config}
    -P ${PROJECT_SOURCE_DIR}/cmake/check-installer.cmake)
  set_tests_properties(windows_installer_${name} PROPERTIES FIXTURES_REQUIRED windows_installer
    TIMEOUT 600)
endforeach()
