# The review sheets of every screen (the screens_review target): walks every
# screen and dialog in each language at the default window size (the layout
# test's own walk and check, run_layout.cmake), then has REVIEW lay each
# language's shots out in colour, greyscale and two colour-blind views, in
# OUT/LANG.
foreach(lang ja es en)
  set(shots ${OUT}/shots_${lang})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_AUDIODRIVER=dummy
                          ${CMAKE_COMMAND} -DGAME=${GAME} -DCHECK=${CHECK} -DTEXTS=${TEXTS} -DLANG=${lang}
                          -DSIZE=540x960 -DSCRIPT=${SCRIPT} -DSEED=${SEED} -DOUT=${shots} -P ${RUN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "screens_review: the walk in ${lang} failed:\n${out}\n${err}")
  endif()
  # In the walk's order.
  file(STRINGS ${SCRIPT} lines REGEX "^shot ")
  set(args)
  foreach(line ${lines})
    string(REGEX REPLACE "^shot +" "" png "${line}")
    string(STRIP "${png}" png)
    if(EXISTS ${shots}/${png})
      string(REGEX REPLACE "\\.png$" "" label "${png}")
      list(APPEND args "${lang} ${label}=${shots}/${png}")
    endif()
  endforeach()
  execute_process(COMMAND ${REVIEW} --content ${SOURCE}/content --out ${OUT}/${lang} ${args} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "screens_review: the sheets of ${lang} could not be written")
  endif()
endforeach()
