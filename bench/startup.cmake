# The bare SDL program that bench/startup.sh times against the game's start.
# Linked against SDL2 alone (not the image, font and mixer libraries the game
# loads), so the comparison shows what the game adds on top of SDL itself.
pkg_check_modules(NEKO_BARE_SDL REQUIRED IMPORTED_TARGET sdl2)
add_executable(bare_sdl_start ${CMAKE_CURRENT_LIST_DIR}/bare_sdl_start.c)
target_link_libraries(bare_sdl_start PRIVATE PkgConfig::NEKO_BARE_SDL)
set_target_properties(bare_sdl_start PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# The title's baseline (bare_pages.c): SDL and SDL_image, reading and
# unscrambling the title's pictures with the deployment key the game has.
pkg_check_modules(NEKO_BARE_IMAGE REQUIRED IMPORTED_TARGET sdl2 SDL2_image)
file(READ ${NEKO_GENERATED_DIR}/neko_deployment.h NEKO_BARE_DEPLOYMENT)
string(REGEX MATCH "kSCRAMBLE_KEY = \"([^\"]*)\"" NEKO_BARE_KEY_LINE "${NEKO_BARE_DEPLOYMENT}")
add_executable(bare_pages ${CMAKE_CURRENT_LIST_DIR}/bare_pages.c)
target_link_libraries(bare_pages PRIVATE PkgConfig::NEKO_BARE_IMAGE)
target_compile_definitions(bare_pages PRIVATE "NEKO_SCRAMBLE_KEY=\"${CMAKE_MATCH_1}\"")
set_target_properties(bare_pages PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# Times the moments a run marks (NEKO_MARKS) from outside the process.
add_executable(time_marks ${CMAKE_CURRENT_LIST_DIR}/time_marks.c)
set_target_properties(time_marks PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# Peak memory of a whole headless session (bench/run).
add_executable(peak_rss ${CMAKE_CURRENT_LIST_DIR}/peak_rss.c)
set_target_properties(peak_rss PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
