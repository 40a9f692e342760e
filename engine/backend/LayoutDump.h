// The layout of the screen as a player meets it: every visible node one can
// see or press, with its box and the box of what it actually draws (the ink:
// a label's glyphs, a picture's opaque pixels), in design units, origin
// bottom left, y up. Layout tests read it (script command `dump`) to find
// overlapping buttons, clipped or overflowing text and uneven type.
//
// JSON: {"state": NAME, "visible": [x, y, w, h], "nodes": [{"kind":
// "button"|"label"|"sprite"|"panel", "name": frame or node name, "text":
// label text or null, "rect": [x, y, w, h], "ink": [x, y, w, h],
// "font_size": effective size or null, "enabled": bool, "parent": index or
// null}]}. A node's parent is the nearest listed node above it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

class Node;

struct LayoutNode {
  std::string kind;
  std::string name;
  std::optional<std::string> text;
  Rect rect;
  Rect ink;
  std::optional<float> fontSize;
  bool enabled = true;
  int parent = -1;  // index into Layout::nodes, -1 for none
};

struct Layout {
  std::string state;
  Rect visible;
  std::vector<LayoutNode> nodes;
};

// How the game sees one node. An empty kind leaves the node itself out of
// the list; `descend` false also leaves out everything under it. `inkFrom`,
// when set, is the node whose drawn pixels are this one's ink (a button's
// picture).
struct NodeLook {
  std::string kind;
  std::string name;
  bool enabled = true;
  bool descend = true;
  Node* inkFrom = nullptr;
};
using LayoutClassifier = std::function<NodeLook(Node* node)>;

// Labels are labels (named by their node name), sprites are sprites (named
// by their atlas frame, else their node name), anything else is walked
// through.
NodeLook defaultNodeLook(Node* node);

// Walks `root` in draw order. Hidden nodes, fully transparent ones and their
// children are left out, and so is a node whose box lies wholly outside the
// visible area. `visible` is filled from the director.
Layout collectLayout(Node* root, const LayoutClassifier& classify);

// What a node draws, in world design units: the glyphs of a label, the
// pixels of a sprite's frame with alpha of at least `minAlpha`, else its box.
Rect inkOf(Node* node, int minAlpha = 32);
// A node's content box in world design units (the axis-aligned box of its
// transformed corners).
Rect worldBox(Node* node);

std::string layoutToJson(const Layout& layout);

}  // namespace engine
