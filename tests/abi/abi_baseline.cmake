# The committed ABI description of libvornelix.so.1 and the comparison of a
# built library against it (see README.md next to this file).
#
#   compare: describe LIB as the baseline was described and run abidiff; any
#            change that abidiff reports fails (added functions and the
#            changes abidiff itself counts harmless, such as a new
#            enumerator, do not).
#   update:  write the description of LIB over BASELINE. Only from a plain
#            RelWithDebInfo build, so that the baseline never carries the
#            marks of a sanitiser or of a build without debug information.
#
# Usage: cmake -DMODE=compare|update -DLIB=libvornelix.so -DSOURCE_DIR=tree
#              -DHEADERS=tree/include -DBASELINE=libvornelix.so.1.abi -DWORK=dir
#              [-DBUILD_TYPE=... -DSANITIZE=ON|OFF] -P abi_baseline.cmake

# Only what callers see: the exported functions and the types reachable from
# them, with types defined outside the public headers (the records behind
# FcPattern and the other opaque handles) reduced to declarations. No build
# paths, source locations or parameter names, so that the description changes
# only when the interface does; hashed type ids keep an update's diff small.
set(abidw_options --exported-interfaces-only --headers-dir "${HEADERS}" --drop-private-types
                  --no-corpus-path --no-comp-dir-path --no-show-locs --no-elf-needed
                  --no-parameter-names --type-id-style hash)

set(in_ci FALSE)
if(DEFINED ENV{CI} AND "$ENV{CI}" STREQUAL "true")
  set(in_ci TRUE)
endif()

find_program(ABIDW abidw)
find_program(ABIDIFF abidiff)
if(NOT ABIDW OR NOT ABIDIFF)
  if(in_ci OR MODE STREQUAL "update")
    message(FATAL_ERROR "abidw and abidiff (Debian package abigail-tools) are needed")
  endif()
  message("SKIP: abidw or abidiff not installed (Debian package abigail-tools)")
  return()
endif()

if(MODE STREQUAL "update")
  if(NOT BUILD_TYPE STREQUAL "RelWithDebInfo" OR SANITIZE)
    message(FATAL_ERROR "update the ABI baseline from the default preset's build "
                        "(RelWithDebInfo, no sanitiser), not from this one "
                        "(${BUILD_TYPE}, sanitiser ${SANITIZE})")
  endif()
  set(target "${BASELINE}")
elseif(MODE STREQUAL "compare")
  file(MAKE_DIRECTORY "${WORK}")
  set(target "${WORK}/libvornelix.so.1.abi")
else()
  message(FATAL_ERROR "MODE must be compare or update")
endif()

execute_process(COMMAND "${ABIDW}" ${abidw_options} --out-file "${target}" "${LIB}"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "abidw failed on ${LIB} (${rc}):\n${err}")
endif()
# The translation units keep their names, relative to the source tree, so
# that the description does not depend on where the tree is checked out.
# (abidw's --short-locs would cut them to base names, and abidiff merges the
# three "api.cpp" units into one and loses types.)
file(READ "${target}" description)
string(REPLACE "path='${SOURCE_DIR}/" "path='" description "${description}")
file(WRITE "${target}" "${description}")
# Without debug information abidw sees symbols but no types, and a
# comparison would find nothing to compare.
if(NOT description MATCHES "<function-decl ")
  if(MODE STREQUAL "update")
    message(FATAL_ERROR "${LIB} has no debug information to describe")
  endif()
  message("SKIP: ${LIB} carries no debug information; build with -g to compare its ABI")
  return()
endif()
if(MODE STREQUAL "update")
  message(STATUS "wrote ${BASELINE}; review its diff and commit it with the change")
  return()
endif()

execute_process(COMMAND "${ABIDIFF}" --no-added-syms "${BASELINE}" "${target}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  # abidiff's status is a bit set: 1 error, 2 usage, 4 change, 8 incompatible.
  message(FATAL_ERROR
          "the ABI of ${LIB} differs from the committed baseline (abidiff status ${rc}):\n"
          "${out}${err}\n"
          "If the change is meant, update the baseline deliberately "
          "(cmake --build build --target abi_baseline) and commit it; see tests/abi/README.md.")
endif()
message(STATUS "the ABI matches ${BASELINE}")
