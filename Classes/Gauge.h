// The step gauge under the board: a bar split into the three-, two- and
// one-star zones, a star mark over each zone, the limits under it, and a dark
// bar that grows with every step, carrying a small picture of the cat.
#pragma once

#include <vector>

#include "engine/scene/Layer.h"

namespace engine {
class Sprite;
}
class ExNumber;

// A horizontally stretchable bar cut from one atlas frame: the two ends keep
// their width, the middle stretches, so rounded ends stay round.
class GaugeBar : public engine::Node {
 public:
  static GaugeBar* create(const std::string& frameName);
  // Size in units; the height scales the whole frame.
  void setBarSize(float width_, float height);
  const engine::Size& getBarSize() const { return size_; }

 private:
  GaugeBar() = default;
  bool initWithFrame(const std::string& frameName);
  engine::Sprite* parts_[3] = {nullptr, nullptr, nullptr};
  float frameW_ = 0, frameH_ = 0, capW_ = 0;
  engine::Size size_;
};

class Gauge : public engine::Layer {
 public:
  static constexpr float kAnimationTime = 0.1f;

  static Gauge* create(int width_);
  virtual bool init(int width_);
  void update(float dt) override;

  void setStarRank(const std::vector<int>& list);
  void setNum(int n);
  int getNum() const;
  void addNum(int n);
  int getClearRank() const;
  void hideNum();
  engine::Rect getThumbRect() const;
  // The selected cat's cell in the thumbnail sheet (its owner asks the shop
  // list); shown from the next setStarRank.
  void setThumbIndex(int index) { thumbIndex_ = index; }
  std::vector<int> getStarRankArray() const { return starRank_; }

  // Inspection.
  GaugeBar* getUsedBar() const { return usedBar_; }
  GaugeBar* getBar(int stars) const { return stars == 3 ? blueBar_ : stars == 2 ? yellowBar_ : redBar_; }
  engine::Sprite* getStar(int stars) const { return star[stars < 1 ? 0 : stars > 3 ? 2 : stars - 1]; }
  ExNumber* getLimitNumber(int i) const { return limit[i < 0 ? 0 : i > 2 ? 2 : i]; }
  engine::Sprite* getLimitChip(int i) const { return limitChip[i < 0 ? 0 : i > 2 ? 2 : i]; }
  engine::Sprite* getThumb() const { return thumb_; }

 protected:
  Gauge() = default;

 private:
  ExNumber* stepNumber_ = nullptr;
  GaugeBar* usedBar_ = nullptr;
  GaugeBar* redBar_ = nullptr;
  GaugeBar* yellowBar_ = nullptr;
  GaugeBar* blueBar_ = nullptr;
  engine::Sprite* star[3] = {nullptr, nullptr, nullptr};
  ExNumber* limit[3] = {nullptr, nullptr, nullptr};
  // The solid chip each limit stands on, so it reads over any theme.
  engine::Sprite* limitChip[3] = {nullptr, nullptr, nullptr};
  void placeChip(int i);
  engine::Sprite* thumb_ = nullptr;
  int thumbIndex_ = 0;
  std::vector<int> starRank_;
  float animationTime_ = 0;
  int fromCount_ = 0, toCount_ = 0;
  int left_ = 0;
  int width_ = 0;
};
