/*
 * Builds a full-screen clip from engine nodes, counts it down on the scheduler and reports once
 * how it ended. initClip lays out the picture, labels, close button and input listeners, then
 * schedules tick. The countdown reaching zero, the close button and the back key all lead to end,
 * where ended_ lets only the first through. The callback runs last, after the clip has left its
 * parent.
 */
#include "platform/VideoClip.h"
#include "GameData.h"

#include <cmath>
#include <cstdio>

#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "Helper.h"
#include "engine/action/ActionInterval.h"
#include "engine/asset/TextureCache.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace platform {

namespace {
const char kFont[] = "fonts/rounded-mplus-2p-bold.ttf";
constexpr int kLanguageSpanish = 5;
constexpr int kLanguageJapanese = 9;

struct ClipTexts {
  const char* title;
  const char* hint;
  const char* remainingFormat;
};

ClipTexts textsForLanguage() {
  switch (Helper::getCurrentLanguage()) {
    case kLanguageJapanese: return {"どうが", "さいごまで みると ごほうびが もらえるよ！", "あと %d びょう"};
    case kLanguageSpanish: return {"Video patrocinado", "Míralo hasta el final para ganar tu premio", "%d s"};
    default: return {"Sponsored video", "Watch to the end to get your reward", "%d s"};
  }
}
}  // namespace

VideoClip* VideoClip::create(float seconds, std::function<void(bool)> onEnd) {
  return engine::autoreleased(new VideoClip(), [&](VideoClip& clip) { return clip.initClip(seconds, std::move(onEnd)); });
}

// With no running scene the callback is dropped uncalled, so a caller has to check for null to
// learn that no clip started.
VideoClip* VideoClip::showOverRunningScene(float seconds, std::function<void(bool)> onEnd) {
  Scene* scene = Director::getInstance()->getRunningScene();
  if (!scene) return nullptr;
  VideoClip* clip = create(seconds, std::move(onEnd));
  if (clip) scene->addChild(clip, kZOrder, kName);
  return clip;
}

bool VideoClip::initClip(float seconds, std::function<void(bool)> onEnd) {
  if (!Layer::init()) return false;
  onEnd_ = std::move(onEnd);
  // Zero, negative and NaN lengths all fail this comparison and fall back to the default.
  remaining_ = seconds > 0 ? seconds : kDefaultSeconds;
  setName(kName);
  auto* director = Director::getInstance();
  const Size vs = director->getVisibleSize();
  const Vec2 vo = director->getVisibleOrigin();
  const Vec2 centre(vo.x + vs.width / 2, vo.y + vs.height / 2);
  const ClipTexts texts = textsForLanguage();

  addChild(LayerColor::create(Color4B(16, 18, 28, 255)));
  // The "video": a warm stage with a little cat that hops across it.
  auto* stage = LayerColor::create(Color4B(255, 214, 150, 255), vs.width * 0.8f, vs.width * 0.8f * 9 / 16);
  // The offsets are half the stage's size, which centres it: at a visible width of 640 the stage
  // is 512 by 288, moved back by 256 and 144.
  stage->setPosition(centre.x - vs.width * 0.4f, centre.y - vs.width * 0.4f * 9 / 16);
  addChild(stage);
  // The little title cat, running right (row 3 of its sheet, 32-texel cells).
  const Vec2 from(centre.x - vs.width * 0.3f, centre.y - vs.width * 0.16f);
  if (Texture2D* tex = TextureCache::getInstance()->addImage("cat/top_cat_01.dat")) {
    // Nearest-texel sampling keeps the pixel art sharp when a 32-texel cell is enlarged to 108
    // units.
    tex->setAliasTexParameters();
    auto* sprite = Sprite::createWithTexture(tex, Rect(0, 96, 32, 32));
    sprite->setScale(3.375f);
    catSprite_ = sprite;
    cat_ = sprite;
  } else {
    // Without the sheet a plain block hops instead. catSprite_ then stays null, which tells tick
    // to skip the frame changes.
    cat_ = LayerColor::create(Color4B(90, 70, 60, 255), 90, 60);
  }
  cat_->setPosition(from);
  addChild(cat_);
  // Starts 0.3 of the width left of centre and travels 0.6, ending as far to the right just as the
  // time runs out. Two hops a second: a 5 s clip makes 10.
  cat_->runAction(JumpBy::create(remaining_, Vec2(vs.width * 0.6f, 0), 60, static_cast<int>(remaining_ * 2)));

  auto* title = Label::createWithTTF(texts.title, kFont, 56);
  title->setPosition(centre.x, centre.y + vs.width * 0.3f);
  addChild(title);
  auto* hint = Label::createWithTTF(texts.hint, kFont, 36);
  hint->setMaxLineWidth(vs.width - 120);
  hint->setAlignment(TextHAlignment::CENTER);
  hint->setPosition(centre.x, centre.y - vs.width * 0.35f);
  addChild(hint);
  char buf[64];
  // Rounded up, so a 5 s clip opens at 5 and still shows 1 during its last fraction of a second.
  std::snprintf(buf, sizeof buf, texts.remainingFormat, static_cast<int>(std::ceil(remaining_)));
  countdown_ = Label::createWithTTF(buf, kFont, 48);
  // Anchored at the left edge so the text does not shift as its digits change width.
  countdown_->setAnchorPoint(Vec2(0, 0.5f));
  countdown_->setPosition(vo.x + 50, vo.y + vs.height - 80);
  addChild(countdown_);

  auto* cross = Label::createWithTTF("×", kFont, 96);
  auto* closeItem = ExMenuItem::create(cross, [this](Ref*) { close(); });
  closeItem->setZoomScale(0.9f);
  closeItem->setName(kCloseButtonName);
  closeItem->setPosition(vo.x + vs.width - 80, vo.y + vs.height - 80);
  auto* menu = ExMenu::createWithItem(closeItem);
  menu->setActivateSoundFileName(game::sound::kButton);
  menu->setPosition(0, 0);
  addChild(menu, 1);

  // Nothing beneath the clip reacts while it plays.
  auto* swallow = EventListenerTouchOneByOne::create();
  swallow->setSwallowTouches(true);
  swallow->onTouchBegan = [](Touch*, Event*) { return true; };
  director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, this);
  // The back key belongs to the clip, as a phone's video screen takes it: it
  // closes the clip early and never reaches the screen beneath.
  auto* keys = EventListenerKeyboard::create();
  keys->onKeyPressed = [this](EventKeyboard::KeyCode code, Event* event) {
    // Other keys are left to travel on; only these two are stopped here.
    if (code != EventKeyboard::KeyCode::KEY_ESCAPE && code != EventKeyboard::KeyCode::KEY_BACK) return;
    event->stopPropagation();
    close();
  };
  director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

  schedule([this](float dt) { tick(dt); }, 0.0f, "video.countdown");
  return true;
}

// Runs once a frame while the clip is active, driving both the cat's frames and the countdown.
void VideoClip::tick(float dt) {
  if (ended_) return;
  remaining_ -= dt;
  elapsed_ += dt;
  if (catSprite_) {
    // 0-1-2-1, a step every 0.15 s
    static const int kColumns[4] = {0, 1, 2, 1};
    // At 0.5 s, 0.5 / 0.15 truncates to 3, which picks column 1 and so the cell at x = 32.
    const int column = kColumns[static_cast<int>(elapsed_ / 0.15f) % 4];
    catSprite_->setTextureRect(Rect(column * 32.0f, 96, 32, 32));
  }
  // The small tolerance keeps a rounding remainder from many subtracted frame times from costing
  // another frame.
  if (remaining_ <= 1e-4f) {
    remaining_ = 0;
    end(true);
    return;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, textsForLanguage().remainingFormat, static_cast<int>(std::ceil(remaining_)));
  // The text changes about once a second, so comparing first avoids setting the label on every
  // frame.
  if (countdown_ && countdown_->getString() != buf) countdown_->setString(buf);
}

void VideoClip::close() { end(false); }

// The single way out for finishing and closing alike. The flag is set before anything else, so a
// second call, even one made from inside the callback, does nothing.
void VideoClip::end(bool completed) {
  if (ended_) return;
  ended_ = true;
  unschedule("video.countdown");
  // Moved into a local so that the callback no longer depends on the clip's members when it runs,
  // and whatever it captured is released when this function returns.
  auto onEnd = std::move(onEnd_);
  onEnd_ = nullptr;
  // Kept alive until the end of the frame: the close button's own touch
  // handler is still running when it ends the clip.
  retain();
  autorelease();
  removeFromParent();
  // Called after removal, so the callback already finds the scene without this clip and can put up
  // another one.
  if (onEnd) onEnd(completed);
}

}  // namespace platform
