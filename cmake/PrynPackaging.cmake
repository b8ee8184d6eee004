# Installing the program, and the packages CPack makes from that install:
#
#   Linux     `cmake --install` puts the program, its menu entry, its icons, its
#             AppStream metadata and its manual page into a desktop; `cpack -G DEB`
#             makes pryn_<version>_<arch>.deb of the same files (prefix /usr).
#   Windows   Pryn.exe and a short readme; `cpack -G NSIS64` makes the setup program
#             Pryn-<version>-win64-setup.exe (packaging/NSIS.template.in), `cpack -G ZIP`
#             the portable Pryn-<version>-win64.zip.
#
# scripts/package builds all three. Everything takes the project's version and
# PRYN_RELEASE_DATE from the top CMakeLists.txt.
include_guard(GLOBAL)
include(GNUInstallDirs)

# Who publishes the packages. The project has no domain of its own yet: the addresses
# are in example.org, which stands for one, until it has.
set(PRYN_VENDOR "The Pryn developers")
set(PRYN_CONTACT "The Pryn developers <pryn@example.org>")
# The AppStream component id (reverse domain name, then the program); the metadata file
# is named after it.
set(PRYN_APPSTREAM_ID org.example.pryn)
# Where the AppStream screenshot is published (docs/screenshot.png).
set(PRYN_SCREENSHOT_URL "https://example.org/pryn/screenshot.png")

# The packages' file names, the same in the Linux and the Windows build trees, so the
# tests of one tree can name the packages the other made.
set(PRYN_DEB_FILE_NAME pryn_${PROJECT_VERSION}_amd64.deb CACHE INTERNAL "")
set(PRYN_SETUP_FILE_NAME Pryn-${PROJECT_VERSION}-win64-setup.exe CACHE INTERNAL "")
set(PRYN_ZIP_FILE_NAME Pryn-${PROJECT_VERSION}-win64.zip CACHE INTERNAL "")

# Installing and packaging need the program only: the tests are not built for them.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${generated})

if(WIN32)
  # Pryn.exe needs nothing beside it (the C and C++ runtimes are linked in).
  install(TARGETS Pryn RUNTIME DESTINATION .)
  configure_file(${packaging}/README.txt.in ${generated}/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${generated}/README.txt DESTINATION .)
else()
  install(TARGETS Pryn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install (`cmake --install --strip`, and the Debian package) also leaves
  # out the compiler's notes, as Debian's own packages do.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/Pryn\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
  install(FILES ${PROJECT_SOURCE_DIR}/resources/pryn.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 48 64 128 256)
    install(FILES ${PRYN_ICON_DIR}/pryn-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME pryn.png)
  endforeach()
  install(FILES ${PRYN_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

  configure_file(${packaging}/pryn.metainfo.xml.in ${generated}/${PRYN_APPSTREAM_ID}.metainfo.xml @ONLY)
  install(FILES ${generated}/${PRYN_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The manual page and the change log go in compressed, as Debian's policy asks;
  # -n leaves the name and time out, so the same text makes the same bytes.
  execute_process(COMMAND date -u -R -d "${PRYN_RELEASE_DATE}"
                  OUTPUT_VARIABLE PRYN_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  configure_file(${packaging}/copyright.in ${generated}/copyright @ONLY)
  foreach(text Pryn.1 changelog)
    configure_file(${packaging}/${text}.in ${generated}/${text} @ONLY)
    execute_process(COMMAND gzip -9nc ${generated}/${text} OUTPUT_FILE ${generated}/${text}.gz
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  install(FILES ${generated}/Pryn.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${generated}/copyright ${generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pryn)
endif()

# The packages are 64-bit; the 32-bit Windows build is a compile check only.
if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
  return()
endif()

set(CPACK_PACKAGE_NAME Pryn)
set(CPACK_PACKAGE_VENDOR "${PRYN_VENDOR}")
set(CPACK_PACKAGE_CONTACT "${PRYN_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Pryn)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Pryn)
set(CPACK_PACKAGE_CHECKSUM SHA256)
# The per-generator settings (file names, stripping) are in this file, read by cpack.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PrynCPackOptions.cmake)
set(CPACK_PRYN_DEB_FILE_NAME ${PRYN_DEB_FILE_NAME})
set(CPACK_PRYN_SETUP_FILE_NAME ${PRYN_SETUP_FILE_NAME})
set(CPACK_PRYN_ZIP_FILE_NAME ${PRYN_ZIP_FILE_NAME})

if(WIN32)
  set(CPACK_GENERATOR NSIS64 ZIP)
  # The setup program is our own script (packaging/NSIS.template.in), found here.
  set(CPACK_MODULE_PATH ${packaging})
  set(CPACK_NSIS_MUI_ICON ${PRYN_ICON})
  set(CPACK_NSIS_MUI_UNIICON ${PRYN_ICON})
  set(CPACK_PRYN_EXECUTABLE Pryn.exe)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_PACKAGE_NAME pryn)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PRYN_CONTACT}")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Pryn shows one very large picture, 5435 x 3624 pixels at 24 bits, that is
built into the program and drawn by the graphics device through OpenGL.
Press a mouse button over the picture and move the mouse: the picture
follows the cursor exactly, one picture pixel per screen pixel.

It runs on X11 and on Wayland desktops.")
  # The dependencies come from the libraries the program links (dpkg-shlibdeps).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
endif()

include(CPack)
