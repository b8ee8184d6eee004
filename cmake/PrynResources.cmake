# Embeds a program's resources, as named by resource scripts, into its executable.
#
#   pryn_add_resources(<target> <script>... [EXCLUDE <name>...])
#
# Each script line names one resource: `name type language source` (see
# resources/Pryn.rc). The scripts are read here, once for both systems; each system's
# emitter then puts the resources into the executable its own way:
#   PrynResourcesElf.cmake    Linux: the bytes pulled in with `.incbin` and a table
#                             that platform/winapi/qt/Resources.cpp searches
#   PrynResourcesWin32.cmake  Windows: real resources, through the resource compiler
#
# EXCLUDE leaves the named resources out, e.g. to build a program without its picture.
# Editing a script re-runs CMake; changing a source file rebuilds the resources.
include_guard(GLOBAL)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/PrynResourcesWin32.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/PrynResourcesElf.cmake)
endif()

# Checks that `value` is a decimal number from 0 to 65535, naming `what` otherwise.
function(_pryn_check_word value what where)
  if(NOT value MATCHES "^[0-9]+$" OR value GREATER 65535)
    message(FATAL_ERROR "${where}: ${what} \"${value}\" is not a number from 0 to 65535")
  endif()
endfunction()

# Reads the scripts into the lists <out>_names, <out>_types (numbers), <out>_languages
# and <out>_sources (absolute paths), one item per resource that is not excluded, in
# the scripts' order; <out>_count counts them.
#
#   _pryn_read_resource_scripts(<out> <script>... [EXCLUDE <name>...])
function(_pryn_read_resource_scripts out)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCLUDE")
  set(scripts ${arg_UNPARSED_ARGUMENTS})
  # Numeric ids of the resource types a script may name. Set here, not beside the
  # function, because variables do not reach other directories but functions do.
  set(_PRYN_RT_ICON 3)
  set(_PRYN_RT_RCDATA 10)
  set(_PRYN_RT_GROUP_ICON 14)
  set(_PRYN_RT_VERSION 16)
  set(_PRYN_RT_MANIFEST 24)
  if(NOT scripts)
    message(FATAL_ERROR "pryn_add_resources: no resource script given")
  endif()
  set(excluded "")
  foreach(name IN LISTS arg_EXCLUDE)
    string(TOUPPER "${name}" name)
    list(APPEND excluded "${name}")
  endforeach()
  set(unused_exclusions ${excluded})

  set(names "")
  set(types "")
  set(languages "")
  set(sources "")
  set(seen "")
  foreach(script IN LISTS scripts)
    get_filename_component(script "${script}" ABSOLUTE)
    get_filename_component(script_dir "${script}" DIRECTORY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${script}")
    file(STRINGS "${script}" lines)
    set(line_number 0)
    foreach(line IN LISTS lines)
      math(EXPR line_number "${line_number} + 1")
      set(where "${script}:${line_number}")
      string(STRIP "${line}" line)
      if(line STREQUAL "" OR line MATCHES "^#")
        continue()
      endif()
      separate_arguments(fields UNIX_COMMAND "${line}")
      list(LENGTH fields field_count)
      if(NOT field_count EQUAL 4)
        message(FATAL_ERROR "${where}: expected `name type language source`, found \"${line}\"")
      endif()
      list(GET fields 0 name)
      list(GET fields 1 type)
      list(GET fields 2 language)
      list(GET fields 3 source)

      # Names compare without case, as the window system's resource names do.
      string(TOUPPER "${name}" name)
      if(NOT name MATCHES "^[A-Z0-9_]+$")
        message(FATAL_ERROR "${where}: resource name \"${name}\" must be letters, digits and underscores")
      endif()
      if(DEFINED _PRYN_${type})
        set(type ${_PRYN_${type}})
      endif()
      _pryn_check_word("${type}" "resource type" "${where}")
      _pryn_check_word("${language}" "language" "${where}")
      if(name MATCHES "^[0-9]+$")
        _pryn_check_word("${name}" "numeric resource name" "${where}")
      endif()
      if("${type}/${name}/${language}" IN_LIST seen)
        message(FATAL_ERROR "${where}: resource ${name} of type ${type}, language ${language}, is named twice")
      endif()
      list(APPEND seen "${type}/${name}/${language}")
      if(name IN_LIST excluded)
        list(REMOVE_ITEM unused_exclusions "${name}")
        continue()
      endif()

      string(CONFIGURE "${source}" source)
      if(source STREQUAL "")
        message(FATAL_ERROR "${where}: the source path is empty (an unset variable? "
                            "resources/ must be added before the targets that embed it)")
      endif()
      get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${script_dir}")
      list(APPEND names "${name}")
      list(APPEND types "${type}")
      list(APPEND languages "${language}")
      list(APPEND sources "${source}")
    endforeach()
  endforeach()
  if(unused_exclusions)
    message(FATAL_ERROR "pryn_add_resources: EXCLUDE names no resource: ${unused_exclusions}")
  endif()
  list(LENGTH names count)
  set(${out}_names "${names}" PARENT_SCOPE)
  set(${out}_types "${types}" PARENT_SCOPE)
  set(${out}_languages "${languages}" PARENT_SCOPE)
  set(${out}_sources "${sources}" PARENT_SCOPE)
  set(${out}_count ${count} PARENT_SCOPE)
endfunction()

# Sets name, type, language and source in the caller to those of resource <index>
# of the <res>_* lists.
macro(_pryn_resource_at res index)
  list(GET ${res}_names ${index} name)
  list(GET ${res}_types ${index} type)
  list(GET ${res}_languages ${index} language)
  list(GET ${res}_sources ${index} source)
endmacro()

function(pryn_add_resources target)
  _pryn_read_resource_scripts(resources ${ARGN})
  _pryn_emit_resources(${target} resources)
endfunction()
