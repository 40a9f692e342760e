# Runs the soak: four processes in a row on one fresh data folder, each
# playing a slice of the levels and checking, when it starts, the save the
# previous one left. Any non-zero exit, or any sanitizer report in a
# process's output, fails the run.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
if(NOT DEFINED TIME_SCALE)
  set(TIME_SCALE 1)
endif()
set(ENV{SDL_AUDIODRIVER} dummy)
# Leaks are reported at exit and make the process fail; undefined behaviour
# already stops the sanitizer build at the first report.
set(ENV{ASAN_OPTIONS} "detect_leaks=1:abort_on_error=0")
set(ENV{UBSAN_OPTIONS} "print_stacktrace=1:halt_on_error=1")
# Each restart also changes the device language, as a player's phone may:
# every language's screens get played.
set(slices "1 8" "9 15" "16 22" "23 29")
set(langs en ja es en)
set(n 0)
foreach(slice ${slices})
  list(GET langs ${n} lang)
  math(EXPR n "${n} + 1")
  separate_arguments(levels UNIX_COMMAND "${slice}")
  string(TIMESTAMP t0 "%s")
  execute_process(COMMAND ${SOAK} --levels ${levels} --time-scale ${TIME_SCALE} --headless --seed 1 --lang ${lang}
                          --data-dir ${OUT}/data --resources ${RESOURCES}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(TIMESTAMP t1 "%s")
  math(EXPR secs "${t1} - ${t0}")
  file(WRITE ${OUT}/process${n}.log "${out}\n${err}")
  string(REGEX MATCH "soak: [^\n]*done[^\n]*" summary "${out}")
  message(STATUS "soak process ${n} (levels ${slice}, ${lang}): exit ${rc}, ${secs} s; ${summary}")
  if(NOT rc EQUAL 0)
    string(REGEX MATCHALL "SOAK FAILURE[^\n]*" failures "${err}")
    message(FATAL_ERROR "soak process ${n} (levels ${slice}) failed (exit ${rc}): ${failures}\nlog: ${OUT}/process${n}.log")
  endif()
  if(err MATCHES "runtime error:|AddressSanitizer|LeakSanitizer")
    message(FATAL_ERROR "soak process ${n} (levels ${slice}) reported a sanitizer error\nlog: ${OUT}/process${n}.log")
  endif()
endforeach()
