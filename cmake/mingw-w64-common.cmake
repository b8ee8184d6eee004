# What both mingw-w64 toolchain files share; PRYN_MINGW_PREFIX names the target triple.
# On a Windows machine (MSYS2) the same compilers carry no prefix and are found on PATH;
# there CMAKE_C_COMPILER may be given on the command line instead of a toolchain file.
find_program(CMAKE_C_COMPILER NAMES ${PRYN_MINGW_PREFIX}-gcc-posix ${PRYN_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${PRYN_MINGW_PREFIX}-g++-posix ${PRYN_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${PRYN_MINGW_PREFIX}-windres windres REQUIRED)
set(CMAKE_FIND_ROOT_PATH /usr/${PRYN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Only system DLLs at run time: the C and C++ runtimes and winpthread go in statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under Wine on Linux; ctest and test discovery go through this.
if(CMAKE_HOST_UNIX)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
endif()
