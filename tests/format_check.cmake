# Checks that every C and C++ file of src/, tools/, tests/ and include/ is
# formatted as the repository's .clang-format says, with the clang-format of
# Debian 12 (major version 14: other versions format some constructs
# differently, so their verdict would not be the project's). Lists the files
# that differ; `clang-format -i FILE` fixes one.
#
# Usage: cmake -DSOURCE_DIR=... -P format_check.cmake

set(in_ci FALSE)
if(DEFINED ENV{CI} AND "$ENV{CI}" STREQUAL "true")
  set(in_ci TRUE)
endif()

find_program(CLANG_FORMAT NAMES clang-format-14 clang-format)
set(version "")
if(CLANG_FORMAT)
  execute_process(COMMAND "${CLANG_FORMAT}" --version OUTPUT_VARIABLE version)
endif()
if(NOT version MATCHES "clang-format version 14\\.")
  if(in_ci)
    message(FATAL_ERROR "clang-format 14 (Debian package clang-format) is needed; found '${version}'")
  endif()
  message("SKIP: clang-format 14 is not installed (found '${CLANG_FORMAT}' ${version})")
  return()
endif()

set(files "")
foreach(dir IN ITEMS src tools tests include)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
       "${SOURCE_DIR}/${dir}/*.c" "${SOURCE_DIR}/${dir}/*.cc" "${SOURCE_DIR}/${dir}/*.cpp"
       "${SOURCE_DIR}/${dir}/*.h" "${SOURCE_DIR}/${dir}/*.hpp")
  list(APPEND files ${found})
endforeach()
list(SORT files)
list(LENGTH files n)
if(n EQUAL 0)
  message(FATAL_ERROR "no C or C++ files found under ${SOURCE_DIR}")
endif()

execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror --style=file ${files}
                WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  string(REGEX MATCHALL "(^|\n)[^\n:]+:[0-9]+:[0-9]+: error:" hits "${err}")
  set(bad "")
  foreach(hit IN LISTS hits)
    string(REGEX REPLACE "^\n?([^\n:]+):[0-9]+:[0-9]+: error:$" "\\1" file "${hit}")
    list(APPEND bad "${file}")
  endforeach()
  list(REMOVE_DUPLICATES bad)
  if(bad)
    list(JOIN bad "\n  " shown)
    message(FATAL_ERROR "files not formatted as .clang-format says (fix with clang-format -i):\n"
                        "  ${shown}")
  endif()
  message(FATAL_ERROR "clang-format failed (${rc}):\n${err}")
endif()
message(STATUS "${n} files formatted as .clang-format says")
