# Runs one scenario from a clean data folder and checks that it passed and
# that every `shot` in the script produced a PNG. A scenario NAME.txt may have
# a follow-up NAME.after.txt (passed as AFTER): it runs once the first process
# has exited, with the same data folder, so it sees exactly what a player
# restarting the game would see. A folder NAME.data beside the script (passed
# as SEED) is copied in as the data folder before the first run. A follow-up
# whose first line is "# only the cloud copy is kept" starts with everything
# but cloud/ removed from the data folder: a new device restoring from the
# cloud.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
if(SEED)
  file(COPY ${SEED}/ DESTINATION ${OUT}/data)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/RunGame.cmake)
function(run_script script)
  neko_run_game("scenario ${script}" ${script} ${OUT}/data ${OUT} en)
endfunction()

run_script(${SCRIPT})
if(AFTER)
  if(NOT EXISTS ${OUT}/data)
    message(FATAL_ERROR "scenario ${SCRIPT} left no data folder for ${AFTER}")
  endif()
  file(STRINGS ${AFTER} first LIMIT_COUNT 1)
  if(first STREQUAL "# only the cloud copy is kept")
    file(GLOB local LIST_DIRECTORIES true ${OUT}/data/*)
    list(FILTER local EXCLUDE REGEX "/cloud$")
    if(local)
      file(REMOVE_RECURSE ${local})
    endif()
  endif()
  run_script(${AFTER})
endif()
