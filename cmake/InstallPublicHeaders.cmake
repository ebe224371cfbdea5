# Install script: copies the public headers (see PublicHeaders.cmake) from OSKAN_HEADER_ROOT
# into the include folder OSKAN_HEADER_DESTINATION of the prefix given at install time. The set is
# worked out when installing, so it follows the headers' includes without a new configure.
include("${CMAKE_CURRENT_LIST_DIR}/PublicHeaders.cmake")
oskan_public_headers(headers "${OSKAN_HEADER_ROOT}" ${OSKAN_UMBRELLA_HEADERS})
if(IS_ABSOLUTE "${OSKAN_HEADER_DESTINATION}")
  set(destination "${OSKAN_HEADER_DESTINATION}")
else()
  set(destination "${CMAKE_INSTALL_PREFIX}/${OSKAN_HEADER_DESTINATION}")
endif()
foreach(header IN LISTS headers)
  get_filename_component(folder "${header}" DIRECTORY)
  file(INSTALL "${OSKAN_HEADER_ROOT}/${header}" DESTINATION "${destination}/${folder}")
endforeach()
