# The Windows installer, packages/Vaskel2-<version>-windows-setup.exe, made
# by NSIS in the 64-bit Windows build tree from this tree's 64-bit plug-ins
# and the 32-bit ones of the win32 build tree (VASKEL2_WIN32_BUILD_DIR):
#   cmake --build --preset win64 --target windows-installer
# The target brings the win32 tree's plug-ins up to date first. Without
# makensis or without a configured win32 tree there is no such target, and no
# test of it.
set(VASKEL2_WIN32_BUILD_DIR ${PROJECT_SOURCE_DIR}/build/win32 CACHE PATH
  "The win32 build tree whose plug-ins the Windows installer carries")
find_program(MAKENSIS makensis DOC "NSIS's compiler, which makes the Windows installer (Debian's nsis)")
if(NOT MAKENSIS)
  message(STATUS "Windows installer: makensis not found (install nsis); no windows-installer target")
  return()
endif()
set(win32_tree ${VASKEL2_WIN32_BUILD_DIR})
if(NOT EXISTS ${win32_tree}/CMakeCache.txt)
  message(STATUS "Windows installer: no win32 build tree in ${win32_tree} (configure and build the "
                 "win32 preset, then configure this one again); no windows-installer target")
  return()
endif()
load_cache(${win32_tree} READ_WITH_PREFIX win32_ VASKEL2_VST3_BUNDLE VASKEL2_VST3_BINARY)

# What goes into the installer, and from where. The module binary's folder in
# the bundle names its architecture (x86_64-win, x86-win).
function(bundle_binary_folder binary out)
  get_filename_component(folder ${binary} DIRECTORY)
  get_filename_component(folder ${folder} NAME)
  set(${out} ${folder} PARENT_SCOPE)
endfunction()
bundle_binary_folder(${VASKEL2_VST3_BINARY} vst3_folder_64)
bundle_binary_folder(${win32_VASKEL2_VST3_BINARY} vst3_folder_32)
set(nsis_payload
  -DVST2_64=$<TARGET_FILE:Vaskel2> -DCLAP_64=$<TARGET_FILE:Vaskel2_clap>
  -DVST3_BINARY_64=${VASKEL2_VST3_BUNDLE}/${VASKEL2_VST3_BINARY} -DVST3_FOLDER_64=${vst3_folder_64}
  -DMODULEINFO_64=${VASKEL2_VST3_BUNDLE}/Contents/Resources/moduleinfo.json
  -DVST2_32=${win32_tree}/Vaskel2.dll -DCLAP_32=${win32_tree}/Vaskel2.clap
  -DVST3_BINARY_32=${win32_VASKEL2_VST3_BUNDLE}/${win32_VASKEL2_VST3_BINARY}
  -DVST3_FOLDER_32=${vst3_folder_32}
  -DMODULEINFO_32=${win32_VASKEL2_VST3_BUNDLE}/Contents/Resources/moduleinfo.json
  -DPUBLISHER=${CPACK_PACKAGE_VENDOR})
set(nsis_script ${PROJECT_SOURCE_DIR}/packaging/windows/installer.nsi)
# Warnings are errors; only they and errors are printed.
set(makensis ${MAKENSIS} -V2 -WX -INPUTCHARSET UTF8)

set(VASKEL2_INSTALLER ${CMAKE_BINARY_DIR}/packages/Vaskel2-${PROJECT_VERSION}-windows-setup.exe)
add_custom_target(windows-installer
  COMMAND ${CMAKE_COMMAND} --build ${win32_tree} --target Vaskel2 Vaskel2_clap Vaskel2_vst3
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packages
  COMMAND ${makensis} -DVERSION=${PROJECT_VERSION} -DOUTFILE=${VASKEL2_INSTALLER} ${nsis_payload}
    ${nsis_script}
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
file(GENERATE OUTPUT ${installer_work}/nsis-payload.txt CONTENT "$<JOIN:${nsis_payload},\n>\n")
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
    -DWORK=${installer_work} "-DCASES=${group}" -DMAKENSIS=${MAKENSIS}
    -DNSIS_SCRIPT=${nsis_script} -DNSIS_PAYLOAD=${installer_work}/nsis-payload.txt
    -P ${PROJECT_SOURCE_DIR}/cmake/check-installer.cmake)
  set_tests_properties(windows_installer_${name} PROPERTIES FIXTURES_REQUIRED windows_installer
    TIMEOUT 600)
endforeach()
