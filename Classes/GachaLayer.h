// The capsule draw: for 300 points the player draws one board theme or cat
// not owned yet, every such item equally likely. A player short of points is
// offered a rewarded video worth 300 points instead. The capsule box
// squashes and stretches, a white flash covers the screen, and the prize
// appears with its name, confetti and turning rays; it can be used at once
// ("set") or shared with a screenshot. Closing returns to the result screen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "GameData.h"
#include "ScreenFactory.h"
#include "ScreenLayer.h"
#include "ScreenTouchListener.h"
#include "VideoOfferButton.h"

namespace engine {
class Label;
class LayerColor;
class Node;
class Sprite;
class Touch;
}  // namespace engine

class ExMenu;
class ExMenuItem;
class ExNumber;

class GachaLayer : public ScreenLayer {
 public:
  static constexpr int kDrawPrice = game::kDrawPrice;
  static constexpr int kVideoReward = game::kVideoReward;
  static constexpr int kConfettiPieces = 40;
  // The video is asked for this long after the press (the button's flight).
  static constexpr float kVideoDelay = 1.0f;
  // From the press to the prize, when the flash is fully white.
  static constexpr float kRevealTime = 1.5f;
  // After closing, the layer itself hides this much later (the panel folds
  // at once).
  static constexpr float kCloseHideDelay = 10.0f;

  enum PrizeKind { TEXTURE_SET = 0, CHARACTER = 1 };
  struct Prize {
    int kind = TEXTURE_SET;
    int index = -1;
    bool operator==(const Prize& o) const { return kind == o.kind && index == o.index; }
  };

  NEKO_SCREEN_CREATE_FUNC(GachaLayer)
  bool init() override;
  void update(float dt) override;

  // Chooses the prize and prepares the screen; false (and nothing changes)
  // when every theme and cat is owned already.
  bool reset();
  void open() override;
  void close() override;
  void hide() override;

  // The buttons (also reachable by tests).
  void drawCapsule();  // the points button, or a tap on the box
  void pushVideo();    // the video button
  void setPrize();     // the set button
  void sharePrize();   // the share button
  void closeByButton();

  void runConfetti();
  void stopConfetti();
  void runVideoBtn();
  void pushVideoBtn();
  void stopVideoBtn();

  // ---- pure rules ----
  // Every unowned theme (ascending), then every unowned cat (ascending).
  static std::vector<Prize> candidates(const std::vector<int>& lockedTextureSets,
                                       const std::vector<int>& lockedCharacters);
  // The post for a prize of that name, in the language's wording.
  static std::string shareTextFor(int language, const std::string& prizeName);

  // ---- inspection ----
  Prize getPrize() const { return prize_; }
  const std::string& getShareText() const { return shareText_; }
  bool isDrawing() const { return drawing_; }
  bool isRevealed() const { return revealed_; }
  bool isVideoPending() const { return videoArmed_; }
  engine::Sprite* getPanel() const { return panel_; }
  engine::Sprite* getBox() const { return box_; }
  engine::Sprite* getRays() const { return rays_; }
  engine::Sprite* getGetBanner() const { return getBanner_; }
  engine::Sprite* getPrizeSprite() const { return prizeSprite_; }
  engine::Label* getPrizeName() const { return prizeName_; }
  engine::Node* getCostNode() const { return costNode_; }
  engine::Node* getConfettiOrigin() const { return confettiOrigin_; }
  engine::LayerColor* getFlash() const { return flash_; }
  ExMenu* getMenu() const { return menu_; }
  ExMenuItem* getCloseButton() const { return closeButton_; }
  ExMenuItem* getPointsButton() const { return pointsButton_; }
  ExMenuItem* getVideoButton() const { return videoButton_; }
  ExMenuItem* getSetButton() const { return setButton_; }
  ExMenuItem* getShareButton() const { return shareButton_; }
  ExNumber* getPointsNumber() const { return pointsFront_; }
  ExNumber* getPointsShadow() const { return pointsBack_; }

 private:
  GachaLayer() = default;
  // Picks a prize among the unowned items; false when there is none.
  bool choosePrize();
  bool isPrizeOwned() const;
  std::string prizeName() const;
  // Points button or video offer, by the balance now.
  void showOffer();
  void wobbleBox();
  void reveal();
  // What the watched video pays, whatever screen is up when it ends.
  static void creditVideoReward();
  // The reward on this screen: the new balance and the points button.
  void grantVideoReward();
  void onVideoDeclined();
  void disarmVideo();
  void onTouchEnded(engine::Touch* touch);

  engine::Sprite* panel_ = nullptr;
  engine::Sprite* box_ = nullptr;
  engine::Sprite* rays_ = nullptr;
  engine::Sprite* getBanner_ = nullptr;
  ExMenu* menu_ = nullptr;
  ExMenuItem* closeButton_ = nullptr;
  ExMenuItem* pointsButton_ = nullptr;
  ExMenuItem* videoButton_ = nullptr;
  VideoOfferButton videoOffer_;  // videoButton_ with its clapper and badge
  ExMenuItem* setButton_ = nullptr;
  ExMenuItem* shareButton_ = nullptr;
  engine::Node* costNode_ = nullptr;
  ExNumber* pointsBack_ = nullptr;
  ExNumber* pointsFront_ = nullptr;
  ExNumber* priceBack_ = nullptr;
  ExNumber* priceFront_ = nullptr;
  engine::Sprite* prizeSprite_ = nullptr;
  engine::Label* prizeName_ = nullptr;
  engine::Node* confettiOrigin_ = nullptr;
  engine::LayerColor* flash_ = nullptr;

  Prize prize_;
  std::string shareText_;
  bool drawing_ = false;
  bool revealed_ = false;
  bool sharing_ = false;
  bool videoArmed_ = false;
  unsigned videoSerial_ = 0;
  ScreenTouchListener touchListener_;  // removed with the screen
};
