/*
 * Turns a parsed title layout into sprites and endless animations under a given node. The build
 * that takes a theme number reads and parses the layout file, then calls the other build, which
 * adds the base picture and passes the layers on to buildLayer in list order. buildLayer creates
 * the sprites and gives them to the mover for the layer's kind. Most movers are a repeating action
 * set up once, but bubbles, risers, fallers and twinkles start their next run from a callback when
 * the last one ends. The first three of these read the layer again on each run, so their callbacks
 * hold it through a shared pointer.
 */
#include "TitleBackground.h"

#include <cmath>
#include <memory>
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

// The visible area's edges and centre, read from the Director whenever one is constructed. SI and
// TI are half of what the view has beyond 1080 by 1920, and 0 on smaller views: a view 1280 wide
// gives SI = 100. contentTop lies 960 above the centre whatever the height, so on a view 1600 high
// it is 160 above the visible top.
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

Vec2 place(const Place& p) {
  auto* d = Director::getInstance();
  return placeOn(p, d->getVisibleOrigin(), d->getVisibleSize());
}

// A frame that cannot be had gives an empty sprite instead of null, so callers place, add and
// animate the result without testing it.
Sprite* sprite(const std::string& frame) {
  Sprite* s = Sprite::createWithSpriteFrameName(frame);
  return s ? s : Sprite::create();
}

float rnd(double lo, double hi) { return static_cast<float>(Helper::getRand(lo, hi)); }

// A plain number comes back as it is; a range gives a new random value on each call, so callers
// keep the result when several formulas must agree on it.
float draw(const Range& r) { return r.drawn ? rnd(r.lo, r.hi) : static_cast<float>(r.lo); }

ActionInterval* sine(ActionInterval* a) { return EaseSineInOut::create(a); }

// Turns from 5 degrees to -15 and back in six seconds. The starting angle replaces the rotation
// addPiece has just set from the layout.
void swing(Node* n) {
  n->setRotation(5);
  n->runAction(RepeatForever::create(Sequence::create(sine(RotateBy::create(3, -20)), sine(RotateBy::create(3, 20)),
                                                      nullptr)));
}

void bob(Node* n, float d) {
  n->runAction(RepeatForever::create(
      Sequence::create(sine(MoveBy::create(3, Vec2(0, d))), sine(MoveBy::create(3, Vec2(0, -d))), nullptr)));
}

// Moves left, jumps to the right turning point and repeats. Without `between` the turning points
// lie half the content width outside the visible edges, which hides an unscaled, centre-anchored
// sprite at the jump; with it they are offsets from the left edge. A sprite 200 wide at speed 40
// on a view 1080 wide needs (1080 + 200) / 40 = 32 seconds for a full crossing.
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
  // The first leg's time depends on where the sprite stands, so it cannot be part of the loop; the
  // callback starts the loop once the sprite has jumped to the right.
  n->runAction(Sequence::create(Helper::createMoveToWithSpeed(speed, left, n), engine::Place::create(right),
                                CallFunc::create([n, left, right, full] {
                                  n->runAction(RepeatForever::create(Sequence::create(
                                      MoveTo::create(full, left), engine::Place::create(right), nullptr)));
                                }),
                                nullptr));
}

// One leg of `by`, then back to the start, for ever.
void scrollBack(Node* n, const Vec2& by, float speed) {
  // The leg's time is its length over the speed: (300, 400) at speed 50 takes 500 / 50 = 10
  // seconds. The position to return to is read now, so the node must be placed before this call.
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
  // The sway below repeats for ever, so without this stop each new climb would add another sway to
  // the old ones.
  s->stopAllActions();
  s->setScale(sc);
  s->setVisible(true);
  s->setPosition(g.ox + rnd(0, g.W) + g.SI, g.oy - 100 + g.TI);
  const float dist = g.H + 100;
  // Speed grows with size: over a distance of 2020 at speed 202, a bubble of scale 0.5 takes 20
  // seconds, twice as long as one near full size.
  s->runAction(Sequence::create(MoveBy::create(dist / (sc * L->speed), Vec2(0, dist)),
                                CallFunc::create([s, L] { risingBubble(s, L); }), nullptr));
  // Small bubbles sway less far and more slowly: scale 0.5 with a sway of 40 moves 20 units each
  // way in 1.5 seconds.
  const float t = (1 - sc) * 3;
  s->runAction(RepeatForever::create(Sequence::create(sine(MoveBy::create(t, Vec2(sc * L->sway, 0))),
                                                      sine(MoveBy::create(t, Vec2(-sc * L->sway, 0))), nullptr)));
}

// The frame a riser starts a climb with: with wings, the first of a pair
// (the second is the wing beat); otherwise one of the frames, as weighted.
int pickRiserFrame(const Layer& L) {
  const int n = static_cast<int>(L.frames.size());
  // Six frames make three pairs: the draw gives 0 to 2, doubled to 0, 2 or 4, so the wing frame at
  // n + 1 exists as long as the frame count is even, which readLayer checks.
  if (L.flap > 0) return 2 * Helper::getRand(0, n / 2 - 1);
  if (L.weights.empty()) return Helper::getRand(0, n - 1);
  int total = 0;
  for (int w : L.weights) total += w;
  // Weights 3 and 1 draw r from 0 to 3. Values 0 to 2 stop at the first frame; 3 is reduced to 0
  // by the subtraction and stops at the second.
  int r = Helper::getRand(0, total - 1);
  for (int i = 0; i < n; ++i) {
    if (r < L.weights[static_cast<size_t>(i)]) return i;
    r -= L.weights[static_cast<size_t>(i)];
  }
  return n - 1;
}

// One climb with a newly drawn frame, size and column. `y0` is the starting height above the
// bottom, and any negative value means 500 below it; buildLayer passes scattered heights for the
// first climb, and the callback passes -1 for later ones.
void risingFlapper(Sprite* s, float y0, const Shared& L) {
  const Geo g;
  const int n = pickRiserFrame(*L);
  const float sc = draw(L->scale);
  if (y0 < 0) y0 = -500;
  s->stopAllActions();
  Helper::changeSpriteFrameWithSpriteFrameName(s, L->frames[static_cast<size_t>(n)]);
  s->setScale(sc);
  s->setPosition(g.ox + rnd(0, g.W) + g.SI, g.oy + y0 + g.TI);
  // The climb ends at the same height wherever it began: with H = 1920 and y0 = 300 the distance
  // is 2120, ending 500 above H.
  const float dist = g.H - y0 + 500;
  // The cube of the scale exaggerates depth: at scale 0.5 a riser has an eighth of the full speed.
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

// One fall, the downward counterpart of risingFlapper: a negative `y0` means 100 above the top,
// and the fall ends 100 below the bottom, before any TI shift. Here the speed is drawn on its own
// and does not depend on the size.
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

// The wait is drawn again for each flash, so the stars of a grid drift out of step. The sequence
// is finite and restarts itself after its last step, so nothing has to be stopped first.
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

// Applies the layout's values before any motion starts; driftLeft and scrollBack read the position
// set here.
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
      // The pieces hang from one box and the box alone moves, so their spacing stays fixed while
      // the column scrolls.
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
        // Starts are staggered: with `every` at 2 the third bubble waits 4 seconds. Until then it
        // sits at the origin, hidden, and risingBubble shows it.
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
      // On a view 1080 wide a step of 200 gives 6 columns, from 600 left of the centre to 400
      // right of it. The parser's lower limit on the spacing keeps the grid finite.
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

}  // namespace

void build(Node* root, const Layout& layout) {
  const Geo g;
  // The base is added even when a plain cover replaces it; it is then merely invisible. Without
  // its picture it is an empty sprite, hence the width test before stretching.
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
  // Each layer is copied into shared ownership because callbacks go on reading it after the
  // caller's layout is gone.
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
    // Added before build adds the base picture, so it lies behind it.
    auto* ground = LayerColor::create(Color4B(255, 254, 251, 255), g.W, g.H);
    ground->setPosition(0, 0);
    root->addChild(ground);
    layout = Layout();
  }
  build(root, layout);
}

}  // namespace TitleBackground
