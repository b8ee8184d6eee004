# Read by cpack before each package it makes (CPACK_PROJECT_CONFIG_FILE, set in
# cmake/PrynPackaging.cmake): what differs from one package to the next.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_DEBIAN_FILE_NAME ${CPACK_PRYN_DEB_FILE_NAME})
  # A Debian synopsis is a noun phrase.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer of one very large picture, dragged with the mouse")
  # Debian installs programs without their symbol tables.
  set(CPACK_STRIP_FILES ON)
elseif(CPACK_GENERATOR STREQUAL "NSIS64")
  string(REGEX REPLACE "\\.exe$" "" CPACK_PACKAGE_FILE_NAME ${CPACK_PRYN_SETUP_FILE_NAME})
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  # The zip holds one folder of the same name, so it unpacks into a folder of its own.
  string(REGEX REPLACE "\\.zip$" "" CPACK_PACKAGE_FILE_NAME ${CPACK_PRYN_ZIP_FILE_NAME})
endif()
