# Checks that no include climbs: each file of src/ and tools/ includes only
# files of its own layer or of lower ones. Bottom up:
#   0  src/vx.hpp, the face record (src/font_entry.*), src/pattern/
#   1  src/platform/
#   2  src/catalogue/
#   3  src/select/
#   4  the exported shells, src/*/api.cpp
#   5  tools/
# The public header vornelix.h and system headers may be included anywhere.
#
# Usage: cmake -DSOURCE_DIR=... -P layering_check.cmake

function(layer_of path out)
  if(path MATCHES "^src/[a-z]+/api\\.cpp$")
    set(layer 4)
  elseif(path MATCHES "^src/(vx|font_entry)\\.(hpp|cpp)$" OR path MATCHES "^src/pattern/")
    set(layer 0)
  elseif(path MATCHES "^src/platform/")
    set(layer 1)
  elseif(path MATCHES "^src/catalogue/")
    set(layer 2)
  elseif(path MATCHES "^src/select/")
    set(layer 3)
  elseif(path MATCHES "^tools/")
    set(layer 5)
  else()
    set(layer -1)
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*.[ch]pp"
     "${SOURCE_DIR}/tools/*.[ch]pp")
list(SORT files)
set(faults "")
foreach(file IN LISTS files)
  layer_of("${file}" from)
  if(from LESS 0)
    list(APPEND faults "${file}: belongs to no layer")
    continue()
  endif()
  get_filename_component(dir "${file}" DIRECTORY)
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
    if(name STREQUAL "vornelix.h")
      continue()
    endif()
    # A name is found beside the including file first, then below src/.
    if(EXISTS "${SOURCE_DIR}/${dir}/${name}")
      set(target "${dir}/${name}")
    elseif(EXISTS "${SOURCE_DIR}/src/${name}")
      set(target "src/${name}")
    else()
      list(APPEND faults "${file}: includes \"${name}\", which is not in the tree")
      continue()
    endif()
    layer_of("${target}" to)
    if(to GREATER from)
      list(APPEND faults "${file} (layer ${from}) includes ${target} (layer ${to})")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " shown)
  message(FATAL_ERROR "includes that climb the layers:\n  ${shown}")
endif()
list(LENGTH files n)
message(STATUS "${n} files: no include climbs the layers")
