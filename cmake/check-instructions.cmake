# Checks the machine code of built libraries for instructions the signal path
# must not contain. A fused multiply-add rounds once where the arithmetic
# rounds twice, so none may appear anywhere (the kernels are built for
# instruction sets that have them). With NO_ALIGNED_VECTOR_MOVES on (the
# 64-bit Windows build), no VEX or EVEX aligned move may touch memory either:
# GCC cannot realign that stack for 32- and 64-byte spills, and the kernels'
# files are assembled so that every such move is an unaligned one. Nor may a
# masked extract write to memory: some processors (AMD Zen 5) fault on its
# masked-off lanes where they lie past the end of a mapping, so a block's
# last frames written that way can crash at the end of a host's buffer.
#   cmake "-DFILES=lib;..." -DOBJDUMP=tool [-DNO_ALIGNED_VECTOR_MOVES=ON] -P check-instructions.cmake
set(fused "[ \t]v(f|fn)m(add|sub|addsub|subadd)[0-9]*[ps][sd][ \t]")
set(masked_extract_store "[ \t]vextract[fi](32x4|64x2|32x8|64x4)[ \t][^\n]*\\)\\{%k")
set(aligned_move "[ \t]vmov(apd|aps|dqa|dqa32|dqa64)[ \t][^\n]*\\(")
foreach(file IN LISTS FILES)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${file} OUTPUT_VARIABLE code
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR code STREQUAL "")
    message(FATAL_ERROR "${OBJDUMP} could not disassemble ${file}")
  endif()
  string(REGEX MATCH "[^\n]*${fused}[^\n]*" found "${code}")
  if(found)
    message(FATAL_ERROR "${file} holds a fused multiply-add: ${found}")
  endif()
  string(REGEX MATCH "[^\n]*${masked_extract_store}[^\n]*" found "${code}")
  if(found)
    message(FATAL_ERROR "${file} holds a masked extract to memory: ${found}")
  endif()
  if(NO_ALIGNED_VECTOR_MOVES)
    string(REGEX MATCH "[^\n]*${aligned_move}[^\n]*" found "${code}")
    if(found)
      message(FATAL_ERROR "${file} holds an aligned vector move to or from memory: ${found}")
    endif()
  endif()
  message(STATUS "${file}: no fused multiply-add, no masked extract to memory")
endforeach()
