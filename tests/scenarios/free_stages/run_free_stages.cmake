# Scenarios of stages from outside the stage list that need more than one
# fixed command line: the daily stage on given days (--today) and a stage
# code carried from one data folder to another (--play-code). Each step is
# the real game, headless, driven by a script of this folder; a failed
# `expect` fails the test, and every `shot` must produce its PNG.
#   MODE=daily  three starts on one data folder: 2026-12-26 (cleared),
#               the 27th (the streak holds), the 29th (a day missed: gone)
#   MODE=code   the owner shares a stage of their list; its code, read from
#               the post, starts a second data folder straight into the same
#               stage; a mistyped code starts at the title, saying why
#   MODE=made   a stage made in the editor (the editor scenario and its
#               restart), shared from the list; its code plays that very
#               stage on a second data folder
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

include(${CMAKE_CURRENT_LIST_DIR}/../RunGame.cmake)
function(run_step name data script)
  if(NOT IS_ABSOLUTE "${script}")
    set(script "${SRC}/${script}")
  endif()
  neko_run_game("${name}: ${script}" ${script} ${OUT}/${data} ${OUT} en ${ARGN})
  set(step_log "${neko_run_log}" PARENT_SCOPE)
endfunction()

# The code in the one post of a data folder's shares (which has its
# picture: the stage's board card).
function(read_shared_code data out)
  file(GLOB posts ${OUT}/${data}/shares/post-*.txt)
  list(LENGTH posts n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "share: ${n} posts in ${OUT}/${data}/shares, not one")
  endif()
  string(REGEX REPLACE "[.]txt$" ".png" picture "${posts}")
  if(NOT EXISTS "${picture}")
    message(FATAL_ERROR "share: the post has no picture (${picture})")
  endif()
  file(SIZE "${picture}" picture_bytes)
  if(picture_bytes LESS 1000)
    message(FATAL_ERROR "share: the post's picture is empty (${picture}, ${picture_bytes} bytes)")
  endif()
  file(STRINGS ${posts} lines)
  set(code "")
  foreach(line ${lines})
    if(line MATCHES "^[A-Za-z0-9_-]+$")
      set(code "${line}")
    endif()
  endforeach()
  if(code STREQUAL "")
    message(FATAL_ERROR "share: no code in the post:\n${lines}")
  endif()
  set(${out} "${code}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "daily")
  run_step(first_day data daily_first_day.txt --today 2026-12-26)
  run_step(next_day data daily_next_day.txt --today 2026-12-27)
  run_step(day_missed data daily_day_missed.txt --today 2026-12-29)
elseif(MODE STREQUAL "code")
  file(COPY ${SRC}/../my_stages_play.data/ DESTINATION ${OUT}/owner)
  run_step(share owner share_from_list.txt)
  read_shared_code(owner code)
  run_step(play_code friend play_code_start.txt --play-code ${code})
  # One character changed: refused with its reason, at the title.
  string(SUBSTRING "${code}" 0 5 head)
  string(SUBSTRING "${code}" 5 1 one)
  string(SUBSTRING "${code}" 6 -1 tail)
  if(one STREQUAL "A")
    set(typo "${head}B${tail}")
  else()
    set(typo "${head}A${tail}")
  endif()
  run_step(bad_code second_friend bad_code_start.txt --play-code ${typo})
  if(NOT step_log MATCHES "stage code refused: the code is damaged")
    message(FATAL_ERROR "bad_code: no refusal in the log:\n${step_log}")
  endif()
elseif(MODE STREQUAL "made")
  run_step(make maker ../editor_make_stage.txt)
  run_step(replay maker ../editor_make_stage.after.txt)
  run_step(share maker share_from_list.txt)
  read_shared_code(maker code)
  file(GLOB made ${OUT}/maker/stages/*.json)
  list(LENGTH made n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "make: ${n} stages in ${OUT}/maker/stages, not one")
  endif()
  # The check names the maker's own file, so it is written here.
  file(WRITE ${OUT}/play_made_code.txt "wait 1\nkey escape\nwait 2.5\nexpect state PLAY\nexpect playing ${made}\nshot play_made_code.png\nquit\n")
  run_step(play_code friend ${OUT}/play_made_code.txt --play-code ${code})
else()
  message(FATAL_ERROR "MODE must be daily, code or made")
endif()
