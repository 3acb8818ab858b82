# cmake -DOBJDUMP=<objdump> -DMODULE=<dll> -DSTRING_IDS="<id>;..." -P CheckModuleResources.cmake
#
# Fails unless the module's resource directory holds a string table with the bundles of the
# given string ids. Reads the file with the toolchain's objdump, so the check also runs for a
# target whose code this machine cannot execute.
# A module that fails the check is removed, so the next build links it again.
function(reject why)
  file(REMOVE ${MODULE})
  message(FATAL_ERROR "${MODULE} ${why}")
endfunction()

execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  reject("could not be read by ${OBJDUMP}")
endif()
string(FIND "${dump}" "The .rsrc Resource Directory section:" at)
if(at LESS 0)
  reject("has no resource section")
endif()
string(SUBSTRING "${dump}" ${at} -1 resources)
# objdump indents the entries by their depth: types by three spaces, names by five. String
# tables are type 6, one bundle of 16 strings per name.
if(NOT resources MATCHES "\n[0-9a-f]+   Entry: ID: 0x000006,")
  reject("has no string table")
endif()
foreach(id ${STRING_IDS})
  math(EXPR bundle "${id} / 16 + 1" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${bundle}" 2 -1 digits)
  string(LENGTH "${digits}" length)
  while(length LESS 6)
    string(PREPEND digits "0")
    math(EXPR length "${length} + 1")
  endwhile()
  if(NOT resources MATCHES "\n[0-9a-f]+     Entry: ID: 0x${digits},")
    reject("lacks the string table bundle of string ${id}")
  endif()
endforeach()
