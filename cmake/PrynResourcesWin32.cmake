# The Windows emitter of pryn_add_resources (PrynResources.cmake): the resources
# become one resource-compiler script that windres turns into an object file: RT_RCDATA
# entries as RCDATA, the icon (an icon file, cmake/PrynIcons.cmake's) as ICON, the
# version text (key=value lines) as VERSIONINFO, and the manifest as RT_MANIFEST. Each
# entry keeps its language.
include_guard(GLOBAL)

# Emits the resources read into the <res>_* lists for <target>.
function(_pryn_emit_resources target res)
  set(rc "// Made by cmake/PrynResourcesWin32.cmake from the resource scripts; do not edit.\n")
  set(sources ${${res}_sources})
  set(count ${${res}_count})
  set(index 0)
  while(index LESS count)
    _pryn_resource_at(${res} ${index})
    # LANGUAGE takes the primary and the sub-language: 1042 is Korean (0x12, 0x01).
    math(EXPR primary "${language} % 1024")
    math(EXPR sub "${language} / 1024")
    string(APPEND rc "\nLANGUAGE ${primary}, ${sub}\n")
    if(type EQUAL 14)
      if(NOT source MATCHES "\\.ico$")
        message(FATAL_ERROR "${name}: a Windows icon resource is an icon file (.ico), not ${source}")
      endif()
      string(APPEND rc "${name} ICON \"${source}\"\n")
    elseif(type EQUAL 16)
      file(STRINGS "${source}" version_lines)
      set(values "")
      set(numbers "")
      foreach(version_line IN LISTS version_lines)
        if(version_line MATCHES "^([A-Za-z]+)=(.*)$")
          string(APPEND values "      VALUE \"${CMAKE_MATCH_1}\", \"${CMAKE_MATCH_2}\"\n")
          if(CMAKE_MATCH_1 STREQUAL "FileVersion")
            string(REPLACE "." "," numbers "${CMAKE_MATCH_2}")
          endif()
        endif()
      endforeach()
      math(EXPR block "${language}" OUTPUT_FORMAT HEXADECIMAL)
      string(SUBSTRING "${block}" 2 -1 block)
      string(LENGTH "${block}" block_length)
      while(block_length LESS 4)
        set(block "0${block}")
        string(LENGTH "${block}" block_length)
      endwhile()
      string(APPEND rc
        "${name} VERSIONINFO\nFILEVERSION ${numbers}\nPRODUCTVERSION ${numbers}\n"
        "FILEOS 0x40004\nFILETYPE 1\nBEGIN\n  BLOCK \"StringFileInfo\"\n  BEGIN\n"
        "    BLOCK \"${block}04B0\"\n    BEGIN\n${values}    END\n  END\n"
        "  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", ${language}, 1200\n  END\nEND\n")
    elseif(type EQUAL 10)
      string(APPEND rc "${name} RCDATA \"${source}\"\n")
    else()
      string(APPEND rc "${name} ${type} \"${source}\"\n")
    endif()
    math(EXPR index "${index} + 1")
  endwhile()

  set(rc_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc")
  file(GENERATE OUTPUT "${rc_file}" CONTENT "${rc}")
  set_source_files_properties("${rc_file}" PROPERTIES GENERATED TRUE OBJECT_DEPENDS "${sources}")
  target_sources(${target} PRIVATE "${rc_file}")
  if(DEFINED PRYN_PICTURE AND PRYN_PICTURE IN_LIST sources)
    add_dependencies(${target} pryn_picture)
  endif()
endfunction()
