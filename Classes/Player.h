// The walking cat. On the play screen it draws the steps of the stage's rules
// session: animate() one step, and when its time is up it asks its owner for
// the next. The title and tutorial cats step by themselves with walk(),
// learning about their boards only through the functions their owners give
// them. Which picture sheet a cat uses comes from the look function the root
// installs from the shop list.
#pragma once

#include <functional>
#include <string>

#include "GameData.h"
#include "engine/scene/Sprite.h"
#include "puzzle/Walk.h"

class Player : public engine::Sprite {
 public:
  enum eDirection : int { BACK_LEFT = 0, BACK_RIGHT = 1, FRONT_LEFT = 2, FRONT_RIGHT = 3 };
  enum eState : int { IDLE = 0, WALK = 1, CLEAR = 2, GAME_OVER = 3, SIT = 4, WALK_IN_PLACE = 5 };

  static constexpr float kStepTime = puzzle::kStepTime;
  static constexpr float kSpeedUpRate = 4.0f;
  static constexpr float kIdlePeriod = 0.8f;
  static constexpr float kSeatWait = 1.0f;
  static constexpr float kFallSpeed = 2700.0f;
  static constexpr int kFrameSize = 34;
  static constexpr const char* kDefaultFile = "cat/cat_01.dat";
  static constexpr const char* kJumpSound = game::sound::kJump;

  // A cat's picture sheet, its height offset (in source pixels) and whether
  // its walk has its own three-frame animation.
  struct Look {
    std::string file;
    int offset = 0;
    bool uniqueAnime = false;
  };
  using LookFunc = std::function<Look(int character_)>;
  // Installed once by the owner of the shop list; without it every cat uses
  // the default sheet.
  static void setLookFunc(LookFunc f);

  static Player* create();
  static Player* create(int character_);

  bool init() override;
  virtual bool init(int character_);

  virtual puzzle::Vec3f getPos() const { return walker_.pos; }
  virtual void setPos(float x, float y, float z) { walker_.pos = {x, y, z}; }
  virtual eDirection getDirection() const { return eDirection(walker_.direction); }
  virtual void setDirection(eDirection d) { walker_.direction = puzzle::eDirection(d); }
  virtual eState getState() const { return eState(walker_.state); }
  virtual void setState(eState s) { walker_.state = puzzle::eCatState(s); }
  virtual std::function<float(float, float, float)> getPosYFunc() const { return posYFunc; }
  virtual void setPosYFunc(const std::function<float(float, float, float)>& f) { posYFunc = f; }
  virtual std::function<int(int, int, int)> getBlockIdFunc() const { return blockIdFunc; }
  virtual void setBlockIdFunc(const std::function<int(int, int, int)>& f) { blockIdFunc = f; }
  virtual std::function<void(bool)> getEndFunc() const { return endFunc; }
  virtual void setEndFunc(const std::function<void(bool)>& f) { endFunc = f; }
  virtual std::function<void()> getWalkCountUpFunc() const { return walkCountUpFunc; }
  virtual void setWalkCountUpFunc(const std::function<void()>& f) { walkCountUpFunc = f; }
  // Set by an owner that drives the cat (the play screen): asked for the
  // next step when a step's time is up, instead of the cat's own walk().
  virtual std::function<void()> getNextStepFunc() const { return nextStepFunc; }
  virtual void setNextStepFunc(const std::function<void()>& f) { nextStepFunc = f; }
  virtual bool getJump() const { return walker_.jump; }
  virtual void setJump(bool j) { walker_.jump = j; }
  virtual bool getSpeedUp() const { return speedUp_; }
  virtual void setSpeedUp(bool s) { speedUp_ = s; }
  virtual bool getMute() const { return mute_; }
  virtual void setMute(bool m) { mute_ = m; }

  void update(float dt) override;

  // Starts the next step by the cat's own rules over its owner's functions;
  // the owner calls it once to start walking.
  void walk();
  // Draws one step its owner's session took: `after` is the session's cat
  // once the step is decided (its pos the step's end).
  void animate(const puzzle::WalkStep& step, const puzzle::Walker& after);
  bool isMovable(int id) const { return puzzle::isMovable(id, walker_.direction); }
  void gameClear() { setState(CLEAR); }
  void gameOver() {
    if (getState() != SIT) setState(GAME_OVER);
  }
  engine::Vec2 getOffset() const;

  int getCharacter() const { return character_; }
  float getElapsed() const { return elapsed_; }
  const puzzle::Walker& getWalker() const { return walker_; }
  // What the last step did (for the owner's sounds and tests).
  const puzzle::WalkStep& getLastStep() const { return lastStep_; }
  // Image cell shown now: column and row of the sheet.
  int getFrameColumn() const { return frameColumn_; }
  int getFrameRow() const { return frameRow_; }

 protected:
  Player() = default;

 private:
  void setFrame(int column, int row);
  void beginStep();

  int character_ = 0;
  Look look_;
  puzzle::Walker walker_;
  puzzle::WalkStep lastStep_;
  float elapsed_ = 0;
  bool speedUp_ = false;
  bool mute_ = false;
  int frameColumn_ = -1, frameRow_ = -1;
  std::function<float(float, float, float)> posYFunc;
  std::function<int(int, int, int)> blockIdFunc;
  std::function<void(bool)> endFunc;
  std::function<void()> walkCountUpFunc;
  std::function<void()> nextStepFunc;
};
