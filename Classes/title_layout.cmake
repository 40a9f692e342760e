# neko_title_layout: a theme's title layout as values and its reader
# (Classes/TitleLayout/). No scene graph: the game builds the title from it
# and assetgen-pixel draws the theme's still picture from it. It exposes only
# its own folder, so a tool linking it still cannot include the game's headers.
add_library(neko_title_layout STATIC ${CMAKE_CURRENT_SOURCE_DIR}/TitleLayout/TitleLayout.cpp)
neko_expose_tree(neko_title_layout Classes/TitleLayout)
target_link_libraries(neko_title_layout PUBLIC engine_core picojson)
