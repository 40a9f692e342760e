// The result screen after a cleared stage: the points of the clear, one to
// three stars popping in, next / retry / home / share, on some clears an offer
// of 300 points for watching a rewarded video, and on every third result the
// hand-over to the capsule draw when the player can pay for one. Opening it
// counts the clear, unlocks the level achievements and saves (which also
// pushes the cloud copy).
#pragma once

#include <functional>
#include <string>

#include "GameData.h"
#include "DialogTap.h"
#include "ScreenFactory.h"
#include "ScreenLayer.h"
#include "ScreenTouchListener.h"
#include "VideoOfferButton.h"

namespace engine {
class Label;
class Sprite;
class Touch;
}  // namespace engine

class ExMenu;
class ExMenuItem;
class ExNumber;

class ResultLayer : public ScreenLayer {
 public:
  static constexpr int kVideoReward = game::kVideoReward;
  // What a draw at the capsule machine costs; below it (and with no video
  // to stand in) the third result stays an ordinary one.
  static constexpr int kDrawPrice = game::kDrawPrice;
  static constexpr float kHandOverDelay = 1.0f;
  static constexpr float kVideoDelay = 1.0f;

  NEKO_SCREEN_CREATE_FUNC(ResultLayer)
  ~ResultLayer() override;
  bool init() override;

  void reset(int level, int stage, int points, int rank);
  // A stage from outside the stage list (the player's own, a code, the
  // daily stage): no records, no capsule draw; next and home lead back to
  // where it was chosen, retry plays it again, share posts `shareText`;
  // `note` (the daily stage's best and streak) shows under the points; a
  // share also puts `code` on the clipboard.
  void resetFree(int points, int rank, const std::string& shareText, const std::string& note = "",
                 const std::string& code = "");
  bool isFree() const { return free_; }
  void open() override;
  void close() override;
  void hide() override;
  void update(float dt) override;

  void runVideoBtn();
  void pushVideoBtn();
  void stopVideoBtn();

  // What opening the n-th result (the new clear count) does.
  enum class Opening { ORDINARY, VIDEO_OFFER, HAND_OVER };
  static Opening openingFor(int clearCount, bool videoAvailable, int points);
  // The social post for a cleared stage (0-based level and stage).
  static std::string makeShareText(int language, int level, int stage);

  // ---- inspection ----
  int getLevel() const { return level_; }
  int getStage() const { return stage_; }
  int getPoints() const { return points_; }
  int getRank() const { return rank_; }
  const std::string& getShareText() const { return shareText_; }
  engine::Sprite* getBackground() const { return background_; }
  ExMenu* getMenu() const { return menu_; }
  ExMenuItem* getHomeButton() const { return homeButton_; }
  ExMenuItem* getNextButton() const { return nextButton_; }
  ExMenuItem* getRetryButton() const { return retryButton_; }
  ExMenuItem* getVideoButton() const { return videoButton_; }
  ExMenuItem* getShareButton() const { return shareButton_; }
  ExMenuItem* getBackButton() const { return backButton_; }
  ExNumber* getPointNumber() const { return pointsFront_; }
  engine::Label* getNoteLabel() const { return noteLabel_; }
  engine::Sprite* getStar(int i) const { return stars_[i]; }
  bool isHandOverPending() const;

 private:
  ResultLayer() = default;
  void onHome();
  void onNext();
  void onRetry();
  void onShare();
  void onVideo();
  // What the watched video pays, whatever screen is up when it ends.
  static void creditVideoReward();
  // The reward on this screen: the counting points and the unlocked menu.
  void grantVideoReward();
  void onVideoDeclined();
  void logCancelledOffer();
  void disarmVideo();
  engine::Rect getTouchArea() const;

  int level_ = 0, stage_ = 0, points_ = 0, rank_ = 0;
  engine::Sprite* background_ = nullptr;
  ExMenu* menu_ = nullptr;
  ExMenuItem* homeButton_ = nullptr;
  ExMenuItem* nextButton_ = nullptr;
  ExMenuItem* retryButton_ = nullptr;
  ExMenuItem* videoButton_ = nullptr;
  ExMenuItem* shareButton_ = nullptr;
  ExMenuItem* backButton_ = nullptr;
  VideoOfferButton videoOffer_;  // videoButton_ with its clapper and badge
  ExNumber* pointsFront_ = nullptr;
  ExNumber* pointsBack_ = nullptr;
  engine::Label* noteLabel_ = nullptr;
  engine::Sprite* stars_[3] = {nullptr, nullptr, nullptr};
  std::string nextFile_;
  std::string retryFile_;
  std::string shareText_;
  DialogTap tap_;  // the outside tap that goes home
  bool sharing_ = false;
  bool free_ = false;
  std::string shareCode_;
  // The video reward belongs to one showing; closing the screen disarms it.
  unsigned videoSerial_ = 0;
  bool videoArmed_ = false;
  ScreenTouchListener touchListener_;
};
