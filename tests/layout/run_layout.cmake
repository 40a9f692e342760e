# Runs the game through every screen with one language and window size,
# then checks every layout it dumped. The pictures it shoots beside the dumps
# are for looking at.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
if(SEED AND IS_DIRECTORY ${SEED})
  file(COPY ${SEED}/ DESTINATION ${OUT}/data)
endif()
# The board and the tray stand where the shape puts them: the content area
# is 1080 wide and centred; on a visible area 1620 high instead of 1920 the
# board sits 150 lower and the tray 300 (the top of the screen comes down).
string(REGEX MATCH "^([0-9]+)x([0-9]+)$" _ ${SIZE})
set(w ${CMAKE_MATCH_1})
set(h ${CMAKE_MATCH_2})
math(EXPR tall "2 * ${h} - 3 * ${w}")
if(tall GREATER 0)
  set(ox 0)
  set(board_dy 0)
  set(tray_dy 0)
else()
  math(EXPR visible_w "1620 * ${w} / ${h}")
  math(EXPR ox "(${visible_w} - 1080) / 2")
  set(board_dy -150)
  set(tray_dy -300)
endif()
# Stage 1-1: one tray block, its hint cell x=3 z=3.
math(EXPR TRAY_X "540 + ${ox}")
math(EXPR TRAY_Y "1680 + ${tray_dy}")
math(EXPR CELL_X "540 + ${ox}")
math(EXPR CELL_Y "1257 + ${board_dy}")
file(READ ${SCRIPT} walk)
string(CONFIGURE "${walk}" walk)
file(WRITE ${OUT}/walk.txt "${walk}")
# Ink is measured on the full-size pages, texel for design unit, whatever
# the size of the walk's window.
# The day is fixed: the daily stage the walk plays is always the same one.
execute_process(COMMAND ${GAME} --headless --seed 1 --lang ${LANG} --size ${SIZE} --full-pages --today 2026-12-26 --data-dir ${OUT}/data
                        --shot-dir ${OUT} --script ${OUT}/walk.txt
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the screen walk failed (exit ${rc}):\n${out}\n${err}")
endif()
file(STRINGS ${SCRIPT} dumps REGEX "^dump ")
set(files)
foreach(line ${dumps})
  string(REGEX REPLACE "^dump +" "" json "${line}")
  string(STRIP "${json}" json)
  if(NOT EXISTS ${OUT}/${json})
    message(FATAL_ERROR "the screen walk did not write ${json}")
  endif()
  list(APPEND files ${OUT}/${json})
endforeach()
execute_process(COMMAND ${CHECK} ${TEXTS} ${LANG} ${files} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "layout faults (${LANG}, ${SIZE}):\n${out}${err}")
endif()
