# Run by CPack on the Debian package's staged tree before it packs it, doing
# what debhelper does for a package built the Debian way: each ELF file loses
# the sections no program reads (.comment and .note, as dh_strip removes
# them), and the package's Depends comes from the libraries those files link,
# as dpkg-shlibdeps finds them (as dh_shlibdeps does).
find_program(OBJCOPY objcopy REQUIRED)
find_program(SHLIBDEPS dpkg-shlibdeps REQUIRED)

file(GLOB_RECURSE staged LIST_DIRECTORIES false ${CPACK_TEMPORARY_DIRECTORY}/*)
set(elf_files "")
foreach(path IN LISTS staged)
  file(READ ${path} magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    list(APPEND elf_files ${path})
  endif()
endforeach()
if(NOT elf_files)
  message(FATAL_ERROR "no ELF file staged under ${CPACK_TEMPORARY_DIRECTORY}")
endif()

foreach(path IN LISTS elf_files)
  execute_process(COMMAND ${OBJCOPY} --remove-section=.comment --remove-section=.note ${path}
    RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objcopy ${path}: ${error}")
  endif()
endforeach()

# dpkg-shlibdeps wants to run where debian/control is; it reads nothing there.
set(scratch ${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps)
file(REMOVE_RECURSE ${scratch})
file(WRITE ${scratch}/debian/control "")
execute_process(COMMAND ${SHLIBDEPS} -O ${elf_files} WORKING_DIRECTORY ${scratch}
  RESULT_VARIABLE status OUTPUT_VARIABLE found ERROR_VARIABLE error)
file(REMOVE_RECURSE ${scratch})
if(NOT status EQUAL 0 OR NOT found MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps (${status}): ${error}${found}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
