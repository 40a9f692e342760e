// Builders of the themed title background, one per texture-set index. Each
// arranges and animates the frames of the loaded theme atlas ("ui_bg.png"
// and "ui_bg_decoNN.png") inside `root`; an index without a builder shows
// the base picture alone.
#pragma once

namespace engine {
class Node;
}

namespace TitleBackground {
void build(engine::Node* root, int textureSet);
}
