# cmake --install BUILD --prefix P installs:
#   P/include/pictora/pictora.h, pictora_export.h and the public headers in
#     their folders (platform/, control/, jpeg/, ...);
#   the library in P/<libdir>;
#   P/<libdir>/cmake/Pictora/ PictoraConfig.cmake, PictoraConfigVersion.cmake,
#     PictoraTargets*.cmake (namespace Pictora::);
#   P/<libdir>/pkgconfig/pictora.pc.
# Every installed path is relative to P, so the prefix may move.
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/PictoraHeaders.cmake)

set(PICTORA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Pictora)

pictora_public_headers(PICTORA_PUBLIC_HEADERS ${PROJECT_SOURCE_DIR}/include/pictora/pictora.h)
foreach(header IN LISTS PICTORA_PUBLIC_HEADERS)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/src/${header}
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pictora/${folder}
    COMPONENT Pictora_Development)
endforeach()
install(FILES
    ${PROJECT_SOURCE_DIR}/include/pictora/pictora.h
    ${PROJECT_BINARY_DIR}/include/pictora/pictora_export.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pictora
  COMPONENT Pictora_Development)

install(TARGETS pictora EXPORT PictoraTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Pictora_Development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Pictora_Runtime NAMELINK_COMPONENT Pictora_Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Pictora_Runtime)
install(EXPORT PictoraTargets
  NAMESPACE Pictora::
  DESTINATION ${PICTORA_CMAKE_DIR}
  COMPONENT Pictora_Development)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/PictoraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/PictoraConfig.cmake
  INSTALL_DESTINATION ${PICTORA_CMAKE_DIR})
# Before 1.0 only the same minor version promises the same interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/PictoraConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/PictoraConfig.cmake ${PROJECT_BINARY_DIR}/PictoraConfigVersion.cmake
  DESTINATION ${PICTORA_CMAKE_DIR}
  COMPONENT Pictora_Development)

# pkg-config: the prefix is found from the .pc file's own folder.
file(RELATIVE_PATH PICTORA_PC_PREFIX_FROM_PCDIR /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" PICTORA_PC_PREFIX_FROM_PCDIR "${PICTORA_PC_PREFIX_FROM_PCDIR}")
if(PICTORA_LIBRARY_TYPE STREQUAL "SHARED_LIBRARY")
  set(PICTORA_PC_CFLAGS "")
else()
  set(PICTORA_PC_CFLAGS " -DPICTORA_STATIC_DEFINE")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/pictora.pc.in ${PROJECT_BINARY_DIR}/pictora.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pictora.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT Pictora_Development)
