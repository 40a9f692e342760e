# The review sheets of the board art (the assets_review target): shoots each
# board of BOARDS ("LEVEL STAGE THEME" triples, shipped stages of content/)
# through the play screen of GAME, then has REVIEW lay the block sheet and
# the shots out in colour, greyscale and two colour-blind views in OUT.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(args)
foreach(board ${BOARDS})
  string(REPLACE " " ";" parts "${board}")
  list(GET parts 0 level)
  list(GET parts 1 stage)
  list(GET parts 2 theme)
  set(name "${level}-${stage}")
  set(stage_file ${SOURCE}/content/stages/level_${level}/stage_${level}_${stage}.json)
  if(NOT EXISTS ${stage_file})
    message(FATAL_ERROR "assets_review: no stage ${stage_file}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_AUDIODRIVER=dummy NEKO_PLAY_STAGE=${stage_file}
                          NEKO_PLAY_THEME=${theme}
                          ${GAME} --headless --seed 1 --lang en --data-dir ${OUT}/${name}/data
                          --shot-dir ${OUT}/${name} --script ${SCRIPT}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${OUT}/${name}/board.png)
    message(FATAL_ERROR "assets_review: the shot of ${name} failed (exit ${rc}):\n${out}\n${err}")
  endif()
  list(APPEND args "level ${level} stage ${stage}, theme ${theme}=${OUT}/${name}/board.png")
endforeach()
execute_process(COMMAND ${REVIEW} --content ${SOURCE}/content --out ${OUT} ${args} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "assets_review: the review sheets could not be written")
endif()
