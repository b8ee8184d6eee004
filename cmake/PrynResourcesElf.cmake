# The Linux emitter of pryn_add_resources (PrynResources.cmake): one assembler file
# that pulls every source in with `.incbin` (no giant generated arrays; 59 MB assemble
# in a moment) and defines the table `pryn_resources` that
# platform/winapi/qt/Resources.cpp searches. The assembled object is linked straight
# into the target; the table's layout is fixed by TResourceEntry in Resources.cpp, for
# 64-bit targets.
include_guard(GLOBAL)

# Escapes a path for a quoted assembler string.
function(_pryn_asm_string value out)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

# Emits the resources read into the <res>_* lists for <target>.
function(_pryn_emit_resources target res)
  set(data "")
  set(names "")
  set(entries "")
  set(sources ${${res}_sources})
  set(count ${${res}_count})
  set(index 0)
  while(index LESS count)
    _pryn_resource_at(${res} ${index})
    _pryn_asm_string("${source}" quoted_source)
    if(name MATCHES "^[0-9]+$")
      set(name_id ${name})
    else()
      set(name_id 0)
    endif()
    set(label ".Lpryn_res${index}")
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
    math(EXPR index "${index} + 1")
  endwhile()

  # The bytes sit in a read-only section of the executable and are paged in from the
  # file when first read; the table holds addresses, so it lives in relocated read-only
  # data (position-independent executables).
  set(asm_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.s")
  file(GENERATE OUTPUT "${asm_file}" CONTENT
"/* Made by cmake/PrynResourcesElf.cmake from ${target}'s resource scripts; do not edit. */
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
