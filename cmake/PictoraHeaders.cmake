# The installed headers: an explicit list, relative to src/. Everything a
# public header includes with "folder/Name.h" must be in the list too; the
# configure step checks it (pictora_check_public_headers), so a new include
# in a public header is a decision, not an accident.
set(PICTORA_PUBLIC_HEADERS
  control/Pictora.h
  control/PictoraEffect.h
  control/PictoraImage.h
  jpeg/JPEGBitmap.h
  jpeg/JPEGError.h
  jpeg/JPEGLoadReport.h
  jpeg/JPEGMetadata.h
  jpeg/JPEGRegistration.h
  pixels/WorkingBuffer.h
  platform/Classes.h
  platform/Controls.h
  platform/Deadline.h
  platform/DIB.h
  platform/Graphics.h
  platform/SysUtils.h
  platform/Types.h)

# The headers of src/ that File includes with "folder/Name.h".
function(pictora_included_headers file out_var)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  set(found)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" name "${line}")
    if(EXISTS ${PROJECT_SOURCE_DIR}/src/${name})
      list(APPEND found ${name})
    endif()
  endforeach()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# Fails the configure step when the umbrella header or a listed header
# includes a header of src/ that is not listed.
function(pictora_check_public_headers)
  set(missing)
  foreach(file ${PROJECT_SOURCE_DIR}/include/pictora/pictora.h ${PICTORA_PUBLIC_HEADERS})
    if(NOT IS_ABSOLUTE ${file})
      set(file ${PROJECT_SOURCE_DIR}/src/${file})
    endif()
    pictora_included_headers(${file} included)
    foreach(name IN LISTS included)
      if(NOT name IN_LIST PICTORA_PUBLIC_HEADERS)
        file(RELATIVE_PATH from ${PROJECT_SOURCE_DIR} ${file})
        list(APPEND missing "${from} includes ${name}")
      endif()
    endforeach()
  endforeach()
  if(missing)
    list(JOIN missing "\n  " text)
    message(FATAL_ERROR "Public headers include headers that are not installed "
                        "(add them to PICTORA_PUBLIC_HEADERS in cmake/PictoraHeaders.cmake, "
                        "or keep them out of the public ones):\n  ${text}")
  endif()
endfunction()

# Writes the installed copy of Header (relative to src/, or pictora.h) to
# Out: its includes of our own headers become <pictora/folder/Name.h>, so an
# embedder's include path holds only the include root and no folder of ours
# is a top-level name there.
function(pictora_installed_copy source out)
  file(READ ${source} text)
  string(REGEX REPLACE "#include \"((control|jpeg|pixels|platform)/[^\"]+)\"" "#include <pictora/\\1>" text "${text}")
  file(CONFIGURE OUTPUT ${out} CONTENT "${text}" @ONLY)
endfunction()
