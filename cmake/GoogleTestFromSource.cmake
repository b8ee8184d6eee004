# GoogleTest for a cross build: the target has no packaged GoogleTest, so it is built
# from the sources Debian's libgtest-dev installs (or PRYN_GOOGLETEST_SOURCE, such as
# a checkout on a Windows machine), with the same compiler as the program.
set(PRYN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")
if(NOT EXISTS ${PRYN_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${PRYN_GOOGLETEST_SOURCE} (Debian: libgtest-dev)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
# GoogleTest's own warnings are not ours to fix.
set(CMAKE_COMPILE_WARNING_AS_ERROR OFF)
add_subdirectory(${PRYN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
set(CMAKE_COMPILE_WARNING_AS_ERROR ON)
