# Turns the module definition into an ELF version script.
#   cmake -DDEF=vornelix.def -DNODE=VORNELIX_1 -DOUT=vornelix.map -P def_to_version_script.cmake
# The OS/2 export names carry the C compiler's leading underscore; ELF C names
# do not, so `_FcInit @2` becomes the global `FcInit;`. Everything else is local.
# Every export belongs to the version node NODE: a program linked against the
# library records `FcInit@VORNELIX_1`, and the loader binds it to no definition
# of the same name that carries another version.
file(STRINGS "${DEF}" lines)
set(in_exports FALSE)
set(names "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "EXPORTS")
    set(in_exports TRUE)
  elseif(in_exports AND line MATCHES "^_([A-Za-z0-9_]+)[ \t]+@([0-9]+)")
    string(APPEND names "    ${CMAKE_MATCH_1};\n")
  elseif(in_exports AND NOT line STREQUAL "")
    message(FATAL_ERROR "unexpected line in EXPORTS of ${DEF}: '${line}'")
  endif()
endforeach()
if(NOT NODE MATCHES "^[A-Z][A-Z0-9_]*$")
  message(FATAL_ERROR "NODE must name the version node, such as VORNELIX_1 (got '${NODE}')")
endif()
if(names STREQUAL "")
  message(FATAL_ERROR "no exports found in ${DEF}")
endif()
set(text "${NODE} {\n  global:\n${names}  local:\n    *;\n};\n")
# Write only on change so that the library does not relink needlessly.
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${text}")
