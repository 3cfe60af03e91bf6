# The layer rule as a check: every file under src/ includes only its own
# folder and folders of a lower layer, and libjpeg's headers only in src/jpeg.
# Run as: cmake -DSOURCE_DIR=<checkout> -P CheckLayers.cmake
#
# Layers, lowest first (docs/architecture.md shows the same table):
#   0  platform
#   1  pixels, and every codec: jpeg, and any other folder not named here
#      (heif, metadata, ...), which counts as a codec
#   2  control
#   3  app, cli, designer
# A codec includes only platform (and itself): codecs do not include each
# other or the kernels. One include is allowed across codecs: the table of
# writable formats (jpeg/PictureWriter.cpp) calls the HEIF writer, so that
# every program writes through one table.

set(Layer_platform 0)
set(Layer_pixels 1)
set(Layer_control 2)
set(Layer_app 3)
set(Layer_cli 3)
set(Layer_designer 3)
set(CodecLayer 1)
# Headers of C libraries that belong to one folder alone.
set(LibraryHeaders "jpeglib.h=jpeg" "jerror.h=jpeg" "jmorecfg.h=jpeg" "turbojpeg.h=jpeg")
# Allowed exceptions to the layers: file=header.
set(AllowedIncludes "src/jpeg/PictureWriter.cpp=heif/HEIFBitmap.h")

function(layer_of Folder Out)
  if(DEFINED Layer_${Folder})
    set(${Out} ${Layer_${Folder}} PARENT_SCOPE)
  else()
    set(${Out} ${CodecLayer} PARENT_SCOPE)
  endif()
endfunction()

file(GLOB Folders RELATIVE ${SOURCE_DIR}/src LIST_DIRECTORIES true ${SOURCE_DIR}/src/*)
set(SourceFolders "")
foreach(F ${Folders})
  if(IS_DIRECTORY ${SOURCE_DIR}/src/${F})
    list(APPEND SourceFolders ${F})
  endif()
endforeach()

set(Faults "")
foreach(Folder ${SourceFolders})
  layer_of(${Folder} Own)
  file(GLOB_RECURSE Files ${SOURCE_DIR}/src/${Folder}/*.h ${SOURCE_DIR}/src/${Folder}/*.cpp ${SOURCE_DIR}/src/${Folder}/*.c)
  foreach(File ${Files})
    file(STRINGS ${File} Includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    file(RELATIVE_PATH Name ${SOURCE_DIR} ${File})
    foreach(Line ${Includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" Header "${Line}")
      # Library headers kept behind one folder's boundary.
      foreach(Pair ${LibraryHeaders})
        string(REPLACE "=" ";" Parts ${Pair})
        list(GET Parts 0 LibHeader)
        list(GET Parts 1 Owner)
        if(Header STREQUAL LibHeader AND NOT Folder STREQUAL Owner)
          list(APPEND Faults "${Name}: includes <${Header}>, which only src/${Owner} may include")
        endif()
      endforeach()
      # Our own folders: same folder, or a lower layer.
      if(Header MATCHES "^([A-Za-z0-9_]+)/")
        set(Target ${CMAKE_MATCH_1})
        list(FIND SourceFolders ${Target} Known)
        list(FIND AllowedIncludes "${Name}=${Header}" Allowed)
        if(Known GREATER -1 AND NOT Target STREQUAL Folder AND Allowed EQUAL -1)
          layer_of(${Target} Theirs)
          if(NOT Theirs LESS Own)
            list(APPEND Faults "${Name}: includes ${Header} (${Target}, layer ${Theirs}) from ${Folder} (layer ${Own})")
          endif()
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(Faults)
  list(JOIN Faults "\n  " Text)
  message(FATAL_ERROR "Includes against the layers:\n  ${Text}")
endif()
list(LENGTH SourceFolders Count)
message(STATUS "Layers hold in ${Count} source folders")
