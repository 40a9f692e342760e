// The settings panel from the title: music and effect volume sliders applied
// while they move, the notification switch and a back button. Everything is
// saved when the panel closes; a tap that begins and ends outside closes it.
#pragma once

#include "DialogTap.h"
#include "ScreenFactory.h"
#include "ScreenLayer.h"
#include "engine/base/Types.h"

namespace engine {
class Sprite;
namespace ui {
class Slider;
}
}  // namespace engine
class ExMenu;

class OptionLayer : public ScreenLayer {
 public:
  NEKO_SCREEN_CREATE_FUNC(OptionLayer)
  bool init() override;
  void update(float) override {}

  void open() override;
  void close() override;
  void hide() override;
  engine::ui::Slider* createSlider(const engine::Vec2& position, int percent);

  engine::ui::Slider* getMusicSlider() const { return musicSlider_; }
  engine::ui::Slider* getEffectSlider() const { return effectSlider_; }
  engine::Sprite* getPanel() const { return panel_; }
  ExMenu* getMenu() const { return menu_; }
  // The slider's change handlers, as the slider calls them (tests use them).
  void onMusicSlider();
  void onEffectSlider();
  void toggleNotification();

 private:
  void refreshIndicator();
  bool insidePanel(const engine::Vec2& world) const;

  engine::Sprite* panel_ = nullptr;
  engine::ui::Slider* musicSlider_ = nullptr;
  engine::ui::Slider* effectSlider_ = nullptr;
  engine::Sprite* indicator_ = nullptr;
  ExMenu* menu_ = nullptr;
  DialogTap tap_;
};
