# Installs a Linux build into a scratch prefix, and its user component into a
# scratch home folder; checks that each file lands where hosts look and loads
# the plug-ins from the installed copies.
#   cmake -DBUILD_DIR=dir -DVERSION=x.y.z -DPLUGIN_TESTS=program -DVECTORS=dir
#         -DLV2_TESTS=program -DLV2_URI=uri -DCLAP_TESTS=program -DVST3_TESTS=program
#         -P check-install.cmake
include(${CMAKE_CURRENT_LIST_DIR}/release-checks.cmake)
vst3_bundle_files(vst3_files)
set(scratch ${BUILD_DIR}/install-check)
file(REMOVE_RECURSE ${scratch})
set(prefix ${scratch}/prefix)
set(home ${scratch}/home)

run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
list(TRANSFORM LV2_BUNDLE_FILES PREPEND lib/lv2/ OUTPUT_VARIABLE want)
list(TRANSFORM vst3_files PREPEND lib/vst3/ OUTPUT_VARIABLE vst3_want)
expect_files(${prefix} ${want} ${vst3_want} lib/vst/Vaskel2.so lib/clap/Vaskel2.clap bin/vsthost
  share/man/man1/vsthost.1)
load_linux_plugins(${prefix}/lib/vst/Vaskel2.so ${prefix}/lib/lv2 ${prefix}/lib/clap/Vaskel2.clap)
load_vst3_bundle(${prefix}/lib/vst3/Vaskel2.vst3 ${prefix}/lib/vst/Vaskel2.so)

run("cmake --install --component user" ${CMAKE_COMMAND} -E env HOME=${home}
  ${CMAKE_COMMAND} --install ${BUILD_DIR} --component user)
list(TRANSFORM LV2_BUNDLE_FILES PREPEND .lv2/ OUTPUT_VARIABLE want)
list(TRANSFORM vst3_files PREPEND .vst3/ OUTPUT_VARIABLE vst3_want)
expect_files(${home} ${want} ${vst3_want} .vst/Vaskel2.so .clap/Vaskel2.clap .local/bin/vsthost
  .local/share/man/man1/vsthost.1)
load_linux_plugins(${home}/.vst/Vaskel2.so ${home}/.lv2 ${home}/.clap/Vaskel2.clap)
load_vst3_bundle(${home}/.vst3/Vaskel2.vst3 ${home}/.vst/Vaskel2.so)
run("the installed vsthost" ${home}/.local/bin/vsthost info ${home}/.vst/Vaskel2.so)

file(REMOVE_RECURSE ${scratch})
message(STATUS "installed under the prefix and the user's home; loaded from both")
