/*
 * Walks a scene graph, records what shows of it as a flat list in world coordinates, and writes
 * that list as JSON. collectLayout sets the visible area and starts walk, which carries the
 * accumulated opacity, the clip box and the index of the nearest recorded ancestor down the tree.
 * A classifier, or defaultNodeLook without one, decides whether a node is recorded and whether its
 * children are visited. layoutToJson works from the finished Layout alone and never touches the
 * scene.
 */
#include "engine/backend/LayoutDump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include "engine/asset/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/PageView.h"

namespace engine {

namespace {
// Needs at least one point, since p[0] seeds the bounds; the points may come in any order, so
// mirrored corners still give a positive size.
Rect boxOfPoints(const Vec2* p, int n) {
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (int i = 1; i < n; ++i) {
    x0 = std::min(x0, p[i].x);
    x1 = std::max(x1, p[i].x);
    y0 = std::min(y0, p[i].y);
    y1 = std::max(y1, p[i].y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

// All four corners are transformed because a rotation can make any of them the extreme. The result
// is axis-aligned: a 10 by 10 box turned 45 degrees comes back about 14.1 by 14.1.
Rect toWorld(Node* node, const Rect& local) {
  const Affine t = node->getNodeToWorldTransform();
  const Vec2 c[4] = {t.apply({local.getMinX(), local.getMinY()}), t.apply({local.getMaxX(), local.getMinY()}),
                     t.apply({local.getMinX(), local.getMaxY()}), t.apply({local.getMaxX(), local.getMaxY()})};
  return boxOfPoints(c, 4);
}

// A sprite's ink depends only on its texture, rectangle and flips; the
// same frames come back on every screen, and scanning a page region is slow.
Rect spriteInk(Sprite* s, int minAlpha) {
  static std::map<std::tuple<const Texture2D*, float, float, float, float, bool, bool, int>, Rect> cache;
  const Rect& r = s->getTextureRect();
  // The ink is in the sprite's own coordinates, so position and scale stay out of the key;
  // minAlpha is in it because each threshold can give a different box.
  const auto key = std::make_tuple(s->getTexture(), r.origin.x, r.origin.y, r.size.width, r.size.height,
                                   s->isFlippedX(), s->isFlippedY(), minAlpha);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  const Rect ink = s->getInkRect(minAlpha);
  cache.emplace(key, ink);
  return ink;
}

// Touching edges count as outside: a box ending at x = 10 does not show in an area starting there.
bool outside(const Rect& r, const Rect& area) {
  return r.getMaxX() <= area.getMinX() || r.getMinX() >= area.getMaxX() || r.getMaxY() <= area.getMinY() ||
         r.getMinY() >= area.getMaxY();
}

// Without overlap both sizes are 0, never negative: spans 0..10 and 20..30 give x0 = 20, x1 = 10
// and an empty box at 20. walk relies on this to drop clipped nodes.
Rect intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.getMinX(), b.getMinX()), x1 = std::min(a.getMaxX(), b.getMaxX());
  const float y0 = std::max(a.getMinY(), b.getMinY()), y1 = std::min(a.getMaxY(), b.getMaxY());
  if (x1 <= x0 || y1 <= y0) return Rect(x0, y0, 0, 0);
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

// The world box a node shows its children in, when it clips them: a page
// view its own box, a clipping node its stencil's box (a colour layer or a
// sprite: the scissor case). Nothing for other nodes.
std::optional<Rect> clipOf(Node* node) {
  if (dynamic_cast<ui::PageView*>(node)) return worldBox(node);
  auto* clipping = dynamic_cast<ClippingNode*>(node);
  // An inverted clipping node shows what lies outside its stencil, which no single box can bound,
  // so it counts as not clipping.
  if (!clipping || clipping->isInverted() || !clipping->getStencil()) return std::nullopt;
  Node* stencil = clipping->getStencil();
  const Affine t = clipping->getNodeToWorldTransform() * stencil->getNodeToParentTransform();
  const Size& s = stencil->getContentSize();
  const Vec2 c[4] = {t.apply({0, 0}), t.apply({s.width, 0}), t.apply({0, s.height}), t.apply({s.width, s.height})};
  return boxOfPoints(c, 4);
}

void walk(Node* node, float opacity, int parent, std::optional<Rect> clip, const LayoutClassifier& classify,
          Layout& out) {
  if (!node->isVisible()) return;
  opacity *= node->getOpacity() / 255.0f;
  // Opacity multiplies down the tree and a faint node takes its whole subtree along: two nested
  // nodes at 25 of 255 give about 0.0096 and are skipped.
  if (opacity <= 0.01f) return;
  const NodeLook look = classify ? classify(node) : defaultNodeLook(node);
  int self = parent;
  if (!look.kind.empty()) {
    LayoutNode n;
    n.kind = look.kind;
    n.name = look.name;
    n.rect = worldBox(node);
    n.enabled = look.enabled;
    n.parent = parent;
    if (auto* label = dynamic_cast<Label*>(node)) {
      n.text = label->getString();
      // What the player reads: the size scaled as the label is drawn.
      const Affine t = label->getNodeToWorldTransform();
      // The root of the determinant is the mean scale of both axes: 24 scaled by 2 and 2 gives 48,
      // by 2 and 0.5 stays 24. fabs keeps mirrored labels from yielding NaN.
      n.fontSize = label->getFontSize() * std::sqrt(std::fabs(t.a * t.d - t.b * t.c));
    }
    n.ink = inkOf(look.inkFrom ? look.inkFrom : node);
    if (clip) {
      // What the player sees of it; wholly clipped away, it is not there.
      n.rect = intersect(n.rect, *clip);
      n.ink = intersect(n.ink, *clip);
    }
    // A node with an empty or off-screen box is not recorded, yet its children are still visited,
    // as they may lie outside it; they then link to this node's nearest recorded ancestor.
    const bool empty = n.rect.size.width <= 0 || n.rect.size.height <= 0;
    if (!empty && !outside(n.rect, out.visible)) {
      out.nodes.push_back(std::move(n));
      self = static_cast<int>(out.nodes.size()) - 1;
    }
  }
  if (!look.descend) return;
  // A node's own clip applies to its children only; its record above used the inherited one.
  // Nested clips can only shrink, and an empty one leaves every descendant unrecorded.
  if (const std::optional<Rect> own = clipOf(node)) clip = clip ? intersect(*clip, *own) : *own;
  node->sortAllChildren();
  for (Node* child : node->getChildren()) walk(child, opacity, self, clip, classify, out);
}
}  // namespace

Rect worldBox(Node* node) {
  const Size& s = node->getContentSize();
  return toWorld(node, Rect(0, 0, s.width, s.height));
}

// A label or sprite without ink gets a zero-size box at its world box's origin; other node types
// count as inked all over.
Rect inkOf(Node* node, int minAlpha) {
  if (auto* label = dynamic_cast<Label*>(node)) {
    const Rect ink = label->getInkRect(minAlpha);
    return ink.size.width > 0 ? toWorld(node, ink) : Rect(worldBox(node).origin, Size::ZERO);
  }
  if (auto* sprite = dynamic_cast<Sprite*>(node)) {
    const Rect ink = spriteInk(sprite, minAlpha);
    return ink.size.width > 0 ? toWorld(node, ink) : Rect(worldBox(node).origin, Size::ZERO);
  }
  return worldBox(node);
}

NodeLook defaultNodeLook(Node* node) {
  NodeLook look;
  // The test uses the layer's own opacity, out of 255, not the product walk keeps. A fainter layer
  // leaves kind empty and so is not recorded.
  if (auto* layer = dynamic_cast<LayerColor*>(node); layer && layer->getOpacity() >= 100) {
    // A colour layer one cannot see through is a backdrop: what lies under
    // it is out of reach.
    look.kind = "panel";
    look.name = node->getName().empty() ? "backdrop" : node->getName();
  } else if (dynamic_cast<Label*>(node)) {
    look.kind = "label";
    look.name = node->getName();
  } else if (auto* sprite = dynamic_cast<Sprite*>(node)) {
    look.kind = "sprite";
    look.name = SpriteFrameCache::getInstance()->nameOf(sprite->getSpriteFrame());
    if (look.name.empty()) look.name = node->getName();
  }
  return look;
}

Layout collectLayout(Node* root, const LayoutClassifier& classify) {
  Layout out;
  Director* d = Director::getInstance();
  // Must be set before walk, which tests each box against it.
  out.visible = Rect(d->getVisibleOrigin(), d->getVisibleSize());
  if (root) walk(root, 1.0f, -1, std::nullopt, classify, out);
  return out;
}

namespace {
void appendString(std::string& o, const std::string& s) {
  o += '"';
  // Unsigned, so that UTF-8 bytes from 0x80 up do not compare below 0x20 as negative chars; they
  // pass through unchanged.
  for (unsigned char c : s) {
    switch (c) {
      case '"': o += "\\\""; break;
      case '\\': o += "\\\\"; break;
      case '\n': o += "\\n"; break;
      case '\r': o += "\\r"; break;
      case '\t': o += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          o += buf;
        } else {
          o += static_cast<char>(c);
        }
    }
  }
  o += '"';
}

void appendNumber(std::string& o, float v) {
  char buf[32];
  // JSON has no NaN or infinity, so those are written as 0.0.
  std::snprintf(buf, sizeof buf, "%.1f", std::isfinite(v) ? static_cast<double>(v) : 0.0);
  o += buf;
}

void appendRect(std::string& o, const Rect& r) {
  o += '[';
  appendNumber(o, r.origin.x);
  o += ", ";
  appendNumber(o, r.origin.y);
  o += ", ";
  appendNumber(o, r.size.width);
  o += ", ";
  appendNumber(o, r.size.height);
  o += ']';
}
}  // namespace

std::string layoutToJson(const Layout& layout) {
  std::string o = "{\"state\": ";
  appendString(o, layout.state);
  o += ", \"visible\": ";
  appendRect(o, layout.visible);
  o += ", \"nodes\": [";
  for (size_t i = 0; i < layout.nodes.size(); ++i) {
    const LayoutNode& n = layout.nodes[i];
    o += i ? ",\n  " : "\n  ";
    o += "{\"kind\": ";
    appendString(o, n.kind);
    o += ", \"name\": ";
    appendString(o, n.name);
    o += ", \"text\": ";
    // A label with no text gives an empty string, while null marks a node that is not a label.
    if (n.text) appendString(o, *n.text);
    else o += "null";
    o += ", \"rect\": ";
    appendRect(o, n.rect);
    o += ", \"ink\": ";
    appendRect(o, n.ink);
    o += ", \"font_size\": ";
    if (n.fontSize) appendNumber(o, *n.fontSize);
    else o += "null";
    o += ", \"enabled\": ";
    o += n.enabled ? "true" : "false";
    o += ", \"parent\": ";
    // The index points into this same nodes array, where a parent always precedes its children; 0
    // is a valid parent and -1 becomes null.
    o += n.parent >= 0 ? std::to_string(n.parent) : "null";
    o += '}';
  }
  o += "\n]}\n";
  return o;
}

}  // namespace engine
