// Counts the heap allocations the loaded plug-in makes while armed: malloc,
// calloc, realloc and the aligned forms (operator new ends in malloc).
//   Linux:     the test program's own malloc family, forwarding to glibc's
//              (or, under a sanitizer, the sanitizer's allocation hook).
//   Windows:   the library's import address table entries for msvcrt's
//              allocation functions are pointed at counting wrappers.
#pragma once

#include <string>

namespace allocation_counter {

// Installs the interception for the library at path, already loaded. Empty
// on success, otherwise what went wrong.
std::string install(const std::string& libraryPath);
void arm();
// Stops counting; answers the allocations seen since arm().
long disarm();

}  // namespace allocation_counter
