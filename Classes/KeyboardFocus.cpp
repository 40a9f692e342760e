#include "KeyboardFocus.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// The item's box in world coordinates.
Rect worldBox(const Node* n) {
  const Size s = n->getContentSize();
  const Vec2 a = n->convertToWorldSpace(Vec2(0, 0));
  const Vec2 b = n->convertToWorldSpace(Vec2(s.width, s.height));
  return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

Vec2 centre(const Node* n) {
  const Rect r = worldBox(n);
  return Vec2(r.getMidX(), r.getMidY());
}

bool shownAll(const Node* n) {
  for (; n; n = n->getParent())
    if (!n->isVisible() || n->getDisplayedOpacity() == 0) return false;
  return true;
}

// The menu an item belongs to, enabled or not.
const ExMenu* menuOf(const Node* n) {
  for (n = n->getParent(); n; n = n->getParent())
    if (auto* m = dynamic_cast<const ExMenu*>(n)) return m;
  return nullptr;
}

// Which of the running scene's screens a node is drawn in: the path of
// (z order, arrival) pairs from the scene down, compared lexicographically,
// tells which screen is drawn on top.
std::vector<std::pair<int, unsigned>> drawPath(const Node* n) {
  std::vector<std::pair<int, unsigned>> path;
  for (; n && n->getParent(); n = n->getParent()) path.push_back({n->getLocalZOrder(), n->getOrderOfArrival()});
  std::reverse(path.begin(), path.end());
  return path;
}

void collect(Node* n, std::vector<ExMenuItem*>& out) {
  if (!n->isVisible()) return;
  if (auto* item = dynamic_cast<ExMenuItem*>(n)) {
    out.push_back(item);
    return;
  }
  for (Node* c : n->getChildren()) collect(c, out);
}

}  // namespace

KeyboardFocus* KeyboardFocus::create() {
  return engine::autoreleased(new KeyboardFocus(), [&](KeyboardFocus& f) { return f.init(); });
}

bool KeyboardFocus::init() {
  if (!Node::init()) return false;
  // Any touch but our own presses means the player points again.
  auto* touches = EventListenerTouchOneByOne::create();
  touches->setSwallowTouches(false);
  touches->onTouchBegan = [this](Touch* t, Event*) {
    if (t->getID() != kTouchId) hideRing();
    return false;
  };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
  scheduleUpdate();
  return true;
}

std::vector<ExMenuItem*> KeyboardFocus::candidates() const {
  std::vector<ExMenuItem*> all;
  if (Scene* scene = Director::getInstance()->getRunningScene()) collect(scene, all);
  const Director* d = Director::getInstance();
  const Vec2 o = d->getVisibleOrigin();
  const Size v = d->getVisibleSize();
  const Rect visible(o.x, o.y, v.width, v.height);
  std::vector<ExMenuItem*> usable;
  for (ExMenuItem* item : all) {
    const ExMenu* menu = menuOf(item);
    if (!item->isEnabled() || !menu || !menu->isEnabled() || !shownAll(item)) continue;
    if (!visible.containsPoint(centre(item))) continue;
    usable.push_back(item);
  }
  if (usable.empty()) return usable;
  // Only the screen on top: the buttons whose screen (the scene's child they
  // are drawn in, and so on down) comes last in drawing order.
  auto topOf = [](const ExMenuItem* item) {
    std::vector<std::pair<int, unsigned>> p = drawPath(item);
    if (p.size() > 2) p.resize(2);  // the scene's root layer and the screen in it
    return p;
  };
  std::vector<std::pair<int, unsigned>> top = topOf(usable.front());
  for (const ExMenuItem* item : usable) top = std::max(top, topOf(item));
  std::vector<ExMenuItem*> out;
  for (ExMenuItem* item : usable)
    if (topOf(item) == top) out.push_back(item);
  // Reading order: rows from the top, then left to right.
  std::stable_sort(out.begin(), out.end(), [](const ExMenuItem* a, const ExMenuItem* b) {
    const Vec2 pa = centre(a), pb = centre(b);
    if (std::fabs(pa.y - pb.y) > 40) return pa.y > pb.y;
    return pa.x < pb.x;
  });
  return out;
}

ExMenuItem* KeyboardFocus::defaultFocus(const std::vector<ExMenuItem*>& items) const {
  for (ExMenuItem* item : items)
    if (item->isFocusDefault()) return item;
  return items.empty() ? nullptr : items.front();
}

void KeyboardFocus::moveTowards(float dx, float dy, const std::vector<ExMenuItem*>& items) {
  if (!focused_) {
    focused_ = defaultFocus(items);
    return;
  }
  const Vec2 from = centre(focused_);
  ExMenuItem* best = nullptr;
  float bestScore = 0;
  for (ExMenuItem* item : items) {
    if (item == focused_) continue;
    const Vec2 to = centre(item);
    const float along = (to.x - from.x) * dx + (to.y - from.y) * dy;
    if (along <= 1) continue;
    const float across = std::fabs((to.x - from.x) * dy - (to.y - from.y) * dx);
    // Straight ahead first: a button off to the side counts as farther.
    const float score = along + 2.5f * across;
    if (!best || score < bestScore) {
      best = item;
      bestScore = score;
    }
  }
  if (best) focused_ = best;
}

bool KeyboardFocus::onKey(KeyCode key) {
  const bool move = key == KeyCode::KEY_LEFT_ARROW || key == KeyCode::KEY_RIGHT_ARROW ||
                    key == KeyCode::KEY_UP_ARROW || key == KeyCode::KEY_DOWN_ARROW || key == KeyCode::KEY_TAB;
  const bool press = key == KeyCode::KEY_ENTER || key == KeyCode::KEY_SPACE;
  if (!move && !press) return false;
  const std::vector<ExMenuItem*> items = candidates();
  if (items.empty()) return false;
  if (!focused_ || std::find(items.begin(), items.end(), focused_) == items.end()) focused_ = nullptr;
  if (!shown_ || !focused_) {
    // The first key shows where the focus is; on a screen's main action a
    // press goes straight through (Enter, Enter, ... through the menus).
    shown_ = true;
    time_ = 0;
    focused_ = defaultFocus(items);
    if (move || !focused_) return true;
  }
  switch (key) {
    case KeyCode::KEY_LEFT_ARROW: moveTowards(-1, 0, items); break;
    case KeyCode::KEY_RIGHT_ARROW: moveTowards(1, 0, items); break;
    case KeyCode::KEY_UP_ARROW: moveTowards(0, 1, items); break;
    case KeyCode::KEY_DOWN_ARROW: moveTowards(0, -1, items); break;
    case KeyCode::KEY_TAB: {
      auto it = std::find(items.begin(), items.end(), focused_);
      focused_ = (it == items.end() || it + 1 == items.end()) ? items.front() : *(it + 1);
      break;
    }
    default: {
      // Exactly a tap on the button: the same menu, sounds and rules.
      const Vec2 p = centre(focused_);
      EventDispatcher* ed = Director::getInstance()->getEventDispatcher();
      ed->touchBegan(kTouchId, p);
      ed->touchEnded(kTouchId, p);
      break;
    }
  }
  time_ = 0;
  return true;
}

void KeyboardFocus::hideRing() {
  shown_ = false;
  focused_ = nullptr;
}

void KeyboardFocus::update(float dt) {
  time_ += dt;
  if (!shown_) return;
  // The screen changed under the ring: start again on the new screen's main action.
  const std::vector<ExMenuItem*> items = candidates();
  if (!focused_ || std::find(items.begin(), items.end(), focused_) == items.end()) focused_ = defaultFocus(items);
}

// A rounded ring around the focused button: a warm dark outline under a
// light gold band, breathing gently.
void KeyboardFocus::draw(Renderer* renderer, const Affine& t) {
  if (!shown_ || !focused_ || !renderer) return;
  const Rect box = worldBox(focused_);
  const float pulse = 0.5f + 0.5f * std::sin(time_ * 5.0f);
  const float pad = 10 + 3 * pulse;
  const float x0 = box.getMinX() - pad, y0 = box.getMinY() - pad, x1 = box.getMaxX() + pad, y1 = box.getMaxY() + pad;
  const float radius = std::min(28.0f, std::min(x1 - x0, y1 - y0) / 2);
  constexpr int kCornerSteps = 8;
  // The outline of a rounded rectangle, counter-clockwise from the right edge.
  std::vector<Vec2> path;
  const Vec2 corners[4] = {{x1 - radius, y1 - radius}, {x0 + radius, y1 - radius}, {x0 + radius, y0 + radius},
                           {x1 - radius, y0 + radius}};
  for (int c = 0; c < 4; ++c)
    for (int s = 0; s <= kCornerSteps; ++s) {
      const float a = (float(c) + float(s) / kCornerSteps) * float(M_PI) / 2;
      path.push_back(corners[c] + Vec2(std::cos(a), std::sin(a)) * radius);
    }
  auto band = [&](float inner, float outer, SDL_Color colour) {
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    for (size_t i = 0; i < path.size(); ++i) {
      // Each point moves along its corner's normal, so the band keeps its width.
      const Vec2 p = path[i];
      const size_t c = std::min<size_t>(i / (kCornerSteps + 1), 3);
      Vec2 n = p - corners[c];
      const float len = std::sqrt(n.x * n.x + n.y * n.y);
      n = len > 0 ? n * (1.0f / len) : Vec2(0, 0);
      const Vec2 a = t.apply(p + n * inner), b = t.apply(p + n * outer);
      v.push_back({{a.x, a.y}, colour, {0, 0}});
      v.push_back({{b.x, b.y}, colour, {0, 0}});
    }
    const int n = int(path.size());
    for (int i = 0; i < n; ++i) {
      const int j = (i + 1) % n;
      const int a0 = 2 * i, a1 = 2 * i + 1, b0 = 2 * j, b1 = 2 * j + 1;
      idx.insert(idx.end(), {a0, a1, b0, b0, a1, b1});
    }
    renderer->drawTriangles(nullptr, BlendMode::NORMAL, v.data(), int(v.size()), idx.data(), int(idx.size()));
  };
  const uint8_t alpha = uint8_t(200 + 55 * pulse);
  band(-3, 11, SDL_Color{90, 63, 46, alpha});   // warm dark outline
  band(0, 8, SDL_Color{255, 212, 90, alpha});   // gold
  band(2, 4, SDL_Color{255, 243, 176, alpha});  // light
}
