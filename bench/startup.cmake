# The bare SDL program that bench/startup.sh times against the game's start.
# Linked against SDL2 alone (not the image, font and mixer libraries the game
# loads), so the comparison shows what the game adds on top of SDL itself.
pkg_check_modules(NEKO_BARE_SDL REQUIRED IMPORTED_TARGET sdl2)
add_executable(bare_sdl_start ${CMAKE_CURRENT_LIST_DIR}/bare_sdl_start.c)
target_link_libraries(bare_sdl_start PRIVATE PkgConfig::NEKO_BARE_SDL)
set_target_properties(bare_sdl_start PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# Peak memory of a whole headless session (bench/run).
add_executable(peak_rss ${CMAKE_CURRENT_LIST_DIR}/peak_rss.c)
set_target_properties(peak_rss PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
