# Generates the client code of Wayland protocols with wayland-scanner and compiles it
# into a target, for the platform library (the fractional surface) and the test support
# (the compositors' input and output protocols).
#
#   pryn_add_wayland_protocols(<target> PACKAGE <Debian package> PROTOCOLS <xml>...)
#
# Each protocol's header, <name>-client-protocol.h, is written to the protocols/ folder
# of the current build folder, which becomes one of the target's private include
# folders; its code, <name>-protocol.c, is one of the target's sources. A protocol file
# that is missing stops the configuration, naming the package that holds it.
include_guard(GLOBAL)

function(pryn_add_wayland_protocols target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PACKAGE" "PROTOCOLS")
  find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/protocols)
  foreach(xml IN LISTS arg_PROTOCOLS)
    if(NOT EXISTS ${xml})
      message(FATAL_ERROR "${xml} is missing: install ${arg_PACKAGE} (scripts/deps.sh)")
    endif()
    get_filename_component(name ${xml} NAME_WE)
    add_custom_command(
      OUTPUT ${dir}/${name}-client-protocol.h ${dir}/${name}-protocol.c
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${dir}/${name}-client-protocol.h
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${dir}/${name}-protocol.c
      DEPENDS ${xml})
    target_sources(${target} PRIVATE ${dir}/${name}-protocol.c)
  endforeach()
  target_include_directories(${target} PRIVATE ${dir})
endfunction()
