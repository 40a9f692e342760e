# One headless run of the game on a script, for the test scripts run with
# cmake -P: GAME is the game. neko_run_game(WHAT SCRIPT DATA SHOTS LANG
# [FLAGS...]) runs SCRIPT with the data folder DATA, relative shots in SHOTS
# and the language LANG (and FLAGS), and fails, saying WHAT, when the run
# fails or when a `shot` of the script wrote no picture. What the run printed
# is left in neko_run_log.
function(neko_run_game what script data shots lang)
  execute_process(COMMAND ${GAME} --headless --seed 1 --lang ${lang} --data-dir ${data} --shot-dir ${shots}
                          --script ${script} ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (exit ${rc}):\n${out}\n${err}")
  endif()
  file(STRINGS ${script} lines REGEX "^shot ")
  foreach(line ${lines})
    string(REGEX REPLACE "^shot +" "" png "${line}")
    string(STRIP "${png}" png)
    if(NOT EXISTS ${shots}/${png})
      message(FATAL_ERROR "${what} did not write ${png}")
    endif()
  endforeach()
  set(neko_run_log "${out}${err}" PARENT_SCOPE)
endfunction()
