# The program's icon at every size a desktop asks for, all rendered from the one
# drawing resources/pryn.svg with rsvg-convert (Debian: librsvg2-bin; MSYS2:
# mingw-w64-x86_64-librsvg). Included by resources/CMakeLists.txt; renders when the
# project is configured, and again whenever the drawing changes.
#
# Sets, for the resource scripts and the install rules:
#   PRYN_ICON_SVG        the drawing itself (the hicolor theme's scalable icon)
#   PRYN_ICON_DIR        the folder of the renderings, pryn-<size>.png
#   PRYN_ICON_SIZES      the sizes rendered
#   PRYN_ICON            the program's icon resource: the 64 px rendering (Pryn.png), or
#                        on Windows an icon file holding every size up to 256 (Pryn.ico)
include_guard(GLOBAL)

find_program(PRYN_RSVG_CONVERT rsvg-convert)
if(NOT PRYN_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert renders the program's icon: install librsvg2-bin "
                      "(Debian) or mingw-w64-x86_64-librsvg (MSYS2)")
endif()

set(PRYN_ICON_SVG ${PROJECT_SOURCE_DIR}/resources/pryn.svg CACHE INTERNAL "The icon's drawing")
set(PRYN_ICON_DIR ${PROJECT_BINARY_DIR}/resources/icons CACHE INTERNAL "The icon's renderings")
set(PRYN_ICON_SIZES 16 24 32 48 64 128 256 CACHE INTERNAL "The icon sizes rendered")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PRYN_ICON_SVG})

file(MAKE_DIRECTORY ${PRYN_ICON_DIR})
foreach(size IN LISTS PRYN_ICON_SIZES)
  set(png ${PRYN_ICON_DIR}/pryn-${size}.png)
  if(${PRYN_ICON_SVG} IS_NEWER_THAN ${png})
    execute_process(COMMAND ${PRYN_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${PRYN_ICON_SVG}
                    RESULT_VARIABLE failed ERROR_VARIABLE error)
    if(failed)
      file(REMOVE ${png})
      message(FATAL_ERROR "Rendering ${PRYN_ICON_SVG} at ${size} px failed: ${error}")
    endif()
  endif()
endforeach()

# The bytes as a printf format of octal escapes.
function(_pryn_icon_octal out)
  set(text "")
  foreach(byte IN LISTS ARGN)
    math(EXPR high "${byte} / 64")
    math(EXPR mid "(${byte} / 8) % 8")
    math(EXPR low "${byte} % 8")
    string(APPEND text "\\${high}${mid}${low}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The four bytes of a 32-bit little-endian number.
function(_pryn_icon_le32 value out)
  math(EXPR b0 "${value} % 256")
  math(EXPR b1 "(${value} / 256) % 256")
  math(EXPR b2 "(${value} / 65536) % 256")
  math(EXPR b3 "(${value} / 16777216) % 256")
  set(${out} ${b0} ${b1} ${b2} ${b3} PARENT_SCOPE)
endfunction()

# Writes an icon file holding the PNG images given, one entry each (Windows Vista and
# later, and Wine, read PNG images at every size): the ICONDIR header, one
# ICONDIRENTRY per image (a width or height of 256 is written as 0), then the images.
function(_pryn_write_icon ico)
  list(LENGTH ARGN count)
  math(EXPR offset "6 + 16 * ${count}")
  set(bytes 0 0 1 0 ${count} 0)
  foreach(png IN LISTS ARGN)
    file(READ ${png} size_hex OFFSET 16 LIMIT 8 HEX)
    string(SUBSTRING "${size_hex}" 4 4 width)
    string(SUBSTRING "${size_hex}" 12 4 height)
    math(EXPR width "0x${width} % 256")
    math(EXPR height "0x${height} % 256")
    file(SIZE ${png} png_size)
    _pryn_icon_le32(${png_size} size_bytes)
    _pryn_icon_le32(${offset} offset_bytes)
    list(APPEND bytes ${width} ${height} 0 0 1 0 32 0 ${size_bytes} ${offset_bytes})
    math(EXPR offset "${offset} + ${png_size}")
  endforeach()
  _pryn_icon_octal(header ${bytes})
  execute_process(COMMAND sh -c "printf '${header}' > \"$0\" && cat \"$@\" >> \"$0\"" ${ico} ${ARGN}
                  RESULT_VARIABLE failed)
  file(SIZE ${ico} written)
  if(failed OR NOT written EQUAL offset)
    file(REMOVE ${ico})
    message(FATAL_ERROR "Writing the icon file ${ico} failed: ${written} bytes, not ${offset}")
  endif()
endfunction()

if(WIN32)
  set(ico_sizes 16 24 32 48 256)
  set(ico_images "")
  foreach(size IN LISTS ico_sizes)
    list(APPEND ico_images ${PRYN_ICON_DIR}/pryn-${size}.png)
  endforeach()
  set(ico ${PROJECT_BINARY_DIR}/resources/Pryn.ico)
  set(stale FALSE)
  foreach(png IN LISTS ico_images)
    if(${png} IS_NEWER_THAN ${ico})
      set(stale TRUE)
    endif()
  endforeach()
  if(stale)
    _pryn_write_icon(${ico} ${ico_images})
  endif()
  set(PRYN_ICON ${ico} CACHE INTERNAL "The program's icon resource")
else()
  configure_file(${PRYN_ICON_DIR}/pryn-64.png ${PROJECT_BINARY_DIR}/resources/Pryn.png COPYONLY)
  set(PRYN_ICON ${PROJECT_BINARY_DIR}/resources/Pryn.png CACHE INTERNAL "The program's icon resource")
endif()
