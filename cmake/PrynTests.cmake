# One test program, registered with CTest the same way by both test builds: the Linux
# build, and the Windows one, cross-built and run under Wine (scripts/test-windows).
#
#   pryn_add_test(NAME <name> SOURCES <file>...
#                 [SYSTEMS <linux|windows>...]     the systems it is built for; both when left out
#                 [LIBRARIES <target>...]          besides GoogleTest's main
#                 [RESOURCES <script>... [EXCLUDE <name>...]]   cmake/PrynResources.cmake
#                 [DEFINITIONS <name=value>...] [INCLUDES <folder>...] [DEPENDS <target>...]
#                 [TIMEOUT <seconds>]              300 when left out
#                 [SERIAL]                         runs alone, on both systems
#                 [OPENS_WINDOWS])                 runs alone under Wine
#
# Every *Test.cpp is one test's: pryn_check_tests_registered says which one no call
# names, for any system.
#
# The program is written where its first source is, below the build folder of the
# CMakeLists.txt that adds it: tests/platform/vcl/BitmapTest.cpp becomes
# <build>/tests/platform/vcl/BitmapTest, the path scripts/test names it by.
#
# On Linux each case is a CTest test of its own (gtest_discover_tests). Under Wine each
# program is one CTest test that runs all its cases in one process: starting a Windows
# program under Wine costs a second or more, which per case would be most of the run's
# time (and listing the cases at build time would start each program once more). A
# failing case is named in the program's output. Test programs are console programs:
# their output and exit code reach the shell.
#
# OPENS_WINDOWS: under Wine the windows of all tests share the one display and the
# pointer (scripts/test-windows runs the tree's ctest on one private Xvfb, as all Wine
# programs of a prefix share one wineserver, whose desktop is tied to the display it
# first saw), so such tests run one at a time there. On Linux each test starts its own
# X server or compositor, and they run side by side.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/PrynResources.cmake)

function(pryn_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "SERIAL;OPENS_WINDOWS" "NAME;TIMEOUT"
                        "SOURCES;SYSTEMS;LIBRARIES;RESOURCES;DEFINITIONS;INCLUDES;DEPENDS")
  if(NOT arg_NAME OR NOT arg_SOURCES)
    message(FATAL_ERROR "pryn_add_test needs a NAME and SOURCES")
  endif()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "pryn_add_test(${arg_NAME}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  foreach(source IN LISTS arg_SOURCES)
    get_filename_component(source ${source} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY PRYN_TEST_SOURCES ${source})
  endforeach()
  if(NOT arg_SYSTEMS)
    set(arg_SYSTEMS linux windows)
  endif()
  foreach(system IN LISTS arg_SYSTEMS)
    if(NOT system MATCHES "^(linux|windows)$")
      message(FATAL_ERROR "pryn_add_test(${arg_NAME}): unknown system \"${system}\"")
    endif()
  endforeach()
  if(WIN32)
    set(system windows)
  else()
    set(system linux)
  endif()
  if(NOT system IN_LIST arg_SYSTEMS)
    return()
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()

  add_executable(${arg_NAME} ${arg_SOURCES})
  target_link_libraries(${arg_NAME} PRIVATE ${arg_LIBRARIES} GTest::gtest_main)
  if(arg_INCLUDES)
    target_include_directories(${arg_NAME} PRIVATE ${arg_INCLUDES})
  endif()
  if(arg_DEFINITIONS)
    target_compile_definitions(${arg_NAME} PRIVATE ${arg_DEFINITIONS})
  endif()
  if(arg_RESOURCES)
    pryn_add_resources(${arg_NAME} ${arg_RESOURCES})
  endif()
  if(arg_DEPENDS)
    add_dependencies(${arg_NAME} ${arg_DEPENDS})
  endif()

  # Where the program is written: as its first source's folder is under this one's.
  list(GET arg_SOURCES 0 first)
  get_filename_component(first ${first} ABSOLUTE)
  get_filename_component(folder ${first} DIRECTORY)
  file(RELATIVE_PATH folder ${CMAKE_CURRENT_SOURCE_DIR} ${folder})
  if(folder MATCHES "^\\.\\.")
    set(folder "")
  endif()
  set_target_properties(${arg_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${folder})

  if(system STREQUAL linux)
    set(properties TIMEOUT ${arg_TIMEOUT})
    if(arg_SERIAL)
      list(APPEND properties RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${arg_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  else()
    add_test(NAME ${arg_NAME} COMMAND ${arg_NAME} --gtest_brief=1)
    set_tests_properties(${arg_NAME} PROPERTIES TIMEOUT ${arg_TIMEOUT})
    if(arg_SERIAL OR arg_OPENS_WINDOWS)
      set_tests_properties(${arg_NAME} PROPERTIES RUN_SERIAL TRUE)
    endif()
  endif()
endfunction()

# Stops the configuration if a *Test.cpp below <folder> is in no pryn_add_test of any
# system: a test that nothing builds is worse than none.
#
#   pryn_check_tests_registered(<folder>)
function(pryn_check_tests_registered folder)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${folder}/*Test.cpp)
  get_property(registered GLOBAL PROPERTY PRYN_TEST_SOURCES)
  foreach(test IN LISTS tests)
    if(NOT test IN_LIST registered)
      message(FATAL_ERROR "${test} is a test that no pryn_add_test builds")
    endif()
  endforeach()
endfunction()
