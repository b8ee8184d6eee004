# Embeds a program's resources, as named by resource scripts, into its executable as
# real Windows resources; the Windows counterpart of pryn_add_resources in
# PrynResources.cmake, which includes this file for Windows targets.
#
#   pryn_add_resources(<target> <script>... [EXCLUDE <name>...])
#
# The scripts (see resources/Pryn.rc: `name type language source` a line) become one
# resource-compiler script that windres turns into an object file: RT_RCDATA entries
# as RCDATA, the icon (an icon file as it is, or a PNG file as an ICON whose image is
# that PNG), the version text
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

function(pryn_add_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCLUDE")
  set(scripts ${arg_UNPARSED_ARGUMENTS})
  set(_PRYN_RT_ICON 3)
  set(_PRYN_RT_RCDATA 10)
  set(_PRYN_RT_GROUP_ICON 14)
  set(_PRYN_RT_VERSION 16)
  set(_PRYN_RT_MANIFEST 24)
  set(excluded "")
  foreach(name IN LISTS arg_EXCLUDE)
    string(TOUPPER "${name}" name)
    list(APPEND excluded "${name}")
  endforeach()

  set(rc "// Made by cmake/PrynResourcesWin32.cmake from the resource scripts; do not edit.\n")
  set(sources "")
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
      string(TOUPPER "${name}" name)
      if(DEFINED _PRYN_${type})
        set(type ${_PRYN_${type}})
      endif()
      if(NOT language MATCHES "^[0-9]+$" OR NOT type MATCHES "^[0-9]+$")
        message(FATAL_ERROR "${where}: the type and the language must be numbers")
      endif()
      if(name IN_LIST excluded)
        continue()
      endif()
      string(CONFIGURE "${source}" source)
      if(source STREQUAL "")
        message(FATAL_ERROR "${where}: the source path is empty")
      endif()
      get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${script_dir}")
      list(APPEND sources "${source}")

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
      math(EXPR count "${count} + 1")
    endforeach()
  endforeach()

  set(rc_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc")
  file(GENERATE OUTPUT "${rc_file}" CONTENT "${rc}")
  set_source_files_properties("${rc_file}" PROPERTIES GENERATED TRUE OBJECT_DEPENDS "${sources}")
  target_sources(${target} PRIVATE "${rc_file}")
  if(DEFINED PRYN_PICTURE AND PRYN_PICTURE IN_LIST sources)
    add_dependencies(${target} pryn_picture)
  endif()
endfunction()
