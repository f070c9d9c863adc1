# Makes the Debian package of a Linux build with CPack and checks it as a
# user's system would see it: its fields and real dependencies, no maintainer
# scripts, exactly the files wanted in the folders Debian's hosts scan, no
# error and no warning from lintian, and every plug-in loaded from the
# unpacked tree with the build's loader tests.
#   cmake -DBUILD_DIR=dir -DCPACK=cpack -DVERSION=x.y.z -DPLUGIN_TESTS=program
#         -DVECTORS=dir -DLV2_TESTS=program -DLV2_URI=uri -DCLAP_TESTS=program
#         -DVST3_TESTS=program
#         -P check-deb.cmake
include(${CMAKE_CURRENT_LIST_DIR}/release-checks.cmake)
set(package ${BUILD_DIR}/packages/vaskel2_${VERSION}_amd64.deb)
file(REMOVE ${package})
run("cpack" ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${BUILD_DIR}/packages)

foreach(field Package Version Architecture Depends Section Maintainer Description)
  run("dpkg-deb -f ${field}" dpkg-deb -f ${package} ${field})
  string(STRIP "${output}" value)
  set(${field} "${value}")
endforeach()
if(NOT Package STREQUAL "vaskel2" OR NOT Version STREQUAL "${VERSION}"
   OR NOT Architecture STREQUAL "amd64" OR NOT Section STREQUAL "sound")
  message(FATAL_ERROR "fields: Package '${Package}', Version '${Version}', "
                      "Architecture '${Architecture}', Section '${Section}'")
endif()
# vsthost reads and writes sound files and measures with FFTW; the plug-ins
# need the C library only.
foreach(dependency libc6 libsndfile1 libfftw3-double3)
  if(NOT Depends MATCHES "(^|, )${dependency} ")
    message(FATAL_ERROR "Depends '${Depends}' lacks ${dependency}")
  endif()
endforeach()

set(scratch ${BUILD_DIR}/unpacked-deb)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch})
# The plug-ins are opened by path: nothing is there for a maintainer script
# to do when the package comes or goes.
run("dpkg-deb -e" dpkg-deb -e ${package} ${scratch}/control)
expect_files(${scratch}/control control md5sums)
file(REMOVE_RECURSE ${scratch})
run("dpkg-deb -x" dpkg-deb -x ${package} ${scratch})
list(TRANSFORM LV2_BUNDLE_FILES PREPEND usr/lib/lv2/ OUTPUT_VARIABLE want)
list(APPEND want usr/lib/vst/Vaskel2.so usr/lib/clap/Vaskel2.clap usr/bin/vsthost usr/share/doc/vaskel2/copyright
  usr/share/doc/vaskel2/changelog.gz usr/share/man/man1/vsthost.1.gz)
vst3_bundle_files(vst3_files)
list(TRANSFORM vst3_files PREPEND usr/lib/vst3/)
list(APPEND want ${vst3_files})
expect_files(${scratch} ${want})

find_program(LINTIAN lintian)
if(LINTIAN)
  execute_process(COMMAND ${LINTIAN} --tag-display-limit 0 ${package}
    OUTPUT_VARIABLE report ERROR_VARIABLE report)
  if(report MATCHES "(^|\n)[EW]: ")
    message(FATAL_ERROR "lintian reports errors or warnings:\n${report}")
  endif()
  message(STATUS "lintian:\n${report}")
else()
  message(WARNING "lintian is not installed: the package is not linted")
endif()

load_linux_plugins(${scratch}/usr/lib/vst/Vaskel2.so ${scratch}/usr/lib/lv2
  ${scratch}/usr/lib/clap/Vaskel2.clap)
load_vst3_bundle(${scratch}/usr/lib/vst3/Vaskel2.vst3 ${scratch}/usr/lib/vst/Vaskel2.so)
run("the unpacked vsthost" ${scratch}/usr/bin/vsthost info ${scratch}/usr/lib/vst/Vaskel2.so)
file(REMOVE_RECURSE ${scratch})
message(STATUS "${package}: ${want}; loaded from the unpacked tree")
