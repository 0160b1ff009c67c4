# Writes a program's AppStream file from its template with the addresses the project publishes;
# while an address is empty, the tags that would name it are left out.
#   cmake -DTEMPLATE=… -DOUTPUT=… -DCALC_HOMEPAGE=… -DCALC_BUG_TRACKER=… -DCALC_SCREENSHOTS=… -P metainfo.cmake
file(READ ${TEMPLATE} text)
foreach(address CALC_HOMEPAGE CALC_BUG_TRACKER)
  if("${${address}}" STREQUAL "")
    string(REGEX REPLACE " *<[^\n]*@${address}@[^\n]*\n" "" text "${text}")
  endif()
endforeach()
if("${CALC_SCREENSHOTS}" STREQUAL "")
  string(REGEX REPLACE " *<screenshots>.*</screenshots>\n" "" text "${text}")
endif()
string(REGEX REPLACE "/+$" "" CALC_SCREENSHOTS "${CALC_SCREENSHOTS}")
foreach(address CALC_HOMEPAGE CALC_BUG_TRACKER CALC_SCREENSHOTS)
  string(REPLACE "&" "&amp;" ${address} "${${address}}")
endforeach()
string(CONFIGURE "${text}" text @ONLY)
file(WRITE ${OUTPUT} "${text}")
