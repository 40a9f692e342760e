/*
 * Draws a step gauge from three coloured zone bars, a darker bar over them that tracks the step
 * count, star marks, limit numbers on chips and a thumbnail at the bar's moving end. A GaugeBar
 * slices one atlas frame into three sprites and rescales them on each resize. Gauge gets its zone
 * positions and fill fraction from the puzzle functions, and setStarRank must supply the limits
 * before anything is laid out. The count lives in a hidden ExNumber; addNum records a start and an
 * end value, and update moves the dark bar and thumbnail between them.
 */
#include "Gauge.h"

#include <algorithm>

#include "Extension/ExNumber.h"
#include "MainScene.h"
#include "ShopLayer.h"
#include "engine/asset/SpriteFrame.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/asset/TextureCache.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "puzzle/StarRank.h"

using namespace engine;

namespace {
constexpr float kBarHeight = 40;
// The dark bar spans y -6.5 to -28, inside the zone bars' 0 to -40, so their colour stays visible
// above and below it.
constexpr float kUsedY = -6.5f;
constexpr float kUsedHeight = 21.5f;
constexpr float kThumbY = -10;
constexpr float kStarY = 24;
constexpr float kNumberY = -45;
constexpr int kThumbCell = 108;
}  // namespace

// ---------------------------------------------------------------- GaugeBar

GaugeBar* GaugeBar::create(const std::string& frameName) {
  return engine::autoreleased(new GaugeBar(), [&](GaugeBar& b) { return b.initWithFrame(frameName); });
}

bool GaugeBar::initWithFrame(const std::string& frameName) {
  if (!Node::init()) return false;
  setCascadeOpacityEnabled(true);
  SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
  if (!f || !f->getTexture()) {
    // Missing art: an empty node of the right size (the cache logged it).
    return true;
  }
  const Rect r = f->getRect();
  frameW_ = r.size.width;
  frameH_ = r.size.height;
  // Rounding down keeps the cuts on whole texels, and the middle takes the remainder: a 32-wide
  // frame splits into 10, 12 and 10.
  capW_ = std::floor(frameW_ / 3);
  const float xs[3] = {r.origin.x, r.origin.x + capW_, r.origin.x + frameW_ - capW_};
  const float ws[3] = {capW_, frameW_ - 2 * capW_, capW_};
  for (int i = 0; i < 3; ++i) {
    parts_[i] = Sprite::createWithTexture(f->getTexture(), Rect(xs[i], r.origin.y, ws[i], frameH_));
    parts_[i]->setAnchorPoint(Vec2(0, 1));
    addChild(parts_[i]);
  }
  setBarSize(0, 0);
  return true;
}

void GaugeBar::setBarSize(float w, float h) {
  size_ = Size(w, h);
  setContentSize(size_);
  // The size is already stored here, so a bar without art still reports it; the height check also
  // guards the division below.
  if (!parts_[0] || frameH_ <= 0) return;
  const float sy = h / frameH_;
  // Ends keep their drawn width (scaled with the height) unless the bar is
  // shorter than both together.
  float cap = capW_ * sy;
  // With capW_ 10 and sy 0.5 a cap is 5 wide; at w = 6 both caps shrink to 3 and the middle to 0,
  // so the parts never exceed the bar.
  if (2 * cap > w) cap = w / 2;
  const float mid = std::max(0.0f, w - 2 * cap);
  const float capScale = capW_ > 0 ? cap / capW_ : 0;
  const float midW = frameW_ - 2 * capW_;
  parts_[0]->setScale(capScale, sy);
  // The parts are anchored top-left, so y = h puts their top edge on the top of the content box.
  parts_[0]->setPosition(0, h);
  parts_[1]->setScale(midW > 0 ? mid / midW : 0, sy);
  parts_[1]->setPosition(cap, h);
  parts_[2]->setScale(capScale, sy);
  parts_[2]->setPosition(cap + mid, h);
  for (auto* p : parts_) p->setVisible(w > 0 && h > 0);
}

// ---------------------------------------------------------------- Gauge

Gauge* Gauge::create(int w) {
  return engine::autoreleased(new Gauge(), [&](Gauge& g) { return g.init(w); });
}

bool Gauge::init(int w) {
  if (!Layer::init()) return false;
  setCascadeOpacityEnabled(true);
  width_ = w;
  // Integer division: a width of 301 gives -150, and the right end is always taken as left_ +
  // width_.
  left_ = -(w / 2);
  // Bars hang down from y = 0; anchor top-left.
  auto bar = [this](const char* frame, int z) {
    GaugeBar* b = GaugeBar::create(frame);
    b->setAnchorPoint(Vec2(0, 1));
    addChild(b, z);
    return b;
  };
  usedBar_ = bar("ui_game_gauge_black.png", 5);
  redBar_ = bar("ui_game_gauge_red.png", 0);
  yellowBar_ = bar("ui_game_gauge_yellow.png", 0);
  blueBar_ = bar("ui_game_gauge_blue.png", 0);
  auto* capL = Sprite::createWithSpriteFrameName("ui_game_gauge_left.png");
  capL->setAnchorPoint(Vec2(1, 1));
  // Each end cap overlaps the bar area by one unit, which leaves no gap at the joint.
  capL->setPosition(float(left_ + 1), 0);
  addChild(capL, 0);
  auto* capR = Sprite::createWithSpriteFrameName("ui_game_gauge_right.png");
  capR->setAnchorPoint(Vec2(0, 1));
  capR->setPosition(float(left_ + width_ - 1), 0);
  addChild(capR, 0);

  stepNumber_ = ExNumber::createWithSpriteFrameName(2, "ui_gauge_num0", true, 0);
  stepNumber_->setNum(0);
  stepNumber_->setPosition(0, 0);
  // Never shown by this class: it only stores the count that getNum, addNum and getClearRank read.
  stepNumber_->setVisible(false);
  addChild(stepNumber_, 15);

  const char* starFrames[3] = {"ui_game_star01.png", "ui_game_star02.png", "ui_game_star03.png"};
  for (int i = 0; i < 3; ++i) {
    star[i] = Sprite::createWithSpriteFrameName(starFrames[i]);
    star[i]->setPosition(0, 0);
    addChild(star[i], 20);
    limit[i] = ExNumber::createWithSpriteFrameName(3, "ui_gauge_num0", false, -6);
    addChild(limit[i], 15);
    limitChip[i] = Sprite::createWithSpriteFrameName("ui_gauge_chip1.png");
    limitChip[i]->setVisible(false);
    addChild(limitChip[i], 14);
  }

  Texture2D* tex = TextureCache::getInstance()->addImage("texture/ui_game_cat.dat");
  thumb_ = tex ? Sprite::createWithTexture(tex, Rect(0, 0, 0, 0)) : Sprite::create();
  addChild(thumb_, 20);
  scheduleUpdate();
  return true;
}

void Gauge::setStarRank(const std::vector<int>& list) {
  starRank_ = list;
  // Clearing the animation makes the next update draw from count 0; the stored step number is not
  // touched.
  animationTime_ = 0;
  fromCount_ = 0;
  toCount_ = 0;
  const puzzle::GaugeLayout l = puzzle::layoutGauge(width_, starRank_);
  if (l.hasZones) {
    usedBar_->setPosition(float(l.left), kUsedY);
    usedBar_->setBarSize(0, kUsedHeight);
    blueBar_->setPosition(float(l.blueX), 0);
    blueBar_->setBarSize(float(l.blueW), kBarHeight);
    yellowBar_->setPosition(float(l.yellowX), 0);
    yellowBar_->setBarSize(float(l.yellowW), kBarHeight);
    redBar_->setPosition(float(l.redX), 0);
    redBar_->setBarSize(float(l.redW), kBarHeight);
    star[2]->setPosition(float(l.star3X), kStarY);
    star[1]->setPosition(float(l.star2X), kStarY);
    star[0]->setPosition(float(l.star1X), kStarY);
    const int borders[3] = {l.p0, l.p1, l.right};
    for (int i = 0; i < 3; ++i) {
      // Order matters: the x position depends on the digits setNum leaves visible, and placeChip
      // measures the digits where they finally stand.
      limit[i]->setNum(starRank_[size_t(i)]);
      limit[i]->setPosition(float(puzzle::limitNumberX(borders[i], limit[i]->getVisibleDigits())), kNumberY);
      placeChip(i);
    }
  }
  thumb_->setTextureRect(getThumbRect());
}

// Under the digits the number shows, wherever the layout put them: the
// chip for that many digits, centred on them.
void Gauge::placeChip(int i) {
  ExNumber* number = limit[i];
  Sprite* chip = limitChip[i];
  if (!number || !chip) return;
  const int digits = std::min(number->getVisibleDigits(), number->getDigitCount());
  // The chip follows its number's visibility, so laying out again does not bring back a chip whose
  // number hideNum has hidden.
  chip->setVisible(digits > 0 && number->isVisible());
  if (digits <= 0) return;
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  for (int slot = 0; slot < digits; ++slot) {
    Sprite* d = number->getDigitSprite(slot);
    // Opposite corners of each digit go through world space into the gauge's own space, so the
    // number's position and scale are included; slot 0 seeds the bounds.
    const Vec2 a = convertToNodeSpace(d->convertToWorldSpace(Vec2::ZERO));
    const Vec2 b = convertToNodeSpace(d->convertToWorldSpace(Vec2(d->getContentSize().width, d->getContentSize().height)));
    x0 = slot ? std::min(x0, a.x) : a.x;
    x1 = slot ? std::max(x1, b.x) : b.x;
    y0 = slot ? std::min(y0, a.y) : a.y;
    y1 = slot ? std::max(y1, b.y) : b.y;
  }
  const char* frames[3] = {"ui_gauge_chip1.png", "ui_gauge_chip2.png", "ui_gauge_chip3.png"};
  chip->setSpriteFrame(frames[std::min(digits, 3) - 1]);
  chip->setPosition((x0 + x1) / 2, (y0 + y1) / 2);
}

void Gauge::setNum(int n) { stepNumber_->setNum(n); }

int Gauge::getNum() const { return int(stepNumber_->getNum()); }

void Gauge::addNum(int n) {
  animationTime_ = 0;
  fromCount_ = getNum();
  stepNumber_->setNum(fromCount_ + n);
  // Read back rather than computed, so the bar heads for what the number really holds. From 4,
  // addNum(1) gives 4 to 5, and halfway through the animation update uses 4.5. setNum alone leaves
  // the bar where it is.
  toCount_ = getNum();
}

int Gauge::getClearRank() const { return puzzle::getClearRank(stepNumber_->getNum(), starRank_); }

void Gauge::hideNum() {
  for (auto* n : limit) n->setVisible(false);
  for (auto* c : limitChip)
    if (c) c->setVisible(false);
}

Rect Gauge::getThumbRect() const {
  // Ten cells per row: index 23 is column 3, row 2, so the rectangle starts at 324, 216.
  const int i = thumbIndex_;
  return Rect(float((i % 10) * kThumbCell), float((i / 10) * kThumbCell), float(kThumbCell), float(kThumbCell));
}

void Gauge::update(float dt) {
  // The clamp makes the count settle exactly on toCount_ however long a frame takes.
  animationTime_ = std::min(std::max(animationTime_ + dt, 0.0f), kAnimationTime);
  const puzzle::GaugeLayout l = puzzle::layoutGauge(width_, starRank_);
  if (!l.hasZones) return;
  const float count = float(fromCount_) + float(toCount_ - fromCount_) * animationTime_ / kAnimationTime;
  const float v = puzzle::gaugeFill(count, starRank_);
  usedBar_->setBarSize(float(width_) * v, kUsedHeight);
  // With width 300 and a fill of 0.25, the dark bar is 75 wide and the thumbnail stands at -150 +
  // 75 = -75.
  thumb_->setPosition(float(left_) + float(width_) * v, kThumbY);
}
