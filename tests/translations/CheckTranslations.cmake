# SPDX-License-Identifier: MIT
# Fails unless the .ts files hold every text of the window's sources, each one
# translated, and no text the sources have dropped. lupdate reads the sources into
# copies of the .ts files, as the pellex_lupdate target does into the files themselves.
#
# In: LUPDATE (the program), LIST (a file that sets PELLEX_TR_SOURCES,
# PELLEX_TR_INCLUDE and PELLEX_TS_FILES), WORK (a folder of its own).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
include("${LIST}")

set(copies)
foreach(ts IN LISTS PELLEX_TS_FILES)
  get_filename_component(name "${ts}" NAME)
  configure_file("${ts}" "${WORK}/${name}" COPYONLY)
  list(APPEND copies "${WORK}/${name}")
endforeach()
execute_process(COMMAND "${LUPDATE}" -locations none -I "${PELLEX_TR_INCLUDE}"
                        ${PELLEX_TR_SOURCES} -ts ${copies}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lupdate failed:\n${output}")
endif()

set(faults)
foreach(copy IN LISTS copies)
  get_filename_component(name "${copy}" NAME)
  file(READ "${copy}" text)
  # One message per list item: its source, and what lupdate found of its translation.
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "</message>" "</message>;" messages "${text}")
  foreach(message IN LISTS messages)
    if(NOT message MATCHES "<source>([^<]*)</source>")
      continue()
    endif()
    set(source "${CMAKE_MATCH_1}")
    if(message MATCHES "type=\"(unfinished|vanished|obsolete)\"")
      set(why "${CMAKE_MATCH_1}")
      if(why STREQUAL "unfinished")
        set(why "not translated")
      else()
        set(why "no longer in the sources")
      endif()
      string(APPEND faults "\n  ${name}: \"${source}\": ${why}")
    elseif(message MATCHES "<translation></translation>|<numerusform></numerusform>")
      string(APPEND faults "\n  ${name}: \"${source}\": empty translation")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Texts of the window that the translations miss (build the "
                      "pellex_lupdate target, then translate them in translations/):${faults}")
endif()
