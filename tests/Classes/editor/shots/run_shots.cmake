# Runs one picture script of the editor in Japanese, Spanish and English,
# each from a clean data folder, into OUT/LANG, and checks that the run
# passed and wrote every `shot` of the script.
include(${CMAKE_CURRENT_LIST_DIR}/../../../scenarios/RunGame.cmake)
foreach(lang ja es en)
  set(dir ${OUT}/${lang})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  neko_run_game("${SCRIPT} (${lang})" ${SCRIPT} ${dir}/data ${dir} ${lang})
endforeach()
