# cmake --install BUILD --prefix P installs:
#   P/include/pictora/pictora.h, pictora_export.h and the public headers
#     (PICTORA_PUBLIC_HEADERS) in their folders below it, reached as
#     <pictora/control/Pictora.h>: the include root is P/include alone;
#   the library in P/<libdir>;
#   P/<libdir>/cmake/Pictora/ PictoraConfig.cmake, PictoraConfigVersion.cmake,
#     PictoraTargets*.cmake (namespace Pictora::);
#   P/<libdir>/pkgconfig/pictora.pc.
# Every installed path is relative to P, so the prefix may move.
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/PictoraHeaders.cmake)

set(PICTORA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Pictora)

pictora_check_public_headers()
set(PICTORA_INSTALLED_HEADERS ${PROJECT_BINARY_DIR}/installed-headers/pictora)
foreach(header IN LISTS PICTORA_PUBLIC_HEADERS)
  get_filename_component(folder ${header} DIRECTORY)
  pictora_installed_copy(${PROJECT_SOURCE_DIR}/src/${header} ${PICTORA_INSTALLED_HEADERS}/${header})
  install(FILES ${PICTORA_INSTALLED_HEADERS}/${header}
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pictora/${folder}
    COMPONENT Pictora_Development)
endforeach()
pictora_installed_copy(${PROJECT_SOURCE_DIR}/include/pictora/pictora.h ${PICTORA_INSTALLED_HEADERS}/pictora.h)
install(FILES
    ${PICTORA_INSTALLED_HEADERS}/pictora.h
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
# The codec libraries are the library's own business when it is shared; a
# static archive needs them on every program's link line, even without
# pkg-config's --static.
set(PICTORA_PC_CODECS "zlib libturbojpeg lcms2 libheif exiv2 libpng libtiff-4")
if(PICTORA_LIBRARY_TYPE STREQUAL "SHARED_LIBRARY")
  set(PICTORA_PC_CFLAGS "")
  set(PICTORA_PC_REQUIRES "")
  set(PICTORA_PC_REQUIRES_PRIVATE "${PICTORA_PC_CODECS}")
else()
  set(PICTORA_PC_CFLAGS " -DPICTORA_STATIC_DEFINE")
  set(PICTORA_PC_REQUIRES " ${PICTORA_PC_CODECS}")
  set(PICTORA_PC_REQUIRES_PRIVATE "")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/pictora.pc.in ${PROJECT_BINARY_DIR}/pictora.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pictora.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT Pictora_Development)
