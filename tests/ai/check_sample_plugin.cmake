# SPDX-License-Identifier: GPL-3.0-or-later
# Fails unless PLUGIN exports exactly GetName and Evaluate, needs no other
# library or symbol, and carries the SONAME Probelet.dll.
execute_process(COMMAND ${NM} -D --defined-only ${PLUGIN} OUTPUT_VARIABLE defined RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "${NM} failed on ${PLUGIN}")
endif()
string(REGEX MATCHALL "[^ \n]+\n" names "${defined}")
list(TRANSFORM names STRIP)
list(SORT names)
if(NOT names STREQUAL "Evaluate;GetName")
  message(FATAL_ERROR "${PLUGIN} exports ${names}, not exactly Evaluate and GetName")
endif()

execute_process(COMMAND ${NM} -D --undefined-only ${PLUGIN} OUTPUT_VARIABLE undefined)
string(STRIP "${undefined}" undefined)
if(undefined)
  message(FATAL_ERROR "${PLUGIN} needs symbols from elsewhere:\n${undefined}")
endif()

execute_process(COMMAND ${READELF} -d ${PLUGIN} OUTPUT_VARIABLE dynamic)
if(dynamic MATCHES "NEEDED")
  message(FATAL_ERROR "${PLUGIN} links against other libraries:\n${dynamic}")
endif()
if(NOT dynamic MATCHES "Library soname: \\[Probelet\\.dll\\]")
  message(FATAL_ERROR "${PLUGIN} does not carry the SONAME Probelet.dll")
endif()
