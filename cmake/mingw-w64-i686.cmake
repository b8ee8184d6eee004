# Cross-building for 32-bit x86 Windows with mingw-w64 (Debian: g++-mingw-w64-i686-posix).
#
#   cmake -S . -B build-win32 --toolchain cmake/mingw-w64-i686.cmake
#
# The program's first target was a 32-bit process; this build checks that it still
# compiles and links for one. Our Linux machines cannot run 32-bit Windows code.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(PRYN_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
