# Installing the program, and the packages CPack makes from that install:
#
#   Linux     `cmake --install` puts the program, its menu entry, its icons, its
#             AppStream metadata and its manual page into a desktop; `cpack -G DEB`
#             makes pryn_<version>_<arch>.deb of the same files (prefix /usr).
#   Windows   Pryn.exe and a short readme; `cpack -G NSIS64` makes the setup program
#             Pryn-<version>-win64-setup.exe (packaging/NSIS.template.in), `cpack -G ZIP`
#             the portable Pryn-<version>-win64.zip.
#
# scripts/package builds all three. Everything takes the project's version, its date
# and its release notes from packaging/releases.txt (cmake/PrynReleases.cmake).
include_guard(GLOBAL)
include(GNUInstallDirs)

# Whom to write to about the packages (who publishes them, PRYN_VENDOR, and the
# licence's notice, PRYN_COPYRIGHT, are in the top CMakeLists.txt). The project has no
# domain or web site of its own yet: the address is in example.org, which stands for
# one, and the metadata names no web address until there is one.
set(PRYN_CONTACT "${PRYN_VENDOR} <pryn@example.org>")
# The AppStream component id (reverse domain name, then the program); the metadata file
# is named after it.
set(PRYN_APPSTREAM_ID org.example.pryn)
# The window class the program's windows carry on X11 (Qt's: the application's name),
# which the menu entry names so that a desktop matches the windows to it.
set(PRYN_WINDOW_CLASS Pryn)

# The Debian package is built for the Debian release it is made on, and says which
# (1.0.0.0+deb12, 1.0.0.0+deb13): it depends on that release's Qt exactly (below).
set(PRYN_DEB_VERSION ${PROJECT_VERSION})
if(NOT WIN32 AND EXISTS /etc/os-release)
  file(STRINGS /etc/os-release os_id REGEX "^ID=")
  file(STRINGS /etc/os-release os_version REGEX "^VERSION_ID=")
  string(REGEX REPLACE "^VERSION_ID=\"?([0-9]+)\"?$" "\\1" os_version "${os_version}")
  if(os_id STREQUAL "ID=debian" AND os_version MATCHES "^[0-9]+$")
    set(PRYN_DEB_VERSION ${PROJECT_VERSION}+deb${os_version})
  endif()
endif()

# The packages' file names, the same in the Linux and the Windows build trees, so the
# tests of one tree can name the packages the other made.
set(PRYN_DEB_FILE_NAME pryn_${PRYN_DEB_VERSION}_amd64.deb CACHE INTERNAL "")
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
  pryn_readme_releases(PRYN_RELEASE_NOTES)
  configure_file(${packaging}/README.txt.in ${generated}/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${generated}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${generated}/README.txt ${generated}/LICENSE.txt DESTINATION .)
else()
  install(TARGETS Pryn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install (`cmake --install --strip`, and the Debian package) also leaves
  # out the compiler's notes, as Debian's own packages do.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:Pryn>\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
  configure_file(${PROJECT_SOURCE_DIR}/resources/pryn.desktop.in ${generated}/pryn.desktop @ONLY)
  install(FILES ${generated}/pryn.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 48 64 128 256)
    install(FILES ${PRYN_ICON_DIR}/pryn-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME pryn.png)
  endforeach()
  install(FILES ${PRYN_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

  pryn_appstream_releases(PRYN_APPSTREAM_RELEASES)
  configure_file(${packaging}/pryn.metainfo.xml.in ${generated}/${PRYN_APPSTREAM_ID}.metainfo.xml @ONLY)
  install(FILES ${generated}/${PRYN_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The manual page and the change log go in compressed, as Debian's policy asks;
  # -n leaves the name and time out, so the same text makes the same bytes.
  # The licence's text in the copyright file is LICENSE's, each line indented by one
  # space and an empty line written as " .", as the copyright format asks.
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licence_lines)
  list(REMOVE_AT licence_lines 0 1 2 3)  # the title and the copyright line
  set(PRYN_LICENSE_TEXT "")
  foreach(line IN LISTS licence_lines)
    if(line STREQUAL "")
      string(APPEND PRYN_LICENSE_TEXT " .\n")
    else()
      string(APPEND PRYN_LICENSE_TEXT " ${line}\n")
    endif()
  endforeach()
  string(REGEX REPLACE "\n$" "" PRYN_LICENSE_TEXT "${PRYN_LICENSE_TEXT}")
  configure_file(${packaging}/copyright.in ${generated}/copyright @ONLY)
  pryn_debian_changelog(changelog "${PRYN_CONTACT}" "${PRYN_DEB_VERSION}")
  file(WRITE ${generated}/changelog "${changelog}")
  configure_file(${packaging}/pryn.1.in ${generated}/${PRYN_PROGRAM_NAME}.1 @ONLY)
  foreach(text ${PRYN_PROGRAM_NAME}.1 changelog)
    execute_process(COMMAND gzip -9nc ${generated}/${text} OUTPUT_FILE ${generated}/${text}.gz
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  install(FILES ${generated}/${PRYN_PROGRAM_NAME}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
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
  set(CPACK_PRYN_EXECUTABLE ${PRYN_PROGRAM_NAME}.exe)
  set(CPACK_PRYN_COPYRIGHT "${PRYN_COPYRIGHT}")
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
  set(CPACK_DEBIAN_PACKAGE_VERSION ${PRYN_DEB_VERSION})
  # The program includes a header of Qt's platform interface (qpa/), whose ABI is Qt's
  # private one and changes with every Qt release: the package depends on the exact Qt
  # it was built with, by the name the release's Qt core library provides for that
  # (qt6-base-abi on Debian 12, qt6-base-private-abi on 13), so apt refuses it beside
  # another Qt.
  execute_process(COMMAND dpkg -S libQt6Core.so.6 OUTPUT_VARIABLE qt_core_package ERROR_QUIET)
  string(REGEX MATCH "^[^:]+" qt_core_package "${qt_core_package}")
  set(qt_private_abi "")
  if(qt_core_package)
    execute_process(COMMAND dpkg-query -W "-f=\${Provides}" ${qt_core_package} OUTPUT_VARIABLE qt_provides ERROR_QUIET)
    string(REGEX MATCH "qt6-base(-private)?-abi \\(= [^)]+\\)" qt_private_abi "${qt_provides}")
  endif()
  if(qt_private_abi STREQUAL "")
    message(WARNING "No Debian package here provides Qt's private ABI: the Debian package will not name it")
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${qt_private_abi}")
  endif()
  # What a bare system needs besides to show the program fully: a font with Hangul for
  # the memo's Korean line (the fonts every Qt program gets have none, so it would show
  # as boxes), and Qt's Wayland plugin, without which a Wayland desktop runs the program
  # through Xwayland.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-nanum | fonts-noto-cjk, qt6-wayland")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
endif()

include(CPack)
