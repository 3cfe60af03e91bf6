# pictora_public_headers(<out-var> <header>...): the given headers and every
# header of src/ they include with "folder/Name.h", followed to the end, as
# paths relative to src/. These are the headers installed: a header that a
# public one needs is installed with it, the kernels behind them are not.
function(pictora_public_headers out_var)
  set(pending ${ARGN})
  set(found)
  while(pending)
    list(POP_FRONT pending file)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" name "${line}")
      if(EXISTS ${PROJECT_SOURCE_DIR}/src/${name} AND NOT name IN_LIST found)
        list(APPEND found ${name})
        list(APPEND pending ${PROJECT_SOURCE_DIR}/src/${name})
      endif()
    endforeach()
  endwhile()
  list(SORT found)
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()
