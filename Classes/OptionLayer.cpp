/*
 * Builds the settings panel and ties its controls to the saved settings. init() creates the panel
 * sprite first and hangs the sliders, arrows, indicator and menu on it, then listens for taps
 * outside it. Slider events run onMusicSlider() and onEffectSlider(), which hand the new percent
 * to SaveData and ExSound, while both arrows end in toggleNotification(). open() and close()
 * switch the menu and the sliders together with the panel, and close() is where SaveData::save()
 * is called.
 */
#include "OptionLayer.h"
#include "GameData.h"

#include "Extension/ExMenu.h"
#include "Extension/ExSound.h"
#include "Helper.h"
#include "MainScene.h"
#include "SaveData.h"
#include "ScreenButton.h"
#include "ScreenGeometry.h"
#include "engine/action/Actions.h"
#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Slider.h"

using namespace engine;

namespace {
constexpr float kSliderWidth = 640;
}  // namespace

bool OptionLayer::init() {
  if (!ScreenLayer::init()) return false;
  auto* d = Director::getInstance();
  const ScreenGeometry g;

  panel_ = Sprite::createWithSpriteFrameName("ui_option_bg.png");
  panel_->setPosition(g.centre());
  addChild(panel_);

  musicSlider_ = createSlider(Vec2(0, 352), SaveData::getVolumeBGM());
  musicSlider_->addEventListener([this](Ref*, ui::Slider::EventType) { onMusicSlider(); });
  effectSlider_ = createSlider(Vec2(0, 84), SaveData::getVolumeSE());
  effectSlider_->addEventListener([this](Ref*, ui::Slider::EventType) { onEffectSlider(); });

  // The switch has two states, so both arrows do the same thing: flip it.
  auto arrow = [this](const char* frame, float x) {
    return screen::makeButton(frame, x, -193, panel_, [this] { toggleNotification(); });
  };
  ExMenuItem* right = arrow("ui_option_btn_right.png", -164);
  ExMenuItem* left = arrow("ui_option_btn_left.png", 164);
  indicator_ = Sprite::createWithSpriteFrameName(SaveData::isNotification() ? "ui_option_on.png" : "ui_option_off.png");
  indicator_->setPosition(Helper::createCenterPointWithParent(-4, -186, panel_));
  panel_->addChild(indicator_);

  auto* back = screen::makeButton("ui_btn_back.png", -7, -412, panel_, [] { MainScene::getInstance()->runTitleMenu(); });

  menu_ = ExMenu::create(back, right, left, nullptr);
  menu_->setPosition(0, 0);
  menu_->setActivateSoundFileName(game::sound::kButton);
  panel_->addChild(menu_);

  auto* outside = EventListenerTouchOneByOne::create();
  // Touches are not swallowed, so a tap on a button or slider can still reach it.
  outside->setSwallowTouches(false);
  outside->onTouchBegan = [this](Touch* t, Event*) {
    // Returning false gives up the whole touch, so tap_ sees no move or end for a touch that began
    // while the panel was not open.
    if (!isPanelOpen(panel_)) return false;
    tap_.began(insidePanel(t->getLocation()));
    return true;
  };
  outside->onTouchMoved = [this](Touch* t, Event*) { tap_.moved(insidePanel(t->getLocation())); };
  outside->onTouchEnded = [this](Touch* t, Event*) {
    if (tap_.ended(insidePanel(t->getLocation()))) MainScene::getInstance()->runTitleMenu();
  };
  d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(outside, this);
  scheduleUpdate();
  return true;
}

// The position is an offset handed to the helper together with panel_, so the panel must exist
// before this runs. The percent is set before init() attaches the listener, so loading the saved
// value does not run a change handler.
ui::Slider* OptionLayer::createSlider(const Vec2& position, int percent) {
  const Vec2 m = Helper::createCenterPointWithParent(position, panel_);
  if (auto* l = Sprite::createWithSpriteFrameName("ui_slider_left.png")) {
    // Each cap is anchored on its inner edge and placed 640 / 2 - 1 = 319 points from the middle,
    // so it overlaps the bar by one point and leaves no gap.
    l->setAnchorPoint(Vec2(1, 0.5f));
    l->setPosition(m.x - (kSliderWidth * 0.5f - 1), m.y);
    panel_->addChild(l);
  }
  if (auto* r = Sprite::createWithSpriteFrameName("ui_slider_right.png")) {
    r->setAnchorPoint(Vec2(0, 0.5f));
    r->setPosition(m.x + (kSliderWidth * 0.5f - 1), m.y);
    panel_->addChild(r);
  }
  auto* s = ui::Slider::create();
  s->loadBarTexture("ui_slider_off.png", ui::Widget::TextureResType::PLIST);
  s->loadProgressBarTexture("ui_slider_on.png", ui::Widget::TextureResType::PLIST);
  s->loadSlidBallTextures("ui_slider_knob.png", "ui_slider_knob.png", "ui_slider_knob.png",
                          ui::Widget::TextureResType::PLIST);
  // Track and fill are the plain middle of the bar, stretched between the caps.
  s->setScale9Enabled(true);
  s->setPosition(m);
  s->setContentSize(Size(kSliderWidth, 76));
  s->setPercent(percent);
  panel_->addChild(s);
  return s;
}

void OptionLayer::onMusicSlider() {
  const int p = musicSlider_->getPercent();
  SaveData::setVolumeBGM(p);
  // The slider counts in percent and the sound engine is given a fraction: 35 becomes 0.35.
  ExSound::getInstance()->setBackgroundMusicVolume(static_cast<float>(p) / 100.0f);
}

void OptionLayer::onEffectSlider() {
  const int p = effectSlider_->getPercent();
  SaveData::setVolumeSE(p);
  ExSound::getInstance()->setEffectVolume(static_cast<float>(p) / 100.0f);
}

void OptionLayer::toggleNotification() {
  // The saved flag changes first, because refreshIndicator() reads it back to pick the picture.
  SaveData::setNotificaton(!SaveData::isNotification());
  refreshIndicator();
}

void OptionLayer::refreshIndicator() {
  Helper::changeSpriteFrameWithSpriteFrameName(indicator_,
                                               SaveData::isNotification() ? "ui_option_on.png" : "ui_option_off.png");
}

bool OptionLayer::insidePanel(const Vec2& world) const {
  // The bounding box is in the space of the panel's parent, which is this layer, so the world
  // point is converted to the layer's space and not to the panel's.
  const Vec2 local = convertToNodeSpace(world);
  return panel_->getBoundingBox().containsPoint(local);
}

void OptionLayer::open() {
  openPanel(panel_);
  menu_->setEnabled(true);
  // The sliders answer the keys only while the panel is open, like its buttons.
  musicSlider_->setEnabled(true);
  effectSlider_->setEnabled(true);
}

void OptionLayer::close() {
  // A second close does nothing, so the settings are not saved again.
  if (!isOpen()) return;
  SaveData::save();
  closePanel(panel_);
  menu_->setEnabled(false);
  musicSlider_->setEnabled(false);
  effectSlider_->setEnabled(false);
}

void OptionLayer::hide() { setVisible(false); }
