# Compiles go through ccache when it is installed (scripts/deps.sh installs it), so a
# build tree made afresh, or a fresh checkout at another path, reuses what an earlier
# build compiled. PRYN_CCACHE=OFF, or no ccache, compiles directly.
#
# Paths under the checkout are hashed relative to it (CCACHE_BASEDIR), so two checkouts
# share their results. What a result holds does not depend on where it was compiled:
# every path into the source and build folders is written relative (-ffile-prefix-map
# in CMakeLists.txt), and ccache hashes the working folder with that mapping applied.
# Assembly is left to the assembler: the resources' .S files pull their bytes in with
# .incbin, which ccache cannot see.
option(PRYN_CCACHE "Compile through ccache when it is installed" ON)
if(PRYN_CCACHE)
  find_program(PRYN_CCACHE_PROGRAM ccache)
  if(PRYN_CCACHE_PROGRAM)
    set(launcher "${CMAKE_COMMAND}" -E env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" "${PRYN_CCACHE_PROGRAM}")
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
  endif()
endif()
