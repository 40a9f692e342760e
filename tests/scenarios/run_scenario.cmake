# Runs one scenario from a clean data folder and checks that it passed and
# that every `shot` in the script produced a PNG.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${GAME} --headless --seed 1 --lang en --data-dir ${OUT}/data --shot-dir ${OUT}
                        --script ${SCRIPT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scenario failed (exit ${rc}):\n${out}\n${err}")
endif()
file(STRINGS ${SCRIPT} shots REGEX "^shot ")
foreach(line ${shots})
  string(REGEX REPLACE "^shot +" "" png "${line}")
  if(NOT EXISTS ${OUT}/${png})
    message(FATAL_ERROR "scenario did not write ${png}")
  endif()
endforeach()
