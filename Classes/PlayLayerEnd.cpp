// The end of a walk: the clear and the failure sequences of the play screen.
#include <cstdio>

#include "Ad.h"
#include "GameData.h"
#include "Extension/ExMenu.h"
#include "Extension/ExSound.h"
#include "Gauge.h"
#include "Helper.h"
#include "MainScene.h"
#include "Native.h"
#include "PlayLayer.h"
#include "PlayLayerLayout.h"
#include "SaveData.h"
#include "engine/action/Actions.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// One picture of a caption: the number that completes its sprite frame name, and its offset from
// the screen centre (g.cx, g.cy).
struct Letter {
  int frame;
  float dx, dy;
};

constexpr int kJapanese = 9;
constexpr int kSpanish = 5;

// Deals the frames out in order, first along the upper row at +130, then along the lower row at
// -130. The index is not checked, so `frames` needs at least as many entries as both rows
// together. Seven frames with rows of three and four put frames 1 to 3 on top and 4 to 7 below.
std::vector<Letter> twoRows(const std::vector<int>& frames, const std::vector<float>& upper,
                            const std::vector<float>& lower) {
  std::vector<Letter> out;
  size_t i = 0;
  for (float x : upper) out.push_back({frames[i++], x, 130});
  for (float x : lower) out.push_back({frames[i++], x, -130});
  return out;
}

// Returns the letters and sets the delay between two of them through `delayStep`. The longer
// caption has the shorter step, so both take about as long: the last of 7 letters starts after 6 *
// 0.15 = 0.9 s, the last of 15 after 14 * 0.075 = 1.05 s.
std::vector<Letter> clearLetters(int language, float& delayStep) {
  if (language == kJapanese) {
    delayStep = 0.15f;
    return twoRows({1, 2, 3, 4, 5, 6, 7}, {-170, 0, 170}, {-255, -85, 85, 255});
  }
  delayStep = 0.075f;
  const std::vector<float> upper = {-216, -112, -2, 111, 216};
  std::vector<float> lower = {-461, -347, -225, -114, -16, 79, 181, 283, 385, 485};
  std::vector<int> frames;
  for (int f = 1; f <= 15; ++f) frames.push_back(f);
  if (language == kSpanish) {
    // The two fifteen-letter captions differ in the last place: here frame 7 is shown again at x =
    // 485, otherwise frame 15 stands at x = 464.
    frames.back() = 7;
  } else {
    lower.back() = 464;
  }
  return twoRows(frames, upper, lower);
}

std::vector<Letter> failureLetters(int language) {
  // A frame number may repeat: the seven places here need five different pictures, with frame 2
  // used three times.
  if (language == kJapanese) return twoRows({1, 2, 3, 4, 2, 5, 2}, {-170, 0, 170}, {-255, -85, 85, 255});
  return twoRows({1, 2, 3, 4, 5, 6, 7, 8}, {-210, -70, 70, 210}, {-210, -70, 70, 210});
}

// `format` must hold exactly one integer conversion. With %02d, frame 7 gives
// "gameclear_word07_b.png"; names beyond 63 characters would be cut to fit the buffer.
std::string letterFrame(const char* format, int frame) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, frame);
  return buf;
}

// A shade that is dark at the top and clear at the bottom: one quad whose
// corners carry the colours, blended smoothly by the renderer. Flat strips
// showed a seam wherever two of them met.
class GradientShade : public Layer {
 public:
  static GradientShade* create(float width, float height) {
    auto* s = new GradientShade();
    s->init();
    s->setContentSize(Size(width, height));
    s->autorelease();
    return s;
  }
  void draw(Renderer* renderer, const Affine& t) override {
    const float w = contentSize_.width, h = contentSize_.height;
    if (w <= 0 || h <= 0 || displayedOpacity_ == 0) return;
    // Alpha 156 at the top edge, 0 at the bottom, times the fade.
    const SDL_Color clear{0, 0, 0, 0}, dark{0, 0, 0, uint8_t((156 * displayedOpacity_ + 127) / 255)};
    const Vec2 bl = t.apply({0, 0}), br = t.apply({w, 0}), tl = t.apply({0, h}), tr = t.apply({w, h});
    const SDL_Vertex v[4] = {{{bl.x, bl.y}, clear, {0, 0}},
                             {{br.x, br.y}, clear, {0, 0}},
                             {{tl.x, tl.y}, dark, {0, 0}},
                             {{tr.x, tr.y}, dark, {0, 0}}};
    // Two triangles, bl-br-tl and tl-br-tr, share the diagonal from br to tl and together cover
    // the quad.
    static const int idx[6] = {0, 1, 2, 2, 1, 3};
    renderer->drawTriangles(nullptr, BlendMode::NORMAL, v, 4, idx, 6);
  }
};

Node* createShade(float width, float height) { return GradientShade::create(width, height); }

}  // namespace

// Cancels the delayed result or retry. Both end sequences put the same tag on that action, so one
// call covers either.
void PlayLayer::clearEndStep() { stopActionByTag(kEndStepTag); }

void PlayLayer::hideGaugeAndMenu() {
  const PlayLayout g;
  // Disabled at once rather than after the fade, so a tap during the 0.1 s fade starts nothing.
  menu_->setEnabled(false);
  menu_->stopAllActions();
  menu_->runAction(FadeOut::create(0.1f));
  // An older move must not pull against this one. Hiding comes after the slide, or the gauge would
  // vanish on the spot.
  gauge_->stopAllActions();
  gauge_->runAction(Sequence::create(MoveTo::create(0.2f, Vec2(g.cx, g.oy - 100 + g.inset)), Hide::create(), nullptr));
}

void PlayLayer::gameClear() {
  // Only a walk ends: a second end call, or one after the player left, changes nothing.
  if (phase_ != WALKING) return;
  const PlayLayout g;
  // Set before anything else happens, so a nested call to gameClear() or gameOver() stops at its
  // own phase check.
  phase_ = CLEARED;
  hideGaugeAndMenu();
  header_->stopAllActions();
  header_->runAction(MoveTo::create(0.2f, Vec2(0, 220)));
  if (!captionNode_) {
    captionNode_ = Layer::create();
    captionNode_->setPosition(0, 0);
    addChild(captionNode_, 20);
  }
  float step = 0;
  const std::vector<Letter> letters = clearLetters(Helper::getCurrentLanguage(), step);
  for (size_t i = 0; i < letters.size(); ++i) {
    const Letter& l = letters[i];
    // Each letter is two sprites, the "_b" picture behind and the "_a" picture in front. Both run
    // the same actions with the same delays and so move as one.
    for (const bool face : {false, true}) {
      const char* format = face ? "gameclear_word%02d_a.png" : "gameclear_word%02d_b.png";
      auto* s = Sprite::createWithSpriteFrameName(letterFrame(format, l.frame));
      s->setPosition(g.cx + l.dx, g.cy + l.dy);
      // Starts wide and with no height; the first ScaleTo unfolds it to normal size.
      s->setScale(1.5f, 0.0f);
      captionNode_->addChild(s, face ? 5 : 0);
      // Letter i waits i steps, unfolds in 0.25 s and then hops. One round of the hop is four
      // moves of 0.05 s and a rest of 1.5 s, 1.7 s in all, and the two MoveBy cancel out so the
      // letter does not drift.
      s->runAction(Sequence::create(
          DelayTime::create(float(i) * step), EaseSineIn::create(ScaleTo::create(0.25f, 1.0f)),
          RepeatForever::create(Sequence::create(MoveBy::create(0.05f, Vec2(0, 32)), MoveBy::create(0.05f, Vec2(0, -32)),
                                                 ScaleTo::create(0.05f, 1.2f, 0.8f), ScaleTo::create(0.05f, 1.0f),
                                                 DelayTime::create(1.5f), nullptr)),
          nullptr));
    }
  }
  const int rank = session_.getStars();
  // Kept in a member because the delayed step below needs it after this method has returned.
  clearRank_ = rank;
  if (isCampaign())
    accountClear(level_, stage_, rank);
  else if (onFreeClear)
    onFreeClear(rank, session_.getCount());
  // Where the life effect starts: the screen centre unless a goal sprite is found. Sprite
  // positions are relative to the board node, so the node's own position is added. With several
  // goals the last one found counts.
  Vec2 can = Vec2(g.cx, g.cy);
  for (const puzzle::Cell& c : session_.getBoard().find(puzzle::GOAL))
    if (Sprite* s = getSpriteAt(c.x, c.y, c.z)) {
      s->setVisible(false);
      can = s->getPosition() + boardNode_->getPosition();
    }
  MainScene* root = MainScene::getInstance();
  if (root) {
    root->runLifeEffect(can);
    root->showInfo(0.3f, true);
  }
  ExSound::getInstance()->playBackgroundMusic(game::sound::kClearMusic, true);
  // Run on this layer under kEndStepTag, so clearEndStep() can still cancel it during the wait.
  Action* end = Sequence::create(DelayTime::create(kEndWait), CallFunc::create([this] {
                                   // The result follows only while this clear is still on screen.
                                   if (phase_ != CLEARED || !isOpen()) return;
                                   if (captionNode_) {
                                     // The letters fade for 0.2 s and their node goes after 0.5 s.
                                     // The member is cleared right away, so nothing else touches a
                                     // node that is about to be removed.
                                     for (Node* n : captionNode_->getChildren()) n->runAction(FadeOut::create(0.2f));
                                     captionNode_->runAction(
                                         Sequence::create(DelayTime::create(0.5f), RemoveSelf::create(), nullptr));
                                     captionNode_ = nullptr;
                                   }
                                   // Three stars make a score of 30, the same product
                                   // accountClear() has saved. That saving ran before the wait, so
                                   // isClear() is asked after the clear is on record.
                                   if (MainScene* r = MainScene::getInstance())
                                     r->runResult(SaveData::isClear(level_, stage_), clearRank_ * 10, clearRank_, level_,
                                                  stage_);
                                 }),
                                 nullptr);
  end->setTag(kEndStepTag);
  runAction(end);
  ExSound::getInstance()->playEffect(game::sound::kPrize);
  if (isCampaign()) Ad::getInstance()->logProgress(level_, stage_, SaveData::getPlayNum(level_, stage_));
}

// The parameters hide the members of the same names. The clear count is raised before gameclear(),
// whose save then includes it, and achievements are looked at once the result is stored.
void PlayLayer::accountClear(int level_, int stage_, int rank) {
  SaveData::addClearCount(1);
  SaveData::gameclear(level_, stage_, rank, rank * 10);  // saves, to disk and cloud
  Native::unlockAchievementsOfLevel();
}

// Counterpart of gameClear(). Both start from WALKING and leave it at once, so one walk cannot end
// in both ways.
void PlayLayer::gameOver() {
  if (phase_ != WALKING) return;
  const PlayLayout g;
  phase_ = FAILED;
  hideGaugeAndMenu();
  // A caption left from before is dropped, so its letters do not mix with the new ones.
  if (captionNode_) captionNode_->removeFromParent();
  captionNode_ = Layer::create();
  captionNode_->setPosition(0, 0);
  addChild(captionNode_, 20);
  const std::vector<Letter> letters = failureLetters(Helper::getCurrentLanguage());
  for (size_t i = 0; i < letters.size(); ++i) {
    const Letter& l = letters[i];
    for (const bool face : {false, true}) {
      const char* format = face ? "gameover_word%02d_a.png" : "gameover_word%02d_b.png";
      auto* s = Sprite::createWithSpriteFrameName(letterFrame(format, l.frame));
      s->setPosition(g.cx + l.dx, g.cy + l.dy);
      s->setOpacity(0);
      captionNode_->addChild(s, face ? 5 : 1);
      // The move of zero length lifts the letter by 200, and the later move of -200 brings it back
      // to the place set above while it fades in. The eighth letter (i = 7) starts to drop after
      // 1.05 s, lands at 1.25 s and is squashed and released in another 0.2 s.
      s->runAction(Sequence::create(MoveBy::create(0.0f, Vec2(0, 200)), DelayTime::create(float(i) * 0.15f),
                                    Spawn::create(EaseSineIn::create(MoveBy::create(0.2f, Vec2(0, -200))),
                                                  FadeIn::create(0.2f), nullptr),
                                    EaseSineIn::create(ScaleTo::create(0.1f, 1.2f, 0.8f)),
                                    EaseSineOut::create(ScaleTo::create(0.1f, 1.0f)), nullptr));
    }
  }
  Node* shade = createShade(g.W, g.H);
  shade->setPosition(g.ox, g.oy);
  shade->setOpacity(0);
  // At 0 the shade lies under both letter pictures, which use 1 and 5 here. It is on screen for
  // 0.2 + 2.5 + 0.3 = 3 s.
  captionNode_->addChild(shade, 0);
  shade->runAction(Sequence::create(FadeIn::create(0.2f), DelayTime::create(2.5f), FadeOut::create(0.3f), nullptr));
  Action* end = Sequence::create(DelayTime::create(kEndWait), CallFunc::create([this] {
                                   // Retry only while this failure is still on screen.
                                   if (phase_ != FAILED || !isOpen()) return;
                                   if (MainScene* r = MainScene::getInstance()) r->retry(stageFile_, level_, stage_);
                                 }),
                                 nullptr);
  end->setTag(kEndStepTag);
  runAction(end);
  // Recorded now and not after the wait, so the failure counts even if the player leaves before
  // the retry.
  if (isCampaign()) SaveData::gameover(level_, stage_);
}
