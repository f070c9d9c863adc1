# Helpers of the archive and install checks.

# Runs a command; stops the check with its output if it fails. Leaves the
# output in `output`.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

# The files under dir, relative to it, must be exactly the list wanted.
function(expect_files dir)
  set(want ${ARGN})
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${dir} ${dir}/*)
  list(SORT found)
  list(SORT want)
  if(NOT found STREQUAL want)
    message(FATAL_ERROR "${dir} holds '${found}'; want '${want}'")
  endif()
endfunction()

# Loads a CLAP plug-in from where it was put, with the build's CLAP tests
# (CLAP_TESTS, VERSION, EMULATOR for Windows), beside the VST 2 library there.
function(load_clap clap_file vst_library)
  run("the CLAP tests on ${clap_file}" ${EMULATOR} ${CLAP_TESTS} --plugin=${vst_library}
    --clap=${clap_file} --version=${VERSION})
endfunction()

# Loads a Linux VST 2 library, LV2 bundle and CLAP plug-in from where they
# were put, with the build's loader tests (PLUGIN_TESTS, LV2_TESTS,
# CLAP_TESTS, VECTORS, LV2_URI, VERSION).
function(load_linux_plugins vst_library lv2_folder clap_file)
  run("the VST 2 tests on ${vst_library}" ${PLUGIN_TESTS} --vectors=${VECTORS}
    --plugin=${vst_library})
  run("the LV2 tests on ${lv2_folder}/Vaskel2.lv2" ${CMAKE_COMMAND} -E env
    LV2_PATH=${lv2_folder}:/usr/lib/lv2 ${LV2_TESTS} --plugin=${vst_library} --lv2-uri=${LV2_URI}
    --lv2-bundle=${lv2_folder}/Vaskel2.lv2 --version=${VERSION})
  load_clap(${clap_file} ${vst_library})
endfunction()

set(LV2_BUNDLE_FILES Vaskel2.lv2/Vaskel2.so Vaskel2.lv2/Vaskel2.ttl Vaskel2.lv2/manifest.ttl)

# The VST 3 bundle's files, relative to the folder that holds it, for KIND
# (linux unless given).
function(vst3_bundle_files out)
  if(KIND STREQUAL "win32")
    set(binary Contents/x86-win/Vaskel2.vst3)
  elseif(KIND STREQUAL "win64")
    set(binary Contents/x86_64-win/Vaskel2.vst3)
  else()
    set(binary Contents/x86_64-linux/Vaskel2.so)
  endif()
  set(${out} Vaskel2.vst3/${binary} Vaskel2.vst3/Contents/Resources/moduleinfo.json PARENT_SCOPE)
endfunction()

# Loads a VST 3 bundle from where it was put with the build's VST 3 tests
# (VST3_TESTS, VERSION, and EMULATOR for a Windows build), against the VST 2
# library put beside it.
function(load_vst3_bundle bundle vst_library)
  run("the VST 3 tests on ${bundle}" ${EMULATOR} ${VST3_TESTS} --vst3=${bundle}
    --plugin=${vst_library} --version=${VERSION})
endfunction()
