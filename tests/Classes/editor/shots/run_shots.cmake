# Runs one picture script of the editor in Japanese, Spanish and English,
# each from a clean data folder, into OUT/LANG, and checks that the run
# passed and wrote every `shot` of the script.
foreach(lang ja es en)
  set(dir ${OUT}/${lang})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${GAME} --headless --seed 1 --lang ${lang} --data-dir ${dir}/data --shot-dir ${dir}
                          --script ${SCRIPT}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${SCRIPT} (${lang}) failed (exit ${rc}):\n${out}\n${err}")
  endif()
  file(STRINGS ${SCRIPT} shots REGEX "^shot ")
  foreach(line ${shots})
    string(REGEX REPLACE "^shot +" "" png "${line}")
    string(STRIP "${png}" png)
    if(NOT EXISTS ${dir}/${png})
      message(FATAL_ERROR "${SCRIPT} (${lang}) did not write ${png}")
    endif()
  endforeach()
endforeach()
