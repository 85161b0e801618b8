# Checks that no include climbs: each file of src/ and tools/ includes only
# files of its own layer or of lower ones. Bottom up:
#   0  src/vx.hpp, the face record (src/font_entry.*), src/pattern/
#   1  src/platform/
#   2  src/catalogue/
#   3  src/select/
#   4  tools/vornelix/base/      arguments, output, JSON, UTF-8, messages
#   5  tools/vornelix/facts/     what the tool asks of the library
#   6  tools/vornelix/pictures/  sample, page, render, PNG
#   7  tools/vornelix/commands/  the commands, each composing the floors below
# The tool has one door into the library: of its files, only the facts
# floor's include library headers (files of src/); every other tool file
# includes at most the public vornelix.h.
# A file is in its folder's layer (each part's exported shells, its
# api.cpp, too) unless the table below places it, with the reason.
# The public header vornelix.h and system headers may be included anywhere.
#
# Usage: cmake -DSOURCE_DIR=... -P layering_check.cmake

# file, layer, why
set(placed_files
    "src/pattern/api.cpp" 2
    "FcPatternBuild starts the catalogue when the library is not initialised")

function(layer_of path out)
  list(FIND placed_files "${path}" at)
  if(at GREATER_EQUAL 0)
    math(EXPR at "${at} + 1")
    list(GET placed_files ${at} layer)
  elseif(path MATCHES "^src/(vx|font_entry)\\.(hpp|cpp)$" OR path MATCHES "^src/pattern/")
    set(layer 0)
  elseif(path MATCHES "^src/platform/")
    set(layer 1)
  elseif(path MATCHES "^src/catalogue/")
    set(layer 2)
  elseif(path MATCHES "^src/select/")
    set(layer 3)
  elseif(path MATCHES "^tools/vornelix/base/")
    set(layer 4)
  elseif(path MATCHES "^tools/vornelix/facts/")
    set(layer 5)
  elseif(path MATCHES "^tools/vornelix/pictures/")
    set(layer 6)
  elseif(path MATCHES "^tools/vornelix/commands/")
    set(layer 7)
  else()
    set(layer -1)
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*.[ch]pp"
     "${SOURCE_DIR}/tools/*.[ch]pp")
list(SORT files)
set(faults "")
list(LENGTH placed_files n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 3)
  list(GET placed_files ${i} placed)
  if(NOT EXISTS "${SOURCE_DIR}/${placed}")
    list(APPEND faults "${placed}: placed by the table, but not in the tree")
  endif()
endforeach()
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
    # A name is found beside the including file first, then below the
    # tool's folder (its floors), then below src/.
    if(EXISTS "${SOURCE_DIR}/${dir}/${name}")
      set(target "${dir}/${name}")
    elseif(EXISTS "${SOURCE_DIR}/tools/vornelix/${name}")
      set(target "tools/vornelix/${name}")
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
    if(file MATCHES "^tools/" AND NOT file MATCHES "^tools/vornelix/facts/"
       AND target MATCHES "^src/")
      list(APPEND faults "${file} includes ${target}: only the tool's facts floor opens the library")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " shown)
  message(FATAL_ERROR "includes that climb the layers:\n  ${shown}")
endif()
list(LENGTH files n)
message(STATUS "${n} files: no include climbs the layers")
