# Makes the release archive of a build with CPack, unpacks it into a scratch
# folder, checks that it holds exactly the files wanted, and loads the
# plug-ins from the unpacked copy with the build's loader tests.
#   cmake -DBUILD_DIR=dir -DKIND=linux|win32|win64 -DCPACK=cpack -DVERSION=x.y.z
#         -DPLUGIN_TESTS=program -DCLAP_TESTS=program -DVST3_TESTS=program -DVECTORS=dir
#         [-DEMULATOR=runner]
#         [-DLV2_TESTS=program -DLV2_URI=uri] -P check-package.cmake
include(${CMAKE_CURRENT_LIST_DIR}/release-checks.cmake)
vst3_bundle_files(vst3_files)
if(KIND STREQUAL "linux")
  set(archive Vaskel2-${VERSION}-linux-x86_64.tar.gz)
  set(top Vaskel2-${VERSION}-linux-x86_64)
  set(vst3_folder ${top}/lib/vst3)
  list(TRANSFORM LV2_BUNDLE_FILES PREPEND ${top}/lib/lv2/ OUTPUT_VARIABLE want)
  list(APPEND want ${top}/INSTALL.txt ${top}/bin/vsthost ${top}/share/man/man1/vsthost.1
    ${top}/lib/vst/Vaskel2.so ${top}/lib/clap/Vaskel2.clap)
else()
  set(archive Vaskel2-${VERSION}-${KIND}.zip)
  set(top Vaskel2-${VERSION}-${KIND})
  set(vst3_folder ${top})
  set(want ${top}/INSTALL.txt ${top}/Vaskel2.dll ${top}/Vaskel2.clap)
endif()
list(TRANSFORM vst3_files PREPEND ${vst3_folder}/)
list(APPEND want ${vst3_files})

file(REMOVE ${BUILD_DIR}/packages/${archive})
if(KIND STREQUAL "linux")
  set(generator TGZ)
else()
  set(generator ZIP)
endif()
run("cpack" ${CPACK} -G ${generator} --config ${BUILD_DIR}/CPackConfig.cmake -B ${BUILD_DIR}/packages)
set(scratch ${BUILD_DIR}/unpacked-archive)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch})
run("unpacking ${archive}" ${CMAKE_COMMAND} -E chdir ${scratch}
  ${CMAKE_COMMAND} -E tar xf ${BUILD_DIR}/packages/${archive})

expect_files(${scratch} ${want})
file(READ ${scratch}/${top}/INSTALL.txt note)
if(NOT note MATCHES "Vaskel2 ${VERSION}")
  message(FATAL_ERROR "the install note does not name version ${VERSION}")
endif()

set(unpacked ${scratch}/${top})
if(KIND STREQUAL "linux")
  load_linux_plugins(${unpacked}/lib/vst/Vaskel2.so ${unpacked}/lib/lv2
    ${unpacked}/lib/clap/Vaskel2.clap)
  load_vst3_bundle(${unpacked}/lib/vst3/Vaskel2.vst3 ${unpacked}/lib/vst/Vaskel2.so)
  run("the unpacked vsthost" ${unpacked}/bin/vsthost info ${unpacked}/lib/vst/Vaskel2.so)
  if(NOT output MATCHES "Vaskel2")
    message(FATAL_ERROR "vsthost info on the unpacked library:\n${output}")
  endif()
else()
  run("the VST 2 tests on the unpacked DLL" ${EMULATOR} ${PLUGIN_TESTS} --vectors=${VECTORS}
    --plugin=${unpacked}/Vaskel2.dll)
  load_clap(${unpacked}/Vaskel2.clap ${unpacked}/Vaskel2.dll)
  load_vst3_bundle(${unpacked}/Vaskel2.vst3 ${unpacked}/Vaskel2.dll)
endif()
file(REMOVE_RECURSE ${scratch})
message(STATUS "${archive}: ${want}; loaded from the unpacked copy")
