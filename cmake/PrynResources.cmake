# Embeds a program's resources, as named by resource scripts, into its executable.
#
#   pryn_add_resources(<target> <script>... [EXCLUDE <name>...])
#
# Each script line names one resource: `name type language source` (see
# resources/Pryn.rc). The scripts become one assembler file that pulls every source in
# with `.incbin` (no giant generated arrays; 59 MB assemble in a moment) and defines the
# table `pryn_resources` that platform/winapi/qt/Resources.cpp searches. The assembled
# object is linked straight into <target>; the table's layout is fixed by
# TResourceEntry in Resources.cpp, for 64-bit targets.
#
# EXCLUDE leaves the named resources out, e.g. to build a program without its picture.
# Editing a script re-runs CMake; changing a source file re-assembles the table.
include_guard(GLOBAL)

# Windows programs carry real resources instead: PrynResourcesWin32.cmake.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/PrynResourcesWin32.cmake)
  return()
endif()

# Checks that `value` is a decimal number from 0 to 65535, naming `what` otherwise.
function(_pryn_check_word value what where)
  if(NOT value MATCHES "^[0-9]+$" OR value GREATER 65535)
    message(FATAL_ERROR "${where}: ${what} \"${value}\" is not a number from 0 to 65535")
  endif()
endfunction()

# Escapes a path for a quoted assembler string.
function(_pryn_asm_string value out)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

function(pryn_add_resources target)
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
    message(FATAL_ERROR "pryn_add_resources(${target}): no resource script given")
  endif()
  set(excluded "")
  foreach(name IN LISTS arg_EXCLUDE)
    string(TOUPPER "${name}" name)
    list(APPEND excluded "${name}")
  endforeach()
  set(unused_exclusions ${excluded})

  set(data "")
  set(names "")
  set(entries "")
  set(sources "")
  set(seen "")
  set(count 0)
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
        set(name_id ${name})
      else()
        set(name_id 0)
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
      list(APPEND sources "${source}")
      _pryn_asm_string("${source}" quoted_source)

      set(label ".Lpryn_res${count}")
      string(APPEND data
        "  .balign 16\n"
        "${label}_data:\n"
        "  .incbin ${quoted_source}\n"
        "${label}_end:\n")
      if(name_id EQUAL 0)
        string(APPEND names "${label}_name:\n  .asciz \"${name}\"\n")
        set(name_ref "${label}_name")
      else()
        set(name_ref "0")
      endif()
      string(APPEND entries
        "  /* ${name}, type ${type}, language ${language} */\n"
        "  .quad ${name_ref}\n"
        "  .quad ${label}_data\n"
        "  .quad ${label}_end - ${label}_data\n"
        "  .long ${type}\n"
        "  .short ${name_id}\n"
        "  .short ${language}\n")
      math(EXPR count "${count} + 1")
    endforeach()
  endforeach()
  if(unused_exclusions)
    message(FATAL_ERROR "pryn_add_resources(${target}): EXCLUDE names no resource: ${unused_exclusions}")
  endif()

  # The bytes sit in a read-only section of the executable and are paged in from the
  # file when first read; the table holds addresses, so it lives in relocated read-only
  # data (position-independent executables).
  set(asm_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.s")
  string(JOIN "\n" script_list ${scripts})
  file(GENERATE OUTPUT "${asm_file}" CONTENT
"/* Made by cmake/PrynResources.cmake from the resource scripts below; do not edit.
${script_list}
*/
  .section .rodata.pryn_resource_data,\"a\",@progbits
${data}
  .section .rodata.pryn_resource_names,\"a\",@progbits
${names}
  .section .data.rel.ro.pryn_resources,\"aw\",@progbits
  .balign 8
  .globl pryn_resources
  .hidden pryn_resources
  .type pryn_resources, @object
pryn_resources:
  .quad ${count}
  .quad .Lpryn_entries
.Lpryn_entries:
${entries}
  .size pryn_resources, . - pryn_resources
  .section .note.GNU-stack,\"\",@progbits
")

  set_source_files_properties("${asm_file}" PROPERTIES GENERATED TRUE OBJECT_DEPENDS "${sources}")
  add_library(${target}_resources OBJECT "${asm_file}")
  # The picture is made by the build and must exist before it is assembled in (the
  # target may be defined after this call; dependencies resolve at generation).
  if(DEFINED PRYN_PICTURE AND PRYN_PICTURE IN_LIST sources)
    add_dependencies(${target}_resources pryn_picture)
  endif()
  # Linking an object library adds its object to the executable itself, so the
  # table's definition is always seen by the lookup's weak reference.
  target_link_libraries(${target} PRIVATE ${target}_resources)
endfunction()
