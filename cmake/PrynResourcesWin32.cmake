# The Windows emitter of pryn_add_resources (PrynResources.cmake): the resources
# become one resource-compiler script that windres turns into an object file: RT_RCDATA
# entries as RCDATA, the icon (an icon file as it is, or a PNG file as an ICON whose
# image is that PNG), the version text
# (key=value lines) as VERSIONINFO, and the manifest as RT_MANIFEST. Each entry keeps
# its language.
include_guard(GLOBAL)

# The bytes as a printf format of octal escapes.
function(_pryn_octal_bytes out)
  set(text "")
  foreach(byte IN LISTS ARGN)
    math(EXPR high "${byte} / 64")
    math(EXPR mid "(${byte} / 8) % 8")
    math(EXPR low "${byte} % 8")
    string(APPEND text "\\${high}${mid}${low}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The bytes of a 32-bit little-endian number.
function(_pryn_le32 value out)
  math(EXPR b0 "${value} % 256")
  math(EXPR b1 "(${value} / 256) % 256")
  math(EXPR b2 "(${value} / 65536) % 256")
  math(EXPR b3 "(${value} / 16777216) % 256")
  set(${out} ${b0} ${b1} ${b2} ${b3} PARENT_SCOPE)
endfunction()

# Makes an icon file holding one PNG image (Windows Vista and later read these); the
# build writes it with printf and cat, which MSYS2 has as well.
function(_pryn_icon_from_png png ico)
  file(READ "${png}" size_hex OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING "${size_hex}" 6 2 width)
  string(SUBSTRING "${size_hex}" 14 2 height)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  file(SIZE "${png}" png_size)
  _pryn_le32(${png_size} size_bytes)
  # ICONDIR (reserved, type 1, one image), then its ICONDIRENTRY (a width or height
  # of 256 is written as 0; 32 bits per pixel; the image starts at byte 22).
  _pryn_octal_bytes(header 0 0 1 0 1 0 ${width} ${height} 0 0 1 0 32 0 ${size_bytes} 22 0 0 0)
  add_custom_command(OUTPUT "${ico}"
    COMMAND sh -c "printf '${header}' > \"$1\" && cat \"$2\" >> \"$1\"" sh "${ico}" "${png}"
    DEPENDS "${png}"
    COMMENT "Making the icon ${ico}"
    VERBATIM)
endfunction()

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
    if(type EQUAL 14 AND source MATCHES "\\.ico$")
      string(APPEND rc "${name} ICON \"${source}\"\n")
    elseif(type EQUAL 14)
      set(ico "${CMAKE_CURRENT_BINARY_DIR}/${target}_${name}.ico")
      _pryn_icon_from_png("${source}" "${ico}")
      list(APPEND sources "${ico}")
      target_sources(${target} PRIVATE "${ico}")
      string(APPEND rc "${name} ICON \"${ico}\"\n")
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
