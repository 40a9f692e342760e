// A horizontal slider: a bar, a progress bar filled up to the percent, and a
// knob. Images are atlas frame names (PLIST) or image files (LOCAL).
// Touching the knob or the bar grabs it (the touch is swallowed); dragging
// sets the percent from the touch's x along the bar and reports every change.
// With scale 9 enabled the bar and the progress bar are stretched across the
// slider's content width (their images are the plain middle of the track;
// end caps, if any, are separate sprites): the bar spans it all, the
// progress bar the part up to the percent. Without it both keep their image
// size and the progress bar shows the left part of its image.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Sprite.h"

namespace engine {
class EventListenerTouchOneByOne;
class Touch;
}

namespace engine::ui {

class Widget {
 public:
  enum class TextureResType { LOCAL, PLIST };
};

class Slider : public Node {
 public:
  enum class EventType { ON_PERCENTAGE_CHANGED, ON_SLIDEBALL_DOWN, ON_SLIDEBALL_UP, ON_SLIDEBALL_CANCEL };
  using ccSliderCallback = std::function<void(Ref*, EventType)>;

  static Slider* create();
  static Slider* create(const std::string& barTexture, const std::string& normalBallTexture,
                        Widget::TextureResType type = Widget::TextureResType::LOCAL);

  void loadBarTexture(const std::string& name, Widget::TextureResType type = Widget::TextureResType::LOCAL);
  void loadProgressBarTexture(const std::string& name, Widget::TextureResType type = Widget::TextureResType::LOCAL);
  void loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                            const std::string& disabled = "",
                            Widget::TextureResType type = Widget::TextureResType::LOCAL);
  void loadSlidBallTextureNormal(const std::string& n, Widget::TextureResType type = Widget::TextureResType::LOCAL);

  void setScale9Enabled(bool enabled);
  bool isScale9Enabled() const { return scale9_; }
  void setContentSize(const Size& s) override;

  void setPercent(int percent);  // clamped to 0..max, no event
  // The player moved it another way than a drag (the keys): clamped, and
  // reported as a drag's change is, when it changed.
  void changePercent(int percent);
  int getPercent() const { return percent_; }
  void setMaxPercent(int m) { maxPercent_ = m > 0 ? m : 100; setPercent(percent_); }
  int getMaxPercent() const { return maxPercent_; }
  void addEventListener(const ccSliderCallback& cb) { callback_ = cb; }
  void setEnabled(bool e);
  bool isEnabled() const { return enabled_; }
  void setTouchEnabled(bool e) { touchEnabled_ = e; }
  bool isTouchEnabled() const { return touchEnabled_; }
  Sprite* getSlidBallNormalRenderer() const { return ball_; }

  void onEnter() override;
  void onExit() override;

 protected:
  Slider() = default;
  bool init() override;
  void layout();
  Sprite* makeSprite(Sprite* target, const std::string& name, Widget::TextureResType type);
  int percentAt(const Vec2& world) const;
  void emit(EventType t);

  Sprite* bar_ = nullptr;
  Sprite* progress_ = nullptr;
  Rect progressFull_;
  Sprite* ball_ = nullptr;
  std::string ballNormal_, ballPressed_;
  Widget::TextureResType ballType_ = Widget::TextureResType::LOCAL;
  EventListenerTouchOneByOne* listener_ = nullptr;
  ccSliderCallback callback_;
  int percent_ = 0;
  int maxPercent_ = 100;
  bool enabled_ = true;
  bool touchEnabled_ = true;
  bool dragging_ = false;
  bool scale9_ = false;
};

}  // namespace engine::ui
