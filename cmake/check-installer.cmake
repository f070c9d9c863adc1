# Runs the Windows installer under wine, each case in a fresh prefix, and
# checks what it leaves: every file in its place with the build's content and
# the type of its column, nothing else on the drive, the one uninstall entry
# in the native registry view with all its values, each installed plug-in
# loaded from its installed place by the test hosts of its architecture, and
# after the quiet uninstall nothing of Vaskel2 anywhere, other plug-ins'
# files untouched.
#   cmake -DINSTALLER=setup.exe -DVERSION=x.y.z -DWIN64_TREE=dir -DWIN32_TREE=dir
#         -DVECTORS=dir -DWORK=dir -DCASES=case;...
#         -DMAKE_INSTALLER=make-windows-installer.cmake -DINSTALLER_CONFIG=file
#         -P check-installer.cmake
# The cases (see the end): defaults, registry_folders, clap_64, option_folders
# and reinstall on 64-bit Windows, win32 on 32-bit Windows. MAKE_INSTALLER
# and INSTALLER_CONFIG make an installer of another version, as the build
# makes the installer.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/release-checks.cmake)
set(uninstall_key "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vaskel2")

# --- The prefix -------------------------------------------------------------

# A fresh prefix of the given architecture for the case that runs: every wine
# started from here on runs in it; `drive` is its C: drive, `native_view` the
# reg option of its own registry view.
macro(fresh_prefix arch)
  set(prefix ${WORK}/${case})
  file(REMOVE_RECURSE ${prefix})
  set(ENV{WINEPREFIX} ${prefix})
  set(ENV{WINEARCH} ${arch})
  wine_run(0 wineboot --init)
  settle()
  set(drive ${prefix}/drive_c)
  if("${arch}" STREQUAL "win64")
    set(native_view /reg:64)
  else()
    set(native_view "")
  endif()
endmacro()

# Waits until every program of the prefix has ended and wine has written the
# registry to its files.
function(settle)
  run("wineserver -w" wineserver -w)
endfunction()

# A place on the drive (relative to it, with slashes) as Windows names it.
function(windows_path place out)
  string(REPLACE "/" "\\" path "C:/${place}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# Every file and folder on the drive, relative to it.
function(snapshot out)
  file(GLOB_RECURSE paths LIST_DIRECTORIES true RELATIVE ${drive} ${drive}/*)
  list(SORT paths)
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

# --- Running the installer --------------------------------------------------

# Runs a Windows program in the case's prefix; its exit code must be the one
# wanted (or anything, for ANY). Leaves its output in `wine_output` and its
# exit code in `wine_status`. The output goes through a file: wine's own
# services, which the first program of a session starts, inherit a pipe and
# hold it open until the prefix shuts down.
function(wine_run want_status)
  set(log ${WORK}/${case}-output.txt)
  execute_process(COMMAND wine ${ARGN} RESULT_VARIABLE status OUTPUT_FILE ${log} ERROR_FILE ${log})
  file(READ ${log} output)
  if(NOT want_status STREQUAL "ANY" AND NOT status STREQUAL want_status)
    message(FATAL_ERROR "wine ${ARGN}: exit code ${status}, want ${want_status}\n${output}")
  endif()
  set(wine_status ${status} PARENT_SCOPE)
  set(wine_output "${output}" PARENT_SCOPE)
endfunction()

# Runs a batch file of one line as cmd runs it: the command line exactly as a
# user types it, quotes and all. Its exit code must be the one wanted.
function(run_typed line want_status)
  set(batch ${WORK}/${case}-typed.bat)
  file(WRITE ${batch} "@${line}\r\n")
  string(REPLACE "/" "\\" windows_batch "Z:${batch}")
  wine_run(${want_status} cmd /c ${windows_batch})
endfunction()

# Sets `${out}_<name>` to each value of a registry key in the view given
# (REG_DWORD values as their 0x number), and `${out}` to whether it exists.
function(read_key key view out)
  wine_run(ANY reg query ${key} ${view})
  set(text "${wine_output}")
  if(NOT wine_status EQUAL 0)
    set(${out} OFF PARENT_SCOPE)
    return()
  endif()
  set(${out} ON PARENT_SCOPE)
  string(REPLACE "\r" "" text "${text}")
  string(REGEX MATCHALL "\n    [^\n]+" rows "${text}")
  foreach(row IN LISTS rows)
    if(row MATCHES "^\n    ([^ ]+)    REG_[A-Z_]+    (.*)$")
      set(${out}_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# The registry keys, in every hive, whose name or values mention Vaskel2.
function(registry_mentions out)
  settle()
  set(found "")
  foreach(hive system user userdef)
    file(STRINGS ${prefix}/${hive}.reg lines REGEX "^\\[|[Vv][Aa][Ss][Kk][Ee][Ll]2")
    foreach(line IN LISTS lines)
      if(line MATCHES "^\\[([^]]*)\\]")
        set(key "${hive}: ${CMAKE_MATCH_1}")
      endif()
      string(TOLOWER "${line}" line)
      if(line MATCHES "vaskel2")
        list(APPEND found "${key}")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# --- What lands where -------------------------------------------------------

# "PE32 i386", "PE32+ x86-64", or what else a file is, from its PE header:
# the machine field and the optional header's magic.
function(pe_kind file out)
  file(READ ${file} head LIMIT 4096 HEX)
  set(kind "no PE file")
  if(head MATCHES "^4d5a")
    string(SUBSTRING "${head}" 120 8 raw) # e_lfanew at 0x3c, little-endian
    string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" raw "${raw}")
    math(EXPR at "0x${raw} * 2")
    string(LENGTH "${head}" length)
    math(EXPR end "${at} + 52")
    if(end LESS_EQUAL length)
      string(SUBSTRING "${head}" ${at} 8 signature)
      math(EXPR machine_at "${at} + 8")
      math(EXPR magic_at "${at} + 48")
      string(SUBSTRING "${head}" ${machine_at} 4 machine)
      string(SUBSTRING "${head}" ${magic_at} 4 magic)
      if(signature STREQUAL "50450000" AND machine STREQUAL "4c01" AND magic STREQUAL "0b01")
        set(kind "PE32 i386")
      elseif(signature STREQUAL "50450000" AND machine STREQUAL "6486" AND magic STREQUAL "0b02")
        set(kind "PE32+ x86-64")
      else()
        set(kind "PE file of machine ${machine}, magic ${magic}")
      endif()
    endif()
  endif()
  set(${out} "${kind}" PARENT_SCOPE)
endfunction()

# The places of one column of the installer's table, as entries
# "format|place|source|kind": the place relative to the drive, the build's
# file, its PE kind ("" for moduleinfo.json). column is 64 or 32.
function(column_places out column program_files vst2_folder)
  if(column STREQUAL "64")
    set(tree ${WIN64_TREE})
    set(KIND win64)
    set(pe "PE32+ x86-64")
  else()
    set(tree ${WIN32_TREE})
    set(KIND win32)
    set(pe "PE32 i386")
  endif()
  vst3_bundle_files(bundle) # the binary, then moduleinfo.json
  list(GET bundle 0 binary)
  list(GET bundle 1 moduleinfo)
  set(vst3 "${program_files}/Common Files/VST3")
  set(${out}
    "vst3|${vst3}/${binary}|${tree}/vst3/${binary}|${pe}"
    "vst3|${vst3}/${moduleinfo}|${tree}/vst3/${moduleinfo}|"
    "clap|${program_files}/Common Files/CLAP/Vaskel2.clap|${tree}/Vaskel2.clap|${pe}"
    "vst2|${vst2_folder}/Vaskel2.dll|${tree}/Vaskel2.dll|${pe}"
    PARENT_SCOPE)
endfunction()

# The entries of the formats given.
function(only_formats out formats)
  set(kept "")
  foreach(entry IN LISTS ${out})
    string(REGEX MATCH "^[^|]+" format "${entry}")
    if(format IN_LIST formats)
      list(APPEND kept "${entry}")
    endif()
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

set(install_folder "Program Files/Vaskel2")

# The drive must hold what it held before and the entries' files, the
# uninstaller and its record, with the folders they need, and nothing else;
# each file with the build's content and of its column's type; and the one
# uninstall entry, in the native view, of the version given.
function(expect_installation before entries version)
  snapshot(after)
  set(want "${install_folder}/uninstall.exe" "${install_folder}/installed-files.txt")
  set(plugin_bytes 0)
  set(plugin_files 0)
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 1 place)
    list(GET fields 2 source)
    list(GET fields 3 kind)
    list(APPEND want "${place}")
    file(SHA256 "${drive}/${place}" installed)
    file(SHA256 "${source}" built)
    if(NOT installed STREQUAL built)
      message(FATAL_ERROR "${place} is not ${source}")
    endif()
    if(kind)
      pe_kind("${drive}/${place}" found)
      if(NOT found STREQUAL kind)
        message(FATAL_ERROR "${place} is ${found}, want ${kind}")
      endif()
    endif()
    file(SIZE "${source}" size)
    math(EXPR plugin_bytes "${plugin_bytes} + ${size}")
    math(EXPR plugin_files "${plugin_files} + 1")
  endforeach()
  pe_kind("${drive}/${install_folder}/uninstall.exe" found)
  if(NOT found STREQUAL "PE32 i386")
    message(FATAL_ERROR "the uninstaller is ${found}, want PE32 i386")
  endif()

  set(folders "")
  foreach(place IN LISTS want)
    get_filename_component(folder "${place}" DIRECTORY)
    while(folder)
      list(APPEND folders "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endforeach()
  list(APPEND want ${folders})
  list(REMOVE_DUPLICATES want)
  list(REMOVE_ITEM want ${before})
  set(added "${after}")
  list(REMOVE_ITEM added ${before})
  set(removed "${before}")
  list(REMOVE_ITEM removed ${after})
  list(SORT want)
  list(SORT added)
  if(NOT added STREQUAL want OR removed)
    message(FATAL_ERROR "the installation added '${added}' and removed '${removed}'; "
                        "want added '${want}', nothing removed")
  endif()

  # NSIS counts each file's size in whole KiB.
  math(EXPR least "${plugin_bytes} / 1024")
  math(EXPR most "${least} + ${plugin_files} + 1")
  expect_uninstall_entry(${version} ${least} ${most})
  message(STATUS "installed: ${added}")
endfunction()

# The uninstall entry: in the native view with every value, and the only
# key of the registry that mentions Vaskel2 (so none in the other view).
function(expect_uninstall_entry version least_size most_size)
  read_key(${uninstall_key} "${native_view}" entry)
  if(NOT entry)
    message(FATAL_ERROR "no ${uninstall_key} in the native view")
  endif()
  if(NOT entry_DisplayName MATCHES "Vaskel2")
    message(FATAL_ERROR "${uninstall_key} DisplayName is '${entry_DisplayName}'")
  endif()
  windows_path("${install_folder}" location)
  set(uninstaller "\"${location}\\uninstall.exe\"")
  foreach(check
      "DisplayVersion|${version}" "Publisher|quorvane" "UninstallString|${uninstaller}"
      "QuietUninstallString|${uninstaller} /S" "InstallLocation|${location}" "NoModify|0x1"
      "NoRepair|0x1")
    string(REPLACE "|" ";" check "${check}")
    list(GET check 0 name)
    list(GET check 1 want)
    if(NOT entry_${name} STREQUAL want)
      message(FATAL_ERROR "${uninstall_key} ${name} is '${entry_${name}}', want '${want}'")
    endif()
  endforeach()
  math(EXPR size "${entry_EstimatedSize}")
  if(size LESS least_size OR size GREATER most_size)
    message(FATAL_ERROR "EstimatedSize ${size} KiB, want ${least_size} to ${most_size}")
  endif()
  registry_mentions(keys)
  if(NOT keys STREQUAL "system: Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Vaskel2")
    message(FATAL_ERROR "registry keys mentioning Vaskel2: '${keys}'; want the uninstall entry only")
  endif()
endfunction()

# Nothing the installer refused may have changed anything.
function(expect_unchanged before)
  snapshot(after)
  if(NOT after STREQUAL before)
    set(added "${after}")
    list(REMOVE_ITEM added ${before})
    message(FATAL_ERROR "a refused installation changed the drive: '${added}'")
  endif()
  registry_mentions(keys)
  if(keys)
    message(FATAL_ERROR "a refused installation wrote to the registry: '${keys}'")
  endif()
endfunction()

# --- Loading the installed plug-ins -----------------------------------------

# Loads a column's installed VST 2, CLAP and VST 3 plug-ins (Windows paths)
# with the test hosts of its architecture; the CLAP and VST 3 plug-ins are
# checked against the installed VST 2 library.
function(load_column column vst2 clap vst3)
  if(column STREQUAL "64")
    set(tests ${WIN64_TREE}/tests)
  else()
    set(tests ${WIN32_TREE}/tests)
  endif()
  wine_run(0 ${tests}/plugin_tests.exe --vectors=${VECTORS} --plugin=${vst2})
  wine_run(0 ${tests}/clap_tests.exe --plugin=${vst2} --clap=${clap} --version=${VERSION})
  wine_run(0 ${tests}/vst3_tests.exe --plugin=${vst2} --vst3=${vst3} --version=${VERSION})
  message(STATUS "loaded from their installed places: ${vst2}, ${clap}, ${vst3}")
endfunction()

# --- Uninstalling -----------------------------------------------------------

# Runs the entry's QuietUninstallString, as a tool that removes programs does,
# and waits for it: the uninstaller hands over to a copy of itself in TEMP.
function(quiet_uninstall)
  read_key(${uninstall_key} "${native_view}" entry)
  if(NOT entry_QuietUninstallString MATCHES "^\"([^\"]+)\" (.+)$")
    message(FATAL_ERROR "QuietUninstallString '${entry_QuietUninstallString}'")
  endif()
  wine_run(0 "${CMAKE_MATCH_1}" ${CMAKE_MATCH_2})
  settle()
endfunction()

# After the uninstall nothing of Vaskel2 is left: the drive is as it was
# (with the files given, which must still hold what they held), and no key
# of the registry mentions it. The uninstaller's copy in TEMP goes at the
# next restart, which follows.
function(expect_removed before)
  set(kept ${ARGN})
  registry_mentions(keys)
  if(keys)
    message(FATAL_ERROR "the uninstall left registry keys: '${keys}'")
  endif()
  set(want ${before} ${kept})
  list(REMOVE_DUPLICATES want)
  list(SORT want)
  foreach(restarted OFF ON)
    snapshot(after)
    if(NOT restarted)
      list(FILTER after EXCLUDE REGEX "^users/[^/]+/(AppData/Local/)?Temp/~nsu[0-9A-Z]*\\.tmp(/Un\\.exe)?$")
    endif()
    if(NOT after STREQUAL want)
      set(left "${after}")
      list(REMOVE_ITEM left ${want})
      set(gone "${want}")
      list(REMOVE_ITEM gone ${after})
      message(FATAL_ERROR "after the uninstall (restarted: ${restarted}) the drive gained '${left}' "
                          "and lost '${gone}'")
    endif()
    if(NOT restarted)
      wine_run(0 wineboot --restart)
      settle()
    endif()
  endforeach()
  foreach(place IN LISTS kept)
    if(NOT IS_DIRECTORY "${drive}/${place}")
      file(READ "${drive}/${place}" content)
      if(NOT content STREQUAL "another plug-in: ${place}")
        message(FATAL_ERROR "the uninstall changed ${place}")
      endif()
    endif()
  endforeach()
endfunction()

# Puts files of other plug-ins into each shared folder; leaves in `foreign`
# their places and those of their folders.
function(add_foreign_files)
  set(places "")
  foreach(program_files ${ARGN})
    list(APPEND places "${program_files}/Common Files/VST3/Other.vst3/Contents/Resources/moduleinfo.json"
      "${program_files}/Common Files/CLAP/Other.clap" "${program_files}/VSTPlugins/Other.dll")
  endforeach()
  set(all "")
  foreach(place IN LISTS places)
    file(WRITE "${drive}/${place}" "another plug-in: ${place}")
    list(APPEND all "${place}")
    get_filename_component(folder "${place}" DIRECTORY)
    while(folder)
      list(APPEND all "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES all)
  set(foreign "${all}" PARENT_SCOPE)
endfunction()

# --- The cases --------------------------------------------------------------

set(pf64 "Program Files")
set(pf32 "Program Files (x86)")

function(set_vst_plugins_paths path64 path32)
  windows_path("${path64}" value64)
  windows_path("${path32}" value32)
  wine_run(0 reg add "HKLM\\SOFTWARE\\VST" /v VSTPluginsPath /d "${value64}" /reg:64 /f)
  wine_run(0 reg add "HKLM\\SOFTWARE\\VST" /v VSTPluginsPath /d "${value32}" /reg:32 /f)
endfunction()

# Every default: the whole table, each plug-in loaded where it went.
function(case_defaults)
  fresh_prefix(win64)
  snapshot(before)
  wine_run(0 ${INSTALLER} /S)
  column_places(places64 64 "${pf64}" "${pf64}/VSTPlugins")
  column_places(places32 32 "${pf32}" "${pf32}/VSTPlugins")
  expect_installation("${before}" "${places64};${places32}" ${VERSION})
  foreach(column 64 32)
    windows_path("${pf${column}}/VSTPlugins/Vaskel2.dll" vst2)
    windows_path("${pf${column}}/Common Files/CLAP/Vaskel2.clap" clap)
    windows_path("${pf${column}}/Common Files/VST3/Vaskel2.vst3" vst3)
    load_column(${column} "${vst2}" "${clap}" "${vst3}")
  endforeach()
endfunction()

# VSTPluginsPath in both registry views names the VST 2 folders.
function(case_registry_folders)
  fresh_prefix(win64)
  set_vst_plugins_paths("Hosts/VST 64-bit" "Hosts/VST 32-bit")
  snapshot(before)
  wine_run(0 ${INSTALLER} /S)
  column_places(places64 64 "${pf64}" "Hosts/VST 64-bit")
  column_places(places32 32 "${pf32}" "Hosts/VST 32-bit")
  expect_installation("${before}" "${places64};${places32}" ${VERSION})
  quiet_uninstall()
  expect_removed("${before}")
endfunction()

# One format of one column.
function(case_clap_64)
  fresh_prefix(win64)
  snapshot(before)
  wine_run(0 ${INSTALLER} /S /FORMATS=clap /ARCH=64)
  column_places(places 64 "${pf64}" "${pf64}/VSTPlugins")
  only_formats(places clap)
  expect_installation("${before}" "${places}" ${VERSION})
endfunction()

# Command lines it refuses change nothing; the VST 2 folder options, typed
# with quotes around the value or around the whole option, in any case and
# order, win over VSTPluginsPath; a failed installation is cleaned up by the
# next one.
function(case_option_folders)
  fresh_prefix(win64)
  set_vst_plugins_paths("Hosts/VST 64-bit" "Hosts/VST 32-bit")
  snapshot(before)
  foreach(refused
      "/FORMATS=vst4" "/FORMATS=" "/FORMATS=vst2,,clap" "/ARCH=128" "/FORMAT=clap"
      "/VST2DIR64=relative\\folder" "/VST2DIR32=C:\\bad|name" "/VST2DIR64=C:\\x*"
      "/VST2DIR64=C:\\Same;/VST2DIR32=c:\\same\\")
    wine_run(2 ${INSTALLER} /S ${refused})
  endforeach()
  expect_unchanged("${before}")

  # A drive that does not exist: the 64-bit VST 3 and CLAP plug-ins get in
  # before the VST 2 folder fails.
  wine_run(3 ${INSTALLER} /S /VST2DIR64=Q:\\VST2)

  windows_path("My Plug-ins/VST2 (64-bit)" folder64)
  windows_path("My Plug-ins/VST2 (32-bit)" folder32)
  string(REPLACE "/" "\\" installer "${INSTALLER}")
  run_typed("Z:${installer} /S /vst2dir32=\"${folder32}\" /Formats=VST2 \"/VST2DIR64=${folder64}\\\"" 0)
  column_places(places64 64 "${pf64}" "My Plug-ins/VST2 (64-bit)")
  column_places(places32 32 "${pf32}" "My Plug-ins/VST2 (32-bit)")
  set(places "${places64};${places32}")
  only_formats(places vst2)
  expect_installation("${before}" "${places}" ${VERSION})
  quiet_uninstall()
  expect_removed("${before}")
endfunction()

# Installing over another version and again over the same leaves one set of
# files and one entry; the quiet uninstall then leaves nothing of Vaskel2,
# and other plug-ins' files in the shared folders stay.
function(case_reinstall)
  fresh_prefix(win64)
  set(previous ${WORK}/Vaskel2-0.9.0-windows-setup.exe)
  run("making a 0.9.0 installer" ${CMAKE_COMMAND} -DCONFIG=${INSTALLER_CONFIG} -DVERSION=0.9.0
    -DOUTFILE=${previous} -P ${MAKE_INSTALLER})
  snapshot(before)
  wine_run(0 ${previous} /S "/VST2DIR64=C:\\Old plug-ins\\64" "/VST2DIR32=C:\\Old plug-ins\\32")
  column_places(places64 64 "${pf64}" "${pf64}/VSTPlugins")
  column_places(places32 32 "${pf32}" "${pf32}/VSTPlugins")
  foreach(round 1 2)
    wine_run(0 ${INSTALLER} /S)
    expect_installation("${before}" "${places64};${places32}" ${VERSION})
  endforeach()
  file(REMOVE ${previous})
  add_foreign_files("${pf64}" "${pf32}")
  quiet_uninstall()
  expect_removed("${before}" ${foreign})
endfunction()

# 32-bit Windows: /ARCH=64 installs nothing; the default is the 32-bit column
# under Program Files, and no PE32+ file is anywhere.
function(case_win32)
  fresh_prefix(win32)
  snapshot(before)
  wine_run(2 ${INSTALLER} /S /ARCH=64)
  expect_unchanged("${before}")
  wine_run(0 ${INSTALLER} /S)
  column_places(places 32 "${pf64}" "${pf64}/VSTPlugins")
  expect_installation("${before}" "${places}" ${VERSION})
  snapshot(everything)
  foreach(place IN LISTS everything)
    if(NOT IS_DIRECTORY "${drive}/${place}" AND NOT IS_SYMLINK "${drive}/${place}")
      pe_kind("${drive}/${place}" kind)
      if(kind STREQUAL "PE32+ x86-64")
        message(FATAL_ERROR "a PE32+ file on 32-bit Windows: ${place}")
      endif()
    endif()
  endforeach()
  windows_path("${pf64}/VSTPlugins/Vaskel2.dll" vst2)
  windows_path("${pf64}/Common Files/CLAP/Vaskel2.clap" clap)
  windows_path("${pf64}/Common Files/VST3/Vaskel2.vst3" vst3)
  load_column(32 "${vst2}" "${clap}" "${vst3}")
  quiet_uninstall()
  expect_removed("${before}")
endfunction()

file(MAKE_DIRECTORY ${WORK})
set(ENV{WINEDEBUG} -all)
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
foreach(case IN LISTS CASES)
  string(TIMESTAMP start %s)
  cmake_language(CALL case_${case})
  settle()
  file(REMOVE_RECURSE ${WORK}/${case})
  file(REMOVE ${WORK}/${case}-output.txt ${WORK}/${case}-typed.bat)
  string(TIMESTAMP end %s)
  math(EXPR seconds "${end} - ${start}")
  message(STATUS "case ${case}: passed in ${seconds} s")
endforeach()
