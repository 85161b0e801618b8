# Builds the translation unit that names every declaration of the public
# header as one language dialect, with the warnings that strict programs turn
# into errors, and links it against the library (or only compiles it, when
# LINK is false: a sanitised library cannot serve an unsanitised program).
#
# Usage: cmake -DCOMPILER=... -DLANGUAGE=c|c++ -DSTD=c89|...|c++20 -DSOURCE=file.c
#              -DINCLUDE=dir -DSYSTEM_INCLUDES=dir1|dir2 -DLIB=libvornelix.so
#              -DLINK=ON|OFF -DOUT=file -P compile.cmake
#
# A compiler that is not installed skips the test (the output says "SKIP:"),
# except in CI, where every compiler of the matrix must be there.

if(NOT COMPILER OR NOT EXISTS "${COMPILER}")
  if(DEFINED ENV{CI} AND "$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "the compiler for ${STD} is not installed; CI needs it")
  endif()
  message("SKIP: no compiler for ${STD} (${COMPILER})")
  return()
endif()

set(flags -std=${STD} -Wall -Wextra -pedantic -Werror -Wundef)
if(LANGUAGE STREQUAL "c")
  list(APPEND flags -x c -Wstrict-prototypes)
else()
  list(APPEND flags -x c++)
endif()
list(APPEND flags "-I${INCLUDE}")
string(REPLACE "|" ";" system_includes "${SYSTEM_INCLUDES}")
foreach(dir IN LISTS system_includes)
  list(APPEND flags -isystem "${dir}")
endforeach()

if(LINK)
  # -x applies to the source only when the library follows "-x none".
  set(command "${COMPILER}" ${flags} "${SOURCE}" -x none "${LIB}" -o "${OUT}")
else()
  set(command "${COMPILER}" ${flags} -c "${SOURCE}" -o "${OUT}.o")
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  string(REPLACE ";" " " shown "${command}")
  message(FATAL_ERROR "the header does not build as ${STD} with ${COMPILER}:\n${shown}\n${out}${err}")
endif()
message(STATUS "the header builds as ${STD} with ${COMPILER}")
