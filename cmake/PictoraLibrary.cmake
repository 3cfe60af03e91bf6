# The reusable library: everything but the programs' main functions.
#
#   pictora            static, or shared with BUILD_SHARED_LIBS=ON; alias
#                      Pictora::pictora, the name installed users write too.
#   pictora_internal   what the tree's own programs, tests, benchmarks and fuzz
#                      targets link. They reach kernels and helpers that a
#                      shared library keeps hidden, so with a shared pictora it
#                      is a static copy built from the same sources; otherwise
#                      it is pictora itself.
include(GNUInstallDirs)
include(GenerateExportHeader)

file(GLOB PICTORA_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/platform/*.cpp ${PROJECT_SOURCE_DIR}/src/platform/*.h
  ${PROJECT_SOURCE_DIR}/src/control/*.cpp ${PROJECT_SOURCE_DIR}/src/control/*.h
  ${PROJECT_SOURCE_DIR}/src/pixels/*.cpp ${PROJECT_SOURCE_DIR}/src/pixels/*.h
  ${PROJECT_SOURCE_DIR}/src/jpeg/*.cpp ${PROJECT_SOURCE_DIR}/src/jpeg/*.h
  ${PROJECT_SOURCE_DIR}/src/heif/*.cpp ${PROJECT_SOURCE_DIR}/src/heif/*.h
  ${PROJECT_SOURCE_DIR}/src/metadata/*.cpp ${PROJECT_SOURCE_DIR}/src/metadata/*.h
  ${PROJECT_SOURCE_DIR}/src/png/*.cpp ${PROJECT_SOURCE_DIR}/src/png/*.h
  ${PROJECT_SOURCE_DIR}/src/tiff/*.cpp ${PROJECT_SOURCE_DIR}/src/tiff/*.h)

# The C libraries behind the codec and colour boundaries, found through
# pkg-config: LittleCMS 2 (src/platform/ColorProfile), libheif (src/heif),
# Exiv2 (src/metadata), and libpng (src/png) and libtiff (src/tiff), which
# are behind Qt's readers and whose messages go to the file being read. (TurboJPEG is found beside Qt in the top CMakeLists.)
# They are private to the library; a static library passes them on to its
# users, so the installed package looks for them too (PictoraConfig.cmake).
find_package(PkgConfig REQUIRED)
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)
pkg_check_modules(LIBHEIF REQUIRED IMPORTED_TARGET libheif)
pkg_check_modules(EXIV2 REQUIRED IMPORTED_TARGET exiv2)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(LIBTIFF REQUIRED IMPORTED_TARGET libtiff-4)
# The thumbnail cache's fail entries are kept per version (fail/pictora-VERSION).
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/control/ThumbnailCache.cpp PROPERTIES
  COMPILE_DEFINITIONS PICTORA_VERSION_TEXT="${PROJECT_VERSION}")

# In the tree, headers include each other as "platform/Graphics.h", with src/
# on the include path. Installed, they sit below include/pictora/ and include
# each other as <pictora/platform/Graphics.h> (PictoraHeaders.cmake rewrites
# the copies), so include/ is the one include root an embedder gets.
# <pictora/pictora.h> and the generated <pictora/pictora_export.h> are found
# through include/ in both.
function(pictora_library_usage target)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets JPEG::JPEG Threads::Threads)
  target_link_libraries(${target} PRIVATE PkgConfig::LCMS2 PkgConfig::LIBHEIF PkgConfig::EXIV2
    PkgConfig::LIBPNG PkgConfig::LIBTIFF)
  target_link_libraries(${target} PRIVATE ZLIB::ZLIB)
  # Only src/jpeg includes turbojpeg.h; users of the library never see it.
  target_link_libraries(${target} PRIVATE PkgConfig::TurboJPEG)
  # The public headers use C++20 (std::span, defaulted comparisons).
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

add_library(pictora ${PICTORA_SOURCES})
add_library(Pictora::pictora ALIAS pictora)
pictora_library_usage(pictora)
set_target_properties(pictora PROPERTIES EXPORT_NAME pictora)

# PICTORA_EXPORT marks the public classes and functions.
generate_export_header(pictora
  BASE_NAME PICTORA
  EXPORT_FILE_NAME ${PROJECT_BINARY_DIR}/include/pictora/pictora_export.h)

get_target_property(PICTORA_LIBRARY_TYPE pictora TYPE)
if(PICTORA_LIBRARY_TYPE STREQUAL "SHARED_LIBRARY")
  # Before 1.0 every minor version may change the binary interface.
  if(PROJECT_VERSION_MAJOR EQUAL 0)
    set(PICTORA_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  else()
    set(PICTORA_SOVERSION ${PROJECT_VERSION_MAJOR})
  endif()
  # Only what PICTORA_EXPORT marks is exported: the public API, not the kernels.
  set_target_properties(pictora PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PICTORA_SOVERSION}
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

  add_library(pictora_internal STATIC EXCLUDE_FROM_ALL ${PICTORA_SOURCES})
  pictora_library_usage(pictora_internal)
  target_compile_definitions(pictora_internal PUBLIC PICTORA_STATIC_DEFINE)
else()
  target_compile_definitions(pictora PUBLIC PICTORA_STATIC_DEFINE)
  add_library(pictora_internal INTERFACE)
  target_link_libraries(pictora_internal INTERFACE pictora)
endif()
