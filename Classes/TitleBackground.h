// The themed title background. Each theme's layout is data beside its art,
// "themes/theme_NN/title.json" in the packaged tree, read without the scene
// graph by TitleLayout/TitleLayout.h: how the base picture "ui_bg.png" is
// shown, and a list of layers that arrange and animate the frames of the
// loaded theme atlas inside `root`. A missing or broken layout logs one line
// and shows the base picture alone.
#pragma once

#include "TitleLayout/TitleLayout.h"

namespace engine {
class Node;
}

namespace TitleBackground {

// Builds theme `textureSet`'s title from its packaged layout.
void build(engine::Node* root, int textureSet);
void build(engine::Node* root, const Layout& layout);

}  // namespace TitleBackground
