#include "TitleBackground.h"

#include <picojson.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "Extension/ExHSVAction.h"
#include "Extension/ExLoopLayer.h"
#include "Helper.h"
#include "engine/action/Actions.h"
#include "engine/asset/FileUtils.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace TitleBackground {

namespace {

struct Geo {
  float ox, oy, W, H, cx, cy, top, SI, TI, contentTop;
  Geo() {
    auto* d = Director::getInstance();
    ox = d->getVisibleOrigin().x;
    oy = d->getVisibleOrigin().y;
    W = d->getVisibleSize().width;
    H = d->getVisibleSize().height;
    cx = ox + W / 2;
    cy = oy + H / 2;
    top = oy + H;
    SI = W > 1080 ? (W - 1080) / 2 : 0;
    TI = H > 1920 ? (H - 1920) / 2 : 0;
    contentTop = cy + 960;
  }
};

// The edges stand in by the content's inset on a screen wider or taller
// than the 1080 x 1920 content, so edge decorations stay with the content.
Vec2 place(const Place& p) {
  const Geo g;
  float x = 0, y = 0;
  switch (p.x) {
    case Place::LEFT: x = g.ox + p.dx + g.SI; break;
    case Place::CENTER_X: x = g.cx + p.dx; break;
    case Place::RIGHT: x = g.ox + g.W + p.dx - g.SI; break;
  }
  switch (p.y) {
    case Place::BOTTOM: y = g.oy + p.dy + g.TI; break;
    case Place::CENTER_Y: y = g.cy + p.dy; break;
    case Place::TOP: y = g.top + p.dy - g.TI; break;
    case Place::CONTENT_TOP: y = g.contentTop + p.dy; break;
  }
  return Vec2(x, y);
}

Sprite* sprite(const std::string& frame) {
  Sprite* s = Sprite::createWithSpriteFrameName(frame);
  return s ? s : Sprite::create();
}

float rnd(double lo, double hi) { return static_cast<float>(Helper::getRand(lo, hi)); }

float draw(const Range& r) { return r.drawn ? rnd(r.lo, r.hi) : static_cast<float>(r.lo); }

ActionInterval* sine(ActionInterval* a) { return EaseSineInOut::create(a); }

void swing(Node* n) {
  n->setRotation(5);
  n->runAction(RepeatForever::create(Sequence::create(sine(RotateBy::create(3, -20)), sine(RotateBy::create(3, 20)),
                                                      nullptr)));
}

void bob(Node* n, float d) {
  n->runAction(RepeatForever::create(
      Sequence::create(sine(MoveBy::create(3, Vec2(0, d))), sine(MoveBy::create(3, Vec2(0, -d))), nullptr)));
}

void driftLeft(Node* n, float speed, const Layer& layer) {
  const Geo g;
  const float w = n->getContentSize().width;
  Vec2 left(g.ox - w / 2, n->getPositionY());
  Vec2 right(g.ox + g.W + w / 2, n->getPositionY());
  if (layer.between) {
    left.x = g.ox + layer.leftX;
    right.x = g.ox + layer.rightX;
  }
  // First leg from where it stands, then the full crossing for ever.
  const float full = (right.x - left.x) / speed;
  n->runAction(Sequence::create(Helper::createMoveToWithSpeed(speed, left, n), engine::Place::create(right),
                                CallFunc::create([n, left, right, full] {
                                  n->runAction(RepeatForever::create(Sequence::create(
                                      MoveTo::create(full, left), engine::Place::create(right), nullptr)));
                                }),
                                nullptr));
}

// One leg of `by`, then back to the start, for ever.
void scrollBack(Node* n, const Vec2& by, float speed) {
  const float length = std::hypot(by.x, by.y);
  n->runAction(RepeatForever::create(
      Sequence::create(MoveBy::create(length / speed, by), engine::Place::create(n->getPosition()), nullptr)));
}

void glowPulse(Sprite* s) {
  Helper::setBlendFuncAdd(s);
  s->runAction(RepeatForever::create(
      Sequence::create(sine(FadeOut::create(3)), sine(FadeIn::create(3)), nullptr)));
}

// --- the endless movers: each leg ends by starting the next one afresh ---

using Shared = std::shared_ptr<const Layer>;

void risingBubble(Sprite* s, const Shared& L) {
  const Geo g;
  const float sc = draw(L->scale);
  s->stopAllActions();
  s->setScale(sc);
  s->setVisible(true);
  s->setPosition(g.ox + rnd(0, g.W) + g.SI, g.oy - 100 + g.TI);
  const float dist = g.H + 100;
  s->runAction(Sequence::create(MoveBy::create(dist / (sc * L->speed), Vec2(0, dist)),
                                CallFunc::create([s, L] { risingBubble(s, L); }), nullptr));
  const float t = (1 - sc) * 3;
  s->runAction(RepeatForever::create(Sequence::create(sine(MoveBy::create(t, Vec2(sc * L->sway, 0))),
                                                      sine(MoveBy::create(t, Vec2(-sc * L->sway, 0))), nullptr)));
}

// The frame a riser starts a climb with: with wings, the first of a pair
// (the second is the wing beat); otherwise one of the frames, as weighted.
int pickRiserFrame(const Layer& L) {
  const int n = static_cast<int>(L.frames.size());
  if (L.flap > 0) return 2 * Helper::getRand(0, n / 2 - 1);
  if (L.weights.empty()) return Helper::getRand(0, n - 1);
  int total = 0;
  for (int w : L.weights) total += w;
  int r = Helper::getRand(0, total - 1);
  for (int i = 0; i < n; ++i) {
    if (r < L.weights[static_cast<size_t>(i)]) return i;
    r -= L.weights[static_cast<size_t>(i)];
  }
  return n - 1;
}

void risingFlapper(Sprite* s, float y0, const Shared& L) {
  const Geo g;
  const int n = pickRiserFrame(*L);
  const float sc = draw(L->scale);
  if (y0 < 0) y0 = -500;
  s->stopAllActions();
  Helper::changeSpriteFrameWithSpriteFrameName(s, L->frames[static_cast<size_t>(n)]);
  s->setScale(sc);
  s->setPosition(g.ox + rnd(0, g.W) + g.SI, g.oy + y0 + g.TI);
  const float dist = g.H - y0 + 500;
  s->runAction(Sequence::create(MoveBy::create(dist / (L->speed * sc * sc * sc), Vec2(0, dist)),
                                CallFunc::create([s, L] { risingFlapper(s, -1, L); }), nullptr));
  if (L->flap > 0) {
    s->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(L->flap),
        ExChangeSpriteFrame::createWithSpriteFrameName(L->frames[static_cast<size_t>(n + 1)]),
        DelayTime::create(L->flap), ExChangeSpriteFrame::createWithSpriteFrameName(L->frames[static_cast<size_t>(n)]),
        nullptr)));
  }
}

void fallingSpinner(Sprite* s, float y0, const Shared& L) {
  const Geo g;
  const int n = Helper::getRand(0, static_cast<int>(L->frames.size()) - 1);
  const float sc = draw(L->scale);
  const float v = draw(L->fall);
  float spin = draw(L->spin);
  if (Helper::getRand(0.5f)) spin = -spin;
  if (y0 < 0) y0 = g.H + 100;
  s->stopAllActions();
  Helper::changeSpriteFrameWithSpriteFrameName(s, L->frames[static_cast<size_t>(n)]);
  s->setScale(sc);
  s->setPosition(g.ox + rnd(0, g.W) + g.SI, g.oy + y0 + g.TI);
  const float dist = y0 + 100;
  s->runAction(Sequence::create(MoveBy::create(dist / v, Vec2(0, -dist)),
                                CallFunc::create([s, L] { fallingSpinner(s, -1, L); }), nullptr));
  s->runAction(RepeatForever::create(RotateBy::create(1, spin)));
}

void twinkle(Sprite* s) {
  s->runAction(Sequence::create(DelayTime::create(rnd(0.5, 4)), FadeIn::create(1), FadeOut::create(1),
                                CallFunc::create([s] { twinkle(s); }), nullptr));
}

Sprite* addDeco(Node* root, const std::string& frame, const Vec2& pos, int z = 0) {
  Sprite* s = sprite(frame);
  s->setPosition(pos);
  root->addChild(s, z);
  return s;
}

Sprite* addPiece(Node* root, const Piece& p) {
  Sprite* s = addDeco(root, p.frame, place(p.at), p.z);
  s->setRotation(p.rotation);
  s->setAnchorPoint(p.anchor);
  s->setScale(p.scale);
  return s;
}

void buildLayer(Node* root, const Shared& L) {
  const Geo g;
  switch (L->kind) {
    case Kind::SPRITE:
      for (const Piece& p : L->pieces) addPiece(root, p);
      break;
    case Kind::SWING:
      for (const Piece& p : L->pieces) swing(addPiece(root, p));
      break;
    case Kind::BOB:
      for (const Piece& p : L->pieces) bob(addPiece(root, p), p.bob);
      break;
    case Kind::GLOW:
      for (const Piece& p : L->pieces) glowPulse(addPiece(root, p));
      break;
    case Kind::DRIFT_LEFT:
      for (const Piece& p : L->pieces) driftLeft(addPiece(root, p), p.speed, *L);
      break;
    case Kind::CONVEYOR:
      for (const Piece& p : L->pieces) scrollBack(addPiece(root, p), p.by, p.speed);
      break;
    case Kind::COLUMN: {
      auto* box = Node::create();
      box->setPosition(place(L->at));
      root->addChild(box);
      for (const Piece& p : L->pieces) {
        Sprite* s = sprite(p.frame);
        s->setPosition(p.offset);
        box->addChild(s);
      }
      scrollBack(box, L->by, L->speed);
      break;
    }
    case Kind::LOOP: {
      ExLoopLayer* l = ExLoopLayer::createWithSpriteFrameName(L->frame, L->loopSpeed.x, L->loopSpeed.y, L->gap);
      if (!l) break;
      l->setPosition(L->hasAt ? place(L->at) : Vec2(0, 0));
      root->addChild(l);
      l->start();
      break;
    }
    case Kind::BUBBLES:
      for (int i = 0; i < L->count; ++i) {
        Sprite* b = addDeco(root, L->frame, Vec2(0, 0));
        b->setVisible(false);
        b->runAction(Sequence::create(DelayTime::create(L->every * i), CallFunc::create([b, L] { risingBubble(b, L); }),
                                      nullptr));
      }
      break;
    case Kind::RISERS:
      for (int i = 0; i < L->count; ++i) {
        Sprite* s = addDeco(root, L->frames.front(), Vec2(0, 0));
        risingFlapper(s, rnd(-100, g.H + 500), L);
      }
      break;
    case Kind::FALLERS:
      for (int i = 0; i < L->count; ++i) {
        Sprite* s = addDeco(root, L->frames.front(), Vec2(0, 0));
        fallingSpinner(s, rnd(-100, g.H + 100), L);
      }
      break;
    case Kind::TWINKLES: {
      const float step = L->spacing;
      const int nx = static_cast<int>(g.W / step + 1);
      const int ny = static_cast<int>(g.H / step + 1);
      for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
          Sprite* s = addDeco(root, L->frame, Vec2(g.cx - step * (nx / 2) + step * i, g.cy - step * (ny / 2) + step * j));
          s->setOpacity(0);
          twinkle(s);
        }
      break;
    }
  }
}

// ------------------------------------------------------------ the reader

// The members of one object, and for an item of a layer the layer's own
// members beneath them. Every member must be read by the kind: one that is
// not is a misspelling or a field of another kind, and the file is refused.
class Fields {
 public:
  Fields(const picojson::object& own, std::string where, std::string& error, Fields* below = nullptr)
      : own_(own), where_(std::move(where)), error_(error), below_(below) {}

  bool ok() const { return error_.empty(); }
  bool has(const char* key) const { return own_.count(key) || (below_ && below_->has(key)); }
  void fail(const char* key, const std::string& what) {
    if (error_.empty()) error_ = where_ + (key ? std::string(".") + key : std::string()) + ": " + what;
  }

  const picojson::value* find(const char* key) {
    auto it = own_.find(key);
    if (it != own_.end()) {
      used_.insert(key);
      return &it->second;
    }
    return below_ ? below_->find(key) : nullptr;
  }
  const picojson::value* need(const char* key) {
    const picojson::value* v = find(key);
    if (!v) fail(key, "missing");
    return v;
  }

  double number(const char* key, double def, bool required = false) {
    const picojson::value* v = required ? need(key) : find(key);
    if (!v) return def;
    if (!v->is<double>() || !std::isfinite(v->get<double>())) {
      fail(key, "expected a number");
      return def;
    }
    return v->get<double>();
  }
  float positive(const char* key) {
    const double d = number(key, 1, true);
    if (!(d > 0)) fail(key, "must be above 0");
    return d > 0 ? static_cast<float>(d) : 1.0f;
  }
  int count(const char* key) {
    const double d = number(key, 0, true);
    if (d < 0 || d > 500 || d != std::floor(d)) fail(key, "expected a whole number from 0 to 500");
    return (d >= 0 && d <= 500) ? static_cast<int>(d) : 0;
  }
  std::string text(const char* key) {
    const picojson::value* v = need(key);
    if (v && v->is<std::string>() && !v->get<std::string>().empty()) return v->get<std::string>();
    if (v) fail(key, "expected a frame name");
    return {};
  }
  Vec2 pair(const char* key, Vec2 def, bool required = false) {
    const picojson::value* v = required ? need(key) : find(key);
    if (!v) return def;
    if (!v->is<picojson::array>() || v->get<picojson::array>().size() != 2 ||
        !v->get<picojson::array>()[0].is<double>() || !v->get<picojson::array>()[1].is<double>()) {
      fail(key, "expected [number, number]");
      return def;
    }
    const auto& a = v->get<picojson::array>();
    return Vec2(static_cast<float>(a[0].get<double>()), static_cast<float>(a[1].get<double>()));
  }
  Range range(const char* key) {
    Range r;
    const picojson::value* v = need(key);
    if (!v) return r;
    if (v->is<double>()) {
      r.lo = r.hi = v->get<double>();
      return r;
    }
    if (v->is<picojson::array>() && v->get<picojson::array>().size() == 2 &&
        v->get<picojson::array>()[0].is<double>() && v->get<picojson::array>()[1].is<double>()) {
      r.lo = v->get<picojson::array>()[0].get<double>();
      r.hi = v->get<picojson::array>()[1].get<double>();
      r.drawn = true;
      if (r.hi < r.lo) fail(key, "the second number must not be below the first");
      return r;
    }
    fail(key, "expected a number or [low, high]");
    return r;
  }
  Place at(const char* key) {
    Place p;
    const picojson::value* v = need(key);
    if (!v) return p;
    const char* shape = "expected [\"left\"|\"center\"|\"right\", dx, \"bottom\"|\"center\"|\"top\"|\"content_top\", dy]";
    if (!v->is<picojson::array>() || v->get<picojson::array>().size() != 4) {
      fail(key, shape);
      return p;
    }
    const auto& a = v->get<picojson::array>();
    if (!a[0].is<std::string>() || !a[1].is<double>() || !a[2].is<std::string>() || !a[3].is<double>()) {
      fail(key, shape);
      return p;
    }
    const std::string& xs = a[0].get<std::string>();
    const std::string& ys = a[2].get<std::string>();
    if (xs == "left") p.x = Place::LEFT;
    else if (xs == "center") p.x = Place::CENTER_X;
    else if (xs == "right") p.x = Place::RIGHT;
    else fail(key, "unknown line \"" + xs + "\"; " + shape);
    if (ys == "bottom") p.y = Place::BOTTOM;
    else if (ys == "center") p.y = Place::CENTER_Y;
    else if (ys == "top") p.y = Place::TOP;
    else if (ys == "content_top") p.y = Place::CONTENT_TOP;
    else fail(key, "unknown line \"" + ys + "\"; " + shape);
    p.dx = static_cast<float>(a[1].get<double>());
    p.dy = static_cast<float>(a[3].get<double>());
    return p;
  }
  std::vector<std::string> texts(const char* key) {
    std::vector<std::string> out;
    const picojson::value* v = need(key);
    if (!v) return out;
    if (v->is<picojson::array>())
      for (const auto& e : v->get<picojson::array>()) {
        if (!e.is<std::string>() || e.get<std::string>().empty()) break;
        out.push_back(e.get<std::string>());
      }
    if (!v->is<picojson::array>() || out.empty() || out.size() != v->get<picojson::array>().size())
      fail(key, "expected a list of frame names");
    return out;
  }
  std::vector<int> wholes(const char* key) {
    std::vector<int> out;
    const picojson::value* v = find(key);
    if (!v) return out;
    bool good = v->is<picojson::array>();
    if (good)
      for (const auto& e : v->get<picojson::array>()) {
        good = good && e.is<double>() && e.get<double>() >= 1 && e.get<double>() <= 1000 &&
               e.get<double>() == std::floor(e.get<double>());
        if (good) out.push_back(static_cast<int>(e.get<double>()));
      }
    if (!good) fail(key, "expected a list of whole numbers from 1 to 1000");
    return out;
  }

  void mark(const char* key) { used_.insert(key); }
  // The first member nobody read, as the error.
  void refuseUnread() {
    for (const auto& [key, value] : own_)
      if (!used_.count(key)) {
        fail(nullptr, "unknown field \"" + key + "\"");
        return;
      }
  }

 private:
  const picojson::object& own_;
  std::string where_;
  std::string& error_;
  Fields* below_;
  std::set<std::string> used_;
};

struct KindName {
  const char* name;
  Kind kind;
};
const KindName kKinds[] = {
    {"sprite", Kind::SPRITE},   {"swing", Kind::SWING},       {"bob", Kind::BOB},
    {"glow", Kind::GLOW},       {"drift_left", Kind::DRIFT_LEFT}, {"conveyor", Kind::CONVEYOR},
    {"column", Kind::COLUMN},   {"loop", Kind::LOOP},         {"bubbles", Kind::BUBBLES},
    {"risers", Kind::RISERS},   {"fallers", Kind::FALLERS},   {"twinkles", Kind::TWINKLES},
};

bool isSpriteKind(Kind k) {
  return k == Kind::SPRITE || k == Kind::SWING || k == Kind::BOB || k == Kind::GLOW || k == Kind::DRIFT_LEFT ||
         k == Kind::CONVEYOR;
}

// One sprite of a sprite kind, from an item over its layer (or the layer).
Piece readPiece(Fields& f, Kind kind) {
  Piece p;
  p.frame = f.text("frame");
  p.at = f.at("at");
  p.anchor = f.pair("anchor", p.anchor);
  p.rotation = static_cast<float>(f.number("rotation", 0));
  p.scale = static_cast<float>(f.number("scale", 1));
  p.z = static_cast<int>(f.number("z", 0));
  if (kind == Kind::BOB) p.bob = static_cast<float>(f.number("by", 0, true));
  if (kind == Kind::DRIFT_LEFT || kind == Kind::CONVEYOR) p.speed = f.positive("speed");
  if (kind == Kind::CONVEYOR) {
    p.by = f.pair("by", Vec2(0, 0), true);
    if (p.by.x == 0 && p.by.y == 0) f.fail("by", "must not be [0, 0]");
  }
  return p;
}

// Each item read over the layer's fields; a layer without items is its own
// single piece.
template <class ReadItem>
void readItems(Fields& layer, const picojson::object& o, const std::string& where, std::string& error,
               ReadItem&& read) {
  auto it = o.find("items");
  if (it == o.end()) {
    read(layer);
    return;
  }
  layer.mark("items");
  if (!it->second.is<picojson::array>() || it->second.get<picojson::array>().empty()) {
    layer.fail("items", "expected a list of objects");
    return;
  }
  const auto& items = it->second.get<picojson::array>();
  for (size_t i = 0; i < items.size() && error.empty(); ++i) {
    if (!items[i].is<picojson::object>()) {
      layer.fail("items", "expected a list of objects");
      return;
    }
    Fields item(items[i].get<picojson::object>(), where + ".items[" + std::to_string(i) + "]", error, &layer);
    read(item);
    item.refuseUnread();
  }
}

Layer readLayer(const picojson::object& o, const std::string& where, std::string& error) {
  Layer L;
  Fields f(o, where, error);
  const picojson::value* kind = f.need("kind");
  if (!kind) return L;
  bool known = false;
  if (kind->is<std::string>())
    for (const auto& k : kKinds)
      if (kind->get<std::string>() == k.name) {
        L.kind = k.kind;
        known = true;
      }
  if (!known) {
    f.fail("kind", "unknown kind" + (kind->is<std::string>() ? " \"" + kind->get<std::string>() + "\"" : std::string()));
    return L;
  }
  if (isSpriteKind(L.kind)) {
    if (L.kind == Kind::DRIFT_LEFT && f.has("between")) {
      const Vec2 b = f.pair("between", Vec2(0, 0), true);
      L.between = true;
      L.leftX = b.x;
      L.rightX = b.y;
      if (!(b.x < b.y)) f.fail("between", "the left turning point must be left of the right one");
    }
    readItems(f, o, where, error, [&](Fields& item) { L.pieces.push_back(readPiece(item, L.kind)); });
  } else if (L.kind == Kind::COLUMN) {
    L.at = f.at("at");
    L.hasAt = true;
    L.by = f.pair("by", Vec2(0, 0), true);
    if (L.by.x == 0 && L.by.y == 0) f.fail("by", "must not be [0, 0]");
    L.speed = f.positive("speed");
    readItems(f, o, where, error, [&](Fields& item) {
      Piece p;
      p.frame = item.text("frame");
      p.offset = item.pair("offset", Vec2(0, 0), true);
      L.pieces.push_back(p);
    });
  } else if (L.kind == Kind::LOOP) {
    L.frame = f.text("frame");
    L.loopSpeed = f.pair("speed", Vec2(0, 0), true);
    const Vec2 gap = f.pair("gap", Vec2(0, 0), true);
    L.gap = Size(gap.x, gap.y);
    if (f.has("at")) {
      L.at = f.at("at");
      L.hasAt = true;
    }
  } else if (L.kind == Kind::BUBBLES) {
    L.frame = f.text("frame");
    L.count = f.count("count");
    L.every = static_cast<float>(f.number("every", 0, true));
    L.scale = f.range("scale");
    L.speed = f.positive("speed");
    L.sway = static_cast<float>(f.number("sway", 0, true));
    if (L.scale.lo <= 0) f.fail("scale", "must be above 0");
  } else if (L.kind == Kind::RISERS) {
    L.frames = f.texts("frames");
    L.weights = f.wholes("weights");
    L.flap = static_cast<float>(f.number("flap", 0));
    L.count = f.count("count");
    L.scale = f.range("scale");
    L.speed = f.positive("speed");
    if (L.scale.lo <= 0) f.fail("scale", "must be above 0");
    if (L.flap < 0) f.fail("flap", "must not be below 0");
    if (L.flap > 0 && L.frames.size() % 2 != 0) f.fail("frames", "wings flap in pairs of frames");
    if (L.flap > 0 && !L.weights.empty()) f.fail("weights", "risers with wings pick a pair, not a weighted frame");
    if (!L.weights.empty() && L.weights.size() != L.frames.size()) f.fail("weights", "one weight a frame");
  } else if (L.kind == Kind::FALLERS) {
    L.frames = f.texts("frames");
    L.count = f.count("count");
    L.scale = f.range("scale");
    L.fall = f.range("fall");
    L.spin = f.range("spin");
    if (L.fall.lo <= 0) f.fail("fall", "must be above 0");
  } else if (L.kind == Kind::TWINKLES) {
    L.frame = f.text("frame");
    L.spacing = static_cast<float>(f.number("spacing", 0, true));
    if (!(L.spacing >= 16)) f.fail("spacing", "must be at least 16");
  }
  f.mark("kind");
  f.refuseUnread();
  return L;
}

}  // namespace

std::string layoutFile(int index) {
  char name[48];
  std::snprintf(name, sizeof name, "themes/theme_%02d/title.json", index);
  return name;
}

bool parseLayout(const std::string& json, Layout& out, std::string& error) {
  error.clear();
  out = Layout();
  picojson::value v;
  const std::string err = picojson::parse(v, json);
  if (!err.empty()) {
    error = "not JSON: " + err.substr(0, err.find('\n'));
    return false;
  }
  if (!v.is<picojson::object>()) {
    error = "expected an object with \"base\" and \"layers\"";
    return false;
  }
  Fields top(v.get<picojson::object>(), "title", error);
  if (const picojson::value* base = top.need("base")) {
    const std::string b = base->is<std::string>() ? base->get<std::string>() : "";
    if (b == "stretched") out.base = Base::STRETCHED;
    else if (b == "as_is") out.base = Base::AS_IS;
    else if (b == "white") out.base = Base::HIDDEN_WHITE;
    else if (b == "cream") out.base = Base::HIDDEN_CREAM;
    else top.fail("base", "expected \"stretched\", \"as_is\", \"white\" or \"cream\"");
  }
  if (const picojson::value* layers = top.need("layers")) {
    if (!layers->is<picojson::array>()) top.fail("layers", "expected a list");
    else {
      const auto& list = layers->get<picojson::array>();
      for (size_t i = 0; i < list.size() && error.empty(); ++i) {
        const std::string where = "layers[" + std::to_string(i) + "]";
        if (!list[i].is<picojson::object>()) {
          error = where + ": expected an object";
          break;
        }
        out.layers.push_back(readLayer(list[i].get<picojson::object>(), where, error));
      }
    }
  }
  top.refuseUnread();
  if (!error.empty()) out = Layout();
  return error.empty();
}

std::vector<std::string> frameNames(const Layout& layout) {
  std::set<std::string> seen;
  std::vector<std::string> out;
  auto add = [&](const std::string& n) {
    if (!n.empty() && seen.insert(n).second) out.push_back(n);
  };
  for (const Layer& L : layout.layers) {
    add(L.frame);
    for (const auto& f : L.frames) add(f);
    for (const Piece& p : L.pieces) add(p.frame);
  }
  return out;
}

void build(Node* root, const Layout& layout) {
  const Geo g;
  Sprite* base = sprite("ui_bg.png");
  const Base treatment = layout.base;
  if (treatment == Base::HIDDEN_WHITE || treatment == Base::HIDDEN_CREAM) {
    const Color4B c = treatment == Base::HIDDEN_WHITE ? Color4B(255, 255, 255, 255) : Color4B(255, 254, 251, 255);
    auto* cover = LayerColor::create(c, g.W, g.H);
    cover->setPosition(0, 0);
    root->addChild(cover);
    base->setVisible(false);
  }
  base->setPosition(g.cx, g.cy);
  // Wide enough to cover the visible width with 50 units to spare each side.
  // (Taken literally, "W / width + 100" would be a 100-fold stretch that turns
  // the picture into stripes.)
  if (treatment == Base::STRETCHED && base->getContentSize().width > 0)
    base->setScaleX((g.W + 100) / base->getContentSize().width);
  root->addChild(base);
  for (const Layer& layer : layout.layers) buildLayer(root, std::make_shared<const Layer>(layer));
}

void build(Node* root, int textureSet) {
  const std::string file = layoutFile(textureSet);
  auto* files = FileUtils::getInstance();
  Layout layout;
  std::string error;
  if (!files->isFileExist(file))
    error = "missing";
  else
    parseLayout(files->getStringFromFile(file), layout, error);
  if (!error.empty()) {
    NEKO_LOGW("title background: %s: %s; showing the theme's base picture alone", file.c_str(), error.c_str());
    // On a warm plain ground: some bases are small tiles, meant to be tiled
    // or covered, that would otherwise sit alone on black.
    const Geo g;
    auto* ground = LayerColor::create(Color4B(255, 254, 251, 255), g.W, g.H);
    ground->setPosition(0, 0);
    root->addChild(ground);
    layout = Layout();
  }
  build(root, layout);
}

}  // namespace TitleBackground
