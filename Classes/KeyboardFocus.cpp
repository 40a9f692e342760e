#include "KeyboardFocus.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "MainScene.h"
#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Slider.h"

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

void collect(Node* n, std::vector<Node*>& out) {
  if (!n->isVisible()) return;
  if (dynamic_cast<ExMenuItem*>(n) || dynamic_cast<ui::Slider*>(n)) {
    out.push_back(n);
    return;
  }
  for (Node* c : n->getChildren()) collect(c, out);
}

bool usable(const Node* n) {
  if (auto* item = dynamic_cast<const ExMenuItem*>(n)) {
    const ExMenu* menu = menuOf(item);
    return item->isEnabled() && menu && menu->isEnabled();
  }
  auto* slider = dynamic_cast<const ui::Slider*>(n);
  return slider && slider->isEnabled() && slider->isTouchEnabled();
}

bool isMoveKey(EventKeyboard::KeyCode key) {
  using K = EventKeyboard::KeyCode;
  return key == K::KEY_LEFT_ARROW || key == K::KEY_RIGHT_ARROW || key == K::KEY_UP_ARROW || key == K::KEY_DOWN_ARROW ||
         key == K::KEY_TAB;
}

bool isPressKey(EventKeyboard::KeyCode key) {
  return key == EventKeyboard::KeyCode::KEY_ENTER || key == EventKeyboard::KeyCode::KEY_SPACE;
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
  EventDispatcher* ed = Director::getInstance()->getEventDispatcher();
  ed->addEventListenerWithSceneGraphPriority(touches, this);
  // A controller has no pointer to fall back on: its first button of any
  // kind shows where the focus is. This listener hears a key before the
  // root's does (the ring is drawn over the root) and never keeps it; the
  // arrows and the press keep their own first-key rule in onKey().
  auto* keys = EventListenerKeyboard::create();
  keys->onKeyPressed = [this, ed](KeyCode key, Event*) {
    if (shown_ || ed->getLastInput() != InputDevice::CONTROLLER || isMoveKey(key) || isPressKey(key)) return;
    const std::vector<Node*> items = candidates();
    if (!items.empty()) show(items);
  };
  ed->addEventListenerWithSceneGraphPriority(keys, this);
  scheduleUpdate();
  return true;
}

std::vector<Node*> KeyboardFocus::candidates() const {
  std::vector<Node*> all;
  if (Scene* scene = Director::getInstance()->getRunningScene()) collect(scene, all);
  const Director* d = Director::getInstance();
  const Vec2 o = d->getVisibleOrigin();
  const Size v = d->getVisibleSize();
  const Rect visible(o.x, o.y, v.width, v.height);
  std::vector<Node*> reachable;
  for (Node* item : all) {
    if (!usable(item) || !shownAll(item)) continue;
    if (!visible.containsPoint(centre(item))) continue;
    reachable.push_back(item);
  }
  if (reachable.empty()) return reachable;
  // Only the screen on top: the buttons whose screen (the scene's child they
  // are drawn in, and so on down) comes last in drawing order.
  auto topOf = [](const Node* item) {
    std::vector<std::pair<int, unsigned>> p = drawPath(item);
    if (p.size() > 2) p.resize(2);  // the scene's root layer and the screen in it
    return p;
  };
  std::vector<std::pair<int, unsigned>> top = topOf(reachable.front());
  for (const Node* item : reachable) top = std::max(top, topOf(item));
  std::vector<Node*> out;
  for (Node* item : reachable)
    if (topOf(item) == top) out.push_back(item);
  // Reading order: rows from the top, then left to right.
  std::stable_sort(out.begin(), out.end(), [](const Node* a, const Node* b) {
    const Vec2 pa = centre(a), pb = centre(b);
    if (std::fabs(pa.y - pb.y) > 40) return pa.y > pb.y;
    return pa.x < pb.x;
  });
  return out;
}

Node* KeyboardFocus::defaultFocus(const std::vector<Node*>& items) const {
  for (Node* n : items)
    if (auto* item = dynamic_cast<ExMenuItem*>(n); item && item->isFocusDefault()) return item;
  return items.empty() ? nullptr : items.front();
}

void KeyboardFocus::show(const std::vector<Node*>& items) {
  shown_ = true;
  time_ = 0;
  focused_ = defaultFocus(items);
}

void KeyboardFocus::moveTowards(float dx, float dy, const std::vector<Node*>& items) {
  if (!focused_) {
    focused_ = defaultFocus(items);
    return;
  }
  const Vec2 from = centre(focused_);
  Node* best = nullptr;
  float bestScore = 0;
  for (Node* item : items) {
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
  const bool move = isMoveKey(key);
  const bool press = isPressKey(key);
  if (!move && !press) return false;
  const std::vector<Node*> items = candidates();
  if (items.empty()) return false;
  if (!focused_ || std::find(items.begin(), items.end(), focused_) == items.end()) focused_ = nullptr;
  if (!shown_ || !focused_) {
    // The first key shows where the focus is; on a screen's main action a
    // press goes straight through (Enter, Enter, ... through the menus).
    show(items);
    if (move || !focused_) return true;
  }
  time_ = 0;
  if (auto* slider = dynamic_cast<ui::Slider*>(focused_)) {
    // Left and right move the knob to the next tenth that way (the same
    // change a drag there makes); a press has nothing to do.
    const int p = slider->getPercent();
    if (key == KeyCode::KEY_RIGHT_ARROW) {
      slider->changePercent((p / kSliderStep + 1) * kSliderStep);
      return true;
    }
    if (key == KeyCode::KEY_LEFT_ARROW) {
      slider->changePercent(((p + kSliderStep - 1) / kSliderStep - 1) * kSliderStep);
      return true;
    }
    if (press) return true;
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
      // Exactly a tap on the button: the same menu, sounds and rules. The
      // tap is the keys' doing, not the pointer's.
      const Vec2 p = centre(focused_);
      EventDispatcher* ed = Director::getInstance()->getEventDispatcher();
      const InputDevice by = ed->getLastInput();
      ed->touchBegan(kTouchId, p);
      ed->setLastInput(by);  // before the button's action, which may open a screen that asks
      ed->touchEnded(kTouchId, p);
      break;
    }
  }
  return true;
}

void KeyboardFocus::showRing() {
  const std::vector<Node*> items = candidates();
  if (!items.empty()) show(items);
}

void KeyboardFocus::hideRing() {
  shown_ = false;
  focused_ = nullptr;
}

void KeyboardFocus::update(float dt) {
  time_ += dt;
  if (!shown_) return;
  // The mouse moved: the player points again.
  if (Director::getInstance()->getEventDispatcher()->getLastInput() == InputDevice::POINTER) {
    hideRing();
    return;
  }
  // The screen changed under the ring: start again on the new screen's main
  // action; back on the play screen (a dialog over it closed), its own
  // cursor and picked block show where the keys act, so the ring goes.
  const std::vector<Node*> items = candidates();
  const bool lost = !focused_ || std::find(items.begin(), items.end(), focused_) == items.end();
  if (lost && MainScene::getInstance() && MainScene::getInstance()->getState() == MainScene::PLAY) {
    hideRing();
    return;
  }
  if (lost) focused_ = defaultFocus(items);
}

// A rounded ring around the focused button: a warm dark outline under a
// light gold band, breathing gently.
void KeyboardFocus::draw(Renderer* renderer, const Affine& t) {
  if (!shown_ || !focused_ || !renderer) return;
  const Rect box = worldBox(focused_);
  const float pulse = 0.5f + 0.5f * std::sin(time_ * 5.0f);
  // A slider's box already has room above and below its bar, where its
  // label sits close; its end caps stand out beyond it at the sides.
  const bool slider = dynamic_cast<ui::Slider*>(focused_) != nullptr;
  const float padX = (slider ? 16 : 10) + 3 * pulse, padY = (slider ? 0 : 10) + 3 * pulse;
  const float x0 = box.getMinX() - padX, y0 = box.getMinY() - padY, x1 = box.getMaxX() + padX,
              y1 = box.getMaxY() + padY;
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

InputWay currentInputWay() {
  switch (Director::getInstance()->getEventDispatcher()->getLastInput()) {
    case InputDevice::KEYBOARD: return InputWay::KEYS;
    case InputDevice::CONTROLLER: return InputWay::PAD;
    case InputDevice::POINTER: break;
  }
  return InputWay::POINTER;
}

// Controller buttons go by the names printed on the common pads (A B X Y,
// LB RB, Start); the d-pad is "十字キー" and "cruceta" to the players who
// use those words.
std::string dropKeysCaption(InputWay way, int language) {
  const bool ja = language == 9, es = language == 5;
  switch (way) {
    case InputWay::KEYS:
      return ja ? "1〜7 えらぶ　やじるし うごかす　Enter おとす　S スタート"
             : es ? "1–7 elegir   flechas mover   Enter soltar   S empezar"
                  : "1–7 pick   arrows move   Enter drop   S start";
    case InputWay::PAD:
      return ja ? "LB/RB えらぶ　十字キー うごかす　A おとす　Start スタート"
             : es ? "LB/RB elegir   cruceta mover   A soltar   Start empezar"
                  : "LB/RB pick   D-pad move   A drop   Start go";
    case InputWay::POINTER: break;
  }
  return "";
}

std::string retryKeysCaption(InputWay way, int language) {
  const bool ja = language == 9, es = language == 5;
  switch (way) {
    case InputWay::KEYS:
      return ja ? "Z ひとつもどす　H ヒント" : es ? "Z deshacer   H pista" : "Z undo   H hint";
    case InputWay::PAD:
      return ja ? "X ひとつもどす　Y ヒント" : es ? "X deshacer   Y pista" : "X undo   Y hint";
    case InputWay::POINTER: break;
  }
  return "";
}
