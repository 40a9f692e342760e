#include "TitleBackground.h"

#include <cstdio>
#include <string>

#include "Extension/ExHSVAction.h"
#include "Extension/ExLoopLayer.h"
#include "Helper.h"
#include "engine/action/Actions.h"
#include "engine/base/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

using namespace engine;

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

std::string deco(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "ui_bg_deco%02d.png", n);
  return name;
}

Sprite* sprite(const std::string& frame) {
  Sprite* s = Sprite::createWithSpriteFrameName(frame);
  return s ? s : Sprite::create();
}

float rnd(double lo, double hi) { return static_cast<float>(Helper::getRand(lo, hi)); }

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

void driftLeft(Node* n, float speed) {
  const Geo g;
  const float w = n->getContentSize().width;
  const Vec2 left(g.ox - w / 2, n->getPositionY());
  const Vec2 right(g.ox + g.W + w / 2, n->getPositionY());
  // First leg from where it stands, then the full crossing for ever.
  const float full = (right.x - left.x) / speed;
  n->runAction(Sequence::create(Helper::createMoveToWithSpeed(speed, left, n), Place::create(right),
                                CallFunc::create([n, left, right, full] {
                                  n->runAction(RepeatForever::create(Sequence::create(
                                      MoveTo::create(full, left), Place::create(right), nullptr)));
                                }),
                                nullptr));
}

void glowPulse(Sprite* s) {
  Helper::setBlendFuncAdd(s);
  s->runAction(RepeatForever::create(
      Sequence::create(sine(FadeOut::create(3)), sine(FadeIn::create(3)), nullptr)));
}

ExLoopLayer* loop(Node* root, const std::string& frame, float sx, float sy, const Size& gap,
                  const Vec2& pos = Vec2(0, 0)) {
  ExLoopLayer* l = ExLoopLayer::createWithSpriteFrameName(frame, sx, sy, gap);
  if (!l) return nullptr;
  l->setPosition(pos);
  root->addChild(l);
  l->start();
  return l;
}

// --- the endless movers: each leg ends by starting the next one afresh ---

void risingBubble(Sprite* s) {
  const Geo g;
  const float sc = rnd(0.1, 0.4);
  s->stopAllActions();
  s->setScale(sc);
  s->setVisible(true);
  s->setPosition(g.ox + rnd(0, g.W) + g.SI, g.oy - 100 + g.TI);
  const float dist = g.H + 100;
  s->runAction(Sequence::create(MoveBy::create(dist / (sc * 256), Vec2(0, dist)),
                                CallFunc::create([s] { risingBubble(s); }), nullptr));
  const float t = (1 - sc) * 3;
  s->runAction(RepeatForever::create(Sequence::create(sine(MoveBy::create(t, Vec2(sc * 200, 0))),
                                                      sine(MoveBy::create(t, Vec2(-sc * 200, 0))), nullptr)));
}

void risingFlapper(Sprite* s, float y0, bool flapper) {
  const Geo g;
  int n;
  if (flapper) {
    n = 2 * Helper::getRand(0, 2);
  } else {
    static const int kFrames[] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3};
    n = kFrames[Helper::getRand(0, 9)];
  }
  const float sc = rnd(0.7, 1.0);
  if (y0 < 0) y0 = -500;
  s->stopAllActions();
  Helper::changeSpriteFrameWithSpriteFrameName(s, deco(n));
  s->setScale(sc);
  s->setPosition(g.ox + rnd(0, g.W) + g.SI, g.oy + y0 + g.TI);
  const float dist = g.H - y0 + 500;
  s->runAction(Sequence::create(MoveBy::create(dist / (96 * sc * sc * sc), Vec2(0, dist)),
                                CallFunc::create([s, flapper] { risingFlapper(s, -1, flapper); }), nullptr));
  if (flapper) {
    s->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(0.3f), ExChangeSpriteFrame::createWithSpriteFrameName(deco(n + 1)), DelayTime::create(0.3f),
        ExChangeSpriteFrame::createWithSpriteFrameName(deco(n)), nullptr)));
  }
}

void fallingSpinner(Sprite* s, float y0, bool tumbler) {
  const Geo g;
  const int n = Helper::getRand(0, tumbler ? 6 : 2);
  const float sc = tumbler ? 1.0f : rnd(0.6, 1.0);
  const float v = rnd(32, 96);
  float spin = rnd(15, 60);
  if (Helper::getRand(0.5f)) spin = -spin;
  if (y0 < 0) y0 = g.H + 100;
  s->stopAllActions();
  Helper::changeSpriteFrameWithSpriteFrameName(s, deco(n));
  s->setScale(sc);
  s->setPosition(g.ox + rnd(0, g.W) + g.SI, g.oy + y0 + g.TI);
  const float dist = y0 + 100;
  s->runAction(Sequence::create(MoveBy::create(dist / v, Vec2(0, -dist)),
                                CallFunc::create([s, tumbler] { fallingSpinner(s, -1, tumbler); }), nullptr));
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

}  // namespace

namespace TitleBackground {

void build(Node* root, int index) {
  const Geo g;
  Sprite* base = sprite("ui_bg.png");
  enum Base { STRETCHED, AS_IS, HIDDEN_WHITE, HIDDEN_CREAM };
  static const Base kBase[24] = {STRETCHED, AS_IS,     STRETCHED,    HIDDEN_WHITE, HIDDEN_WHITE, HIDDEN_WHITE,
                                 STRETCHED, HIDDEN_WHITE, STRETCHED, STRETCHED,    STRETCHED,    AS_IS,
                                 STRETCHED, AS_IS,     STRETCHED,    STRETCHED,    HIDDEN_CREAM, STRETCHED,
                                 AS_IS,     STRETCHED, HIDDEN_WHITE, AS_IS,        AS_IS,        HIDDEN_WHITE};
  const Base treatment = (index >= 0 && index < 24) ? kBase[index] : AS_IS;
  if (treatment == HIDDEN_WHITE || treatment == HIDDEN_CREAM) {
    const Color4B c = treatment == HIDDEN_WHITE ? Color4B(255, 255, 255, 255) : Color4B(255, 254, 251, 255);
    auto* cover = LayerColor::create(c, g.W, g.H);
    cover->setPosition(0, 0);
    root->addChild(cover);
    base->setVisible(false);
  }
  base->setPosition(g.cx, g.cy);
  // Wide enough to cover the visible width with 50 units to spare each side.
  // (Taken literally, "W / width + 100" would be a 100-fold stretch that turns
  // the picture into stripes.)
  if (treatment == STRETCHED && base->getContentSize().width > 0)
    base->setScaleX((g.W + 100) / base->getContentSize().width);
  root->addChild(base);

  switch (index) {
    case 0:
      loop(root, deco(0), -16, 16, Size(0, 0));
      break;
    case 1:
      swing(addDeco(root, deco(0), Vec2(g.cx + 300, g.cy + 500)));
      break;
    case 2: {
      addDeco(root, deco(0), Vec2(g.ox + 324 + g.SI, g.top - 324 - g.TI));
      struct D { float x, y, v; };
      static const D kDrift[] = {{676, 260, 56}, {204, 1154, 56}, {354, 1690, 56}, {683, 1310, 42}, {941, 1870, 42},
                                 {144, 70, 42},  {893, 923, 36},  {247, 444, 36},  {890, 160, 36}};
      for (int i = 0; i < 9; ++i)
        driftLeft(addDeco(root, deco(i + 1), Vec2(g.ox + kDrift[i].x + g.SI, g.contentTop - kDrift[i].y)),
                  kDrift[i].v);
      break;
    }
    case 3:
    case 5:
      loop(root, "ui_bg.png", -16, 16, Size(0, 0));
      break;
    case 4:
      loop(root, "ui_bg.png", -16, 16, Size(-1, -1));
      break;
    case 6:
      loop(root, deco(0), -16, 16, Size(0, 30));
      break;
    case 7: {
      loop(root, "ui_bg.png", -16, 0, Size(-1, 0), Vec2(g.ox + g.SI, g.oy - 960 + g.TI));
      Sprite* d = addDeco(root, deco(0), Vec2(g.cx - 250, g.cy + 450));
      d->setRotation(5);
      bob(d, 32);
      for (int k = 0; k < 2; ++k) {
        Sprite* strip = addDeco(root, deco(11), Vec2(g.ox + 1080 + 2046.0f * k + g.SI, g.oy + 284 + g.TI));
        strip->setRotation(-90);
        strip->setAnchorPoint(Vec2(0, 0));
        strip->runAction(RepeatForever::create(Sequence::create(MoveBy::create(2046.0f / 24, Vec2(-2046, 0)),
                                                                Place::create(strip->getPosition()), nullptr)));
      }
      static const float kX[] = {0, 400, 648, 800, 1296, 2200, 1944, 2592, 2800, 1700};
      for (int i = 0; i < 10; ++i) {
        Sprite* m = addDeco(root, deco(i + 1), Vec2(g.ox + kX[i] + g.SI, g.oy + 284 + g.TI), 11);
        m->setAnchorPoint(Vec2(0, 0));
        const Vec2 left(g.ox - 1080, m->getPositionY());
        const Vec2 right(g.ox + 5400, m->getPositionY());
        const float full = (right.x - left.x) / 48;
        m->runAction(Sequence::create(Helper::createMoveToWithSpeed(48, left, m), Place::create(right),
                                      CallFunc::create([m, left, right, full] {
                                        m->runAction(RepeatForever::create(Sequence::create(
                                            MoveTo::create(full, left), Place::create(right), nullptr)));
                                      }),
                                      nullptr));
      }
      break;
    }
    case 8: {
      addDeco(root, deco(2), Vec2(g.ox + g.W - 250 - g.SI, g.top - 460 - g.TI));
      addDeco(root, deco(1), Vec2(g.cx, g.oy + 500 + g.TI));
      const Vec2 pts[] = {{g.ox + 150 + g.SI, g.top - 480 - g.TI},
                          {g.ox + 250 + g.SI, g.top - 550 - g.TI},
                          {g.ox + 420 + g.SI, g.top - 460 - g.TI}};
      const float d[] = {-16, 16, -16};
      for (int i = 0; i < 3; ++i) bob(addDeco(root, deco(0), pts[i]), d[i]);
      break;
    }
    case 9: {
      for (int i = 0; i < 5; ++i) {
        Sprite* b = addDeco(root, deco(0), Vec2(0, 0));
        b->setVisible(false);
        b->runAction(Sequence::create(DelayTime::create(2.0f * i), CallFunc::create([b] { risingBubble(b); }),
                                      nullptr));
      }
      Sprite* glow = addDeco(root, deco(1), Vec2(g.cx, g.top - g.TI));
      glow->setAnchorPoint(Vec2(0.5f, 1));
      glowPulse(glow);
      break;
    }
    case 10:
    case 15:
    case 17:
      loop(root, deco(0), -16, 16, Size(-1, -1));
      break;
    case 11:
      for (int i = 0; i < 5; ++i) risingFlapper(addDeco(root, deco(0), Vec2(0, 0)), rnd(-100, g.H + 500), true);
      break;
    case 12:
      for (int i = 0; i < 20; ++i) fallingSpinner(addDeco(root, deco(0), Vec2(0, 0)), rnd(-100, g.H + 100), false);
      break;
    case 13:
      loop(root, "ui_bg.png", 0, -44, Size(0, -1), Vec2(g.ox - 540 + g.SI, g.oy + g.TI));
      break;
    case 14:
      loop(root, deco(0), 0, -22, Size(0, 0), Vec2(g.ox - 540 + g.SI, g.oy + g.TI));
      break;
    case 16:
      loop(root, "ui_bg.png", -16, 16, Size(-1, -1));
      break;
    case 18:
      for (int i = 0; i < 15; ++i) risingFlapper(addDeco(root, deco(0), Vec2(0, 0)), rnd(-100, g.H + 500), false);
      break;
    case 19: {
      for (int n = 1; n <= 4; ++n) {
        Sprite* s = addDeco(root, deco(n), Vec2(g.cx, g.top - g.TI), n);
        s->setAnchorPoint(Vec2(0.5f, 1));
      }
      struct C { float x, y, s; int z; };
      static const C kClouds[] = {{100, 50, 1.0f, 0},  {-300, 150, 1.0f, 1}, {290, 20, 0.8f, 1},
                                  {-60, 10, 0.8f, 2}, {450, 120, 0.8f, 2},  {-400, 0, 0.8f, 3}};
      for (int i = 0; i < 6; ++i) {
        Sprite* c = addDeco(root, deco(0), Vec2(g.cx + kClouds[i].x, g.top - kClouds[i].y - g.TI), kClouds[i].z);
        c->setScale(kClouds[i].s);
        bob(c, -50 * kClouds[i].s * (i < 3 ? 1.0f : -1.0f));
      }
      break;
    }
    case 20: {
      const int nx = static_cast<int>(g.W / 120 + 1);
      const int ny = static_cast<int>(g.H / 120 + 1);
      for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
          Sprite* s = addDeco(root, "ui_bg.png",
                              Vec2(g.cx - 120.0f * (nx / 2) + 120.0f * i, g.cy - 120.0f * (ny / 2) + 120.0f * j));
          s->setOpacity(0);
          twinkle(s);
        }
      break;
    }
    case 22:
      for (int i = 0; i < 20; ++i) fallingSpinner(addDeco(root, deco(0), Vec2(0, 0)), rnd(-100, g.H + 100), true);
      break;
    case 23: {
      auto* box = Node::create();
      box->setPosition(g.cx, g.cy);
      root->addChild(box);
      for (int k = 0; k < 6; ++k) {
        Sprite* s = sprite(deco(k % 2 == 0 ? 0 : 1));
        s->setPosition(k < 3 ? -453.0f : 453.0f, -1920.0f * (k % 3));
        box->addChild(s);
      }
      box->runAction(RepeatForever::create(
          Sequence::create(MoveBy::create(3840.0f / 16, Vec2(0, 3840)), Place::create(Vec2(g.cx, g.cy)), nullptr)));
      break;
    }
    default:
      break;  // 21 and anything beyond: the base picture alone
  }
}

}  // namespace TitleBackground
