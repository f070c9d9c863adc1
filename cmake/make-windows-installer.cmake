# Makes the Windows installer with NSIS from the 64-bit plug-ins of the win64
# tree and the 32-bit ones of the win32 tree, which it brings up to date
# first. CONFIG is the win64 tree's generated list of where everything is
# (see windows-installer.cmake).
#   cmake -DCONFIG=file -DVERSION=x.y.z -DOUTFILE=setup.exe -P make-windows-installer.cmake
include(${CONFIG})
if(NOT EXISTS ${WIN32_TREE}/CMakeCache.txt)
  message(FATAL_ERROR "no win32 build tree in ${WIN32_TREE}: configure and build the win32 preset "
                      "first, or name its tree in VASKEL2_WIN32_BUILD_DIR")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WIN32_TREE} --target Vaskel2 Vaskel2_clap
  Vaskel2_vst3 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building the 32-bit plug-ins in ${WIN32_TREE} failed")
endif()
load_cache(${WIN32_TREE} READ_WITH_PREFIX win32_ VASKEL2_VST3_BUNDLE VASKEL2_VST3_BINARY)

# The bundle's module binary lies in a folder named for its architecture
# (x86_64-win, x86-win).
function(bundle_payload bits bundle binary)
  get_filename_component(folder ${binary} DIRECTORY)
  get_filename_component(folder ${folder} NAME)
  set(payload_${bits} -DVST3_BINARY_${bits}=${bundle}/${binary} -DVST3_FOLDER_${bits}=${folder}
    -DMODULEINFO_${bits}=${bundle}/Contents/Resources/moduleinfo.json PARENT_SCOPE)
endfunction()
bundle_payload(64 ${VST3_BUNDLE_64} ${VST3_BINARY_64})
bundle_payload(32 ${win32_VASKEL2_VST3_BUNDLE} ${win32_VASKEL2_VST3_BINARY})

get_filename_component(packages ${OUTFILE} DIRECTORY)
file(MAKE_DIRECTORY ${packages})
# Warnings are errors; only they and errors are printed.
execute_process(COMMAND ${MAKENSIS} -V2 -WX -INPUTCHARSET UTF8 -DVERSION=${VERSION}
  -DPUBLISHER=${PUBLISHER} -DOUTFILE=${OUTFILE} -DVST2_64=${VST2_64} -DCLAP_64=${CLAP_64}
  ${payload_64} -DVST2_32=${WIN32_TREE}/Vaskel2.dll -DCLAP_32=${WIN32_TREE}/Vaskel2.clap
  ${payload_32} ${SCRIPT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "makensis failed on ${SCRIPT}")
endif()
