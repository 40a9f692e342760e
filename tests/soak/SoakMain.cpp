// The soak: the real game, headless, played by an autoplay controller through
// the same touch dispatch a finger (and the script driver) uses. One process
// plays a slice of the levels: every stage once with random drops, then with
// its hint solution (bought with points, sometimes through the rewarded
// video), goes through the capsule draws the results hand over to, visits
// the collection now and then to change the board cat and the title theme,
// and keeps a ledger of what it knows the save must hold. The next process
// on the same data folder starts by checking the save against that ledger.
// On the way it does what players do to a game: takes drops back, retries
// mid-walk, leaves with the back key, double-taps, closes videos early. At
// every stage's start the points, the board cat, the title theme and the
// size of the scene, the listeners and the timers are checked.
//
//   nekomichi-soak --levels FIRST LAST [--time-scale S] [game flags...]
//
// Levels count from 1, LAST included. Exit 0 when every check held, 1 on the
// first failed check (with a line saying what and where), 2 on bad flags.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AlertLayer.h"
#include "AppDelegate.h"
#include "Block.h"
#include "DesktopHost.h"
#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "GachaLayer.h"
#include "Gauge.h"
#include "Helper.h"
#include "MainScene.h"
#include "PlayLayer.h"
#include "Player.h"
#include "ResultLayer.h"
#include "ReviewLayer.h"
#include "SaveData.h"
#include "ShopLayer.h"
#include "StageSelectLayer.h"
#include "TutorialLayer.h"
#include "engine/asset/FileUtils.h"
#include "engine/asset/TextureCache.h"
#include "engine/backend/Run.h"
#include "engine/backend/RunOptions.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/input/Event.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "platform/Host.h"
#include "platform/PrivacyPolicyPage.h"
#include "platform/VideoClip.h"
#include "puzzle/Gimmicks.h"
#include "puzzle/StageFile.h"

using engine::Vec2;

namespace {

constexpr const char* kLedgerFile = "soak-ledger.txt";
// Levels and stages count from 0 inside the soak, so stages run from 0 to 15 here. Messages add 1
// for the reader, which turns level 0, stage 15 into "1-16".
constexpr int kStagesPerLevel = 16;

// ---------------------------------------------------------------- ledger

// What the soak knows the save holds. Written at the end of every process,
// checked against the loaded save at the start of the next one.
struct Ledger {
  int point = 0;
  int textureSet = 0;
  int character = 0;
  std::set<int> textureSets;  // owned
  std::set<int> characters;   // owned
  // The key is the zero-based level and stage. Replays may only raise the stars kept here, and the
  // save is held to them as a minimum.
  std::map<std::pair<int, int>, int> ranks;  // cleared stage -> best stars
  std::set<std::pair<int, int>> hints;

  // Returns false only when the file cannot be opened, which startProcess() takes as "no earlier
  // process". Lines are told apart by their first word, so their order does not matter, and an
  // unknown word is passed over. Values are added to what the ledger already holds, so it is meant
  // to be called on a fresh one.
  bool read(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    std::string word;
    while (in >> word) {
      int a = 0, b = 0, c = 0;
      if (word == "point") in >> point;
      else if (word == "textureset") in >> textureSet;
      else if (word == "character") in >> character;
      else if (word == "own_textureset" && in >> a) textureSets.insert(a);
      else if (word == "own_character" && in >> a) characters.insert(a);
      else if (word == "rank" && in >> a >> b >> c) ranks[{a, b}] = c;
      else if (word == "hint" && in >> a >> b) hints.insert({a, b});
    }
    return true;
  }

  // Replaces the old file with one item a line, using the words read() looks for. A new field
  // needs a line here and a branch there, or it is lost between two processes.
  bool write(const std::string& path) const {
    std::ofstream out(path, std::ios::trunc);
    out << "point " << point << "\ntextureset " << textureSet << "\ncharacter " << character << "\n";
    for (int i : textureSets) out << "own_textureset " << i << "\n";
    for (int i : characters) out << "own_character " << i << "\n";
    for (const auto& [k, r] : ranks) out << "rank " << k.first << " " << k.second << " " << r << "\n";
    for (const auto& k : hints) out << "hint " << k.first << " " << k.second << "\n";
    return static_cast<bool>(out);
  }

  // Takes in what the save already has unlocked, such as items owned before the first draw. It
  // only adds, so an item the ledger holds and the save has lost stays in the ledger and is still
  // reported by compareWithSave().
  void adoptOwnership(int textureSetCount, int characterCount) {
    for (int i = 0; i < textureSetCount; ++i)
      if (!SaveData::isLockTextureSet(i)) textureSets.insert(i);
    for (int i = 0; i < characterCount; ++i)
      if (!SaveData::isLockCharacter(i)) characters.insert(i);
  }

  // Empty when the save holds everything this ledger knows.
  std::string compareWithSave() const {
    // Points, theme and cat must match exactly. Ownership, stars and hints are checked one way:
    // the save may hold more than the ledger, but not less. Differences are gathered into one
    // text, so a single failure line shows them together.
    std::ostringstream why;
    const int p = SaveData::getPoint();
    if (p < 0) why << "points negative (" << p << "); ";
    if (p != point) why << "points " << p << ", expected " << point << "; ";
    if (SaveData::getTextureSet() != textureSet)
      why << "theme " << SaveData::getTextureSet() << ", expected " << textureSet << "; ";
    if (SaveData::getCharacter() != character)
      why << "cat " << SaveData::getCharacter() << ", expected " << character << "; ";
    for (int i : textureSets)
      if (SaveData::isLockTextureSet(i)) why << "theme " << i << " no longer owned; ";
    for (int i : characters)
      if (SaveData::isLockCharacter(i)) why << "cat " << i << " no longer owned; ";
    // With 2 stars in the ledger, a save with 2 or 3 passes, while 1 star or a stage no longer
    // cleared is reported.
    for (const auto& [k, r] : ranks)
      if (!SaveData::isClear(k.first, k.second) || SaveData::getStarRank(k.first, k.second) < r)
        why << "stage " << k.first + 1 << "-" << k.second + 1 << " cleared=" << SaveData::isClear(k.first, k.second)
            << " stars=" << SaveData::getStarRank(k.first, k.second) << ", expected at least " << r << "; ";
    for (const auto& k : hints)
      if (!SaveData::isHint(k.first, k.second)) why << "hint of " << k.first + 1 << "-" << k.second + 1 << " lost; ";
    return why.str();
  }
};

// ---------------------------------------------------------------- helpers

bool shownOnScreen(const engine::Node* n) {
  // One hidden ancestor hides the node, so the walk goes up to the root. Opacity and scale do not
  // count here, which is why the screen handlers test those themselves before they press.
  for (; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

// A button a finger could press now: shown, enabled, in an enabled menu.
bool pressable(const ExMenuItem* item) {
  // Null is accepted and simply not pressable, so callers can hand over the result of menuItem()
  // or a getter without testing it first.
  if (!item || !item->isEnabled() || !shownOnScreen(item)) return false;
  const auto* menu = dynamic_cast<const ExMenu*>(item->getParent());
  // An item whose parent is no ExMenu has no menu to disable it, and its own state decides.
  return !menu || menu->isEnabled();
}

Vec2 worldCentre(const engine::Node* n) {
  // The middle is taken in the node's own space and then converted, so the position and scale of
  // its ancestors count as they are at this moment. A node still moving or growing gives a point
  // that is stale by the time the touch is sent.
  const engine::Size s = n->getContentSize();
  return n->convertToWorldSpace(Vec2(s.width * 0.5f, s.height * 0.5f));
}

ExMenuItem* menuItem(ExMenu* menu, size_t i) {
  // Items are found by their place among the menu's children, so the fixed indices used below
  // depend on the order in which the game adds its buttons. A missing menu, an index past the end
  // or a child of another type gives null.
  if (!menu || i >= menu->getChildren().size()) return nullptr;
  return dynamic_cast<ExMenuItem*>(menu->getChildren()[i]);
}

bool videoClipShowing() {
  engine::Scene* s = engine::Director::getInstance()->getRunningScene();
  return s && s->getChildByName(platform::VideoClip::kName) != nullptr;
}

// ---------------------------------------------------------------- autoplay

class Autoplay {
 public:
  // Both levels are zero-based, and the last one is part of the slice. The generator starts from a
  // fixed seed, so the same game behaviour meets the same series of random choices again.
  Autoplay(int firstLevel, int lastLevel) : firstLevel_(firstLevel), lastLevel_(lastLevel), rng_(20261223u) {}

  void attach() {
    // The time step is ignored: waits below are counted in calls of frame(), not in seconds.
    engine::Director::getInstance()->getScheduler()->schedule([this](float) { frame(); }, this, 0.0f, false,
                                                               "soak.autoplay");
  }
  // A run that stopped without finishing also gives 0 here. main() tells that case apart by asking
  // whether the director was ended.
  int exitCode() const { return failed_ ? 1 : 0; }

 private:
  // One step of queued input. The point matters to the touch kinds and the frame count to WAIT,
  // where it is counted down in place.
  struct Op {
    enum Kind { BEGIN, MOVE, END, BACK_KEY, WAIT } kind;
    Vec2 p;
    int frames = 0;
  };

  // ---- input, one touch event a frame ----
  void tap(const Vec2& p, int settle = 6) {
    // Press and release go out on separate frames, then the settle time passes. With the default
    // of 6 the queue is busy for 8 frames, and the screen handlers decide again on the ninth.
    ops_.push_back({Op::BEGIN, p});
    ops_.push_back({Op::END, p});
    wait(settle);
  }
  // The node's position is read now, not when the touch is sent, so the node has to be at rest. In
  // return, the node may be freed while the tap is still queued.
  void tap(const engine::Node* n, int settle = 6) { tap(worldCentre(n), settle); }
  void drag(const Vec2& a, const Vec2& b) {
    ops_.push_back({Op::BEGIN, a});
    // A drag from x = 0 to x = 300 moves through 100, 200 and 300. The move after the loop sends b
    // itself, free of the rounding in the fraction, so the last position before the release is
    // exact.
    for (int i = 1; i <= 3; ++i) ops_.push_back({Op::MOVE, a + (b - a) * (float(i) / 3.0f)});
    ops_.push_back({Op::MOVE, b});
    ops_.push_back({Op::END, b});
    wait(2);
  }
  void wait(int frames) { ops_.push_back({Op::WAIT, Vec2(), frames}); }
  void backKey(int settle) {
    ops_.push_back({Op::BACK_KEY, Vec2()});
    wait(settle);
  }

  // Returns true on a frame that used up a step, including the last one, and frame() then goes no
  // further. No screen handler therefore decides while earlier input is still on its way.
  bool runOps() {
    if (ops_.empty()) return false;
    engine::EventDispatcher* ed = engine::Director::getInstance()->getEventDispatcher();
    Op& op = ops_.front();
    switch (op.kind) {
      case Op::BEGIN: ed->touchBegan(0, op.p); break;
      case Op::MOVE: ed->touchMoved(0, op.p); break;
      case Op::END: ed->touchEnded(0, op.p); break;
      case Op::BACK_KEY:
        ed->keyPressed(engine::EventKeyboard::KeyCode::KEY_BACK);
        ed->keyReleased(engine::EventKeyboard::KeyCode::KEY_BACK);
        break;
      case Op::WAIT:
        // A wait of 3 stays at the front for two frames and is removed on the third, so it takes
        // exactly 3 frames.
        if (--op.frames > 0) return true;
        break;
    }
    ops_.pop_front();
    return true;
  }

  void fail(const std::string& why) {
    // The first failure is the one worth reading: later ones may be mere consequences, so they are
    // dropped and do not print.
    if (failed_) return;
    failed_ = true;
    std::fprintf(stderr, "SOAK FAILURE (level %d stage %d, state %s, frame %llu): %s\n", level_ + 1, stage_ + 1,
                 root_ ? MainScene::stateName(root_->getState()) : "?",
                 static_cast<unsigned long long>(engine::Director::getInstance()->getTotalFrames()), why.c_str());
    // Asks the director to end but does not unwind the caller. Code that must not go on after a
    // failure has to return or look at failed_ itself.
    engine::Director::getInstance()->end();
  }

  void check(bool ok, const std::string& why) {
    // The caller carries on after a failed check, so several checks may stand in a row and only
    // the first that fails is reported.
    if (!ok) fail(why);
  }

  void checkLedger(const char* when) {
    const std::string diff = ledger_.compareWithSave();
    if (!diff.empty()) fail(std::string(when) + ": save differs from what the soak knows: " + diff);
  }

  std::string ledgerPath() const { return engine::FileUtils::getInstance()->getWritablePath() + "/" + kLedgerFile; }

  // ---- the frame ----
  void frame() {
    if (failed_ || finished_) return;
    // Fetched anew on each frame, since it is null until the root layer exists. The handlers below
    // use root_ without a test and rely on the return that follows.
    root_ = MainScene::getInstance();
    if (!root_) {
      // Start-up may build the root layer a few frames after launch.
      if (++framesWithoutRoot_ > 600) fail("no root layer after 600 frames");
      return;
    }
    if (!started_) {
      started_ = true;
      startProcess();
      if (failed_) return;
    }
    // Runs before the queued input, so time spent in waits counts towards the limit as well.
    watchdog();
    if (SaveData::getPoint() < 0) return fail("points went negative: " + std::to_string(SaveData::getPoint()));
    // The order from here on matters. Queued input comes first, then the end of the slice, then a
    // clip to be closed, and only then the screen beneath, whose handler would otherwise just wait
    // for the clip to go.
    if (runOps()) return;
    if (finishing_) return finishProcess();
    if (declineNextClip_ && videoClipShowing()) return declineClip();
    switch (root_->getState()) {
      case MainScene::TITLE: onTitle(); break;
      case MainScene::STAGE_SELECT: onStageSelect(); break;
      case MainScene::ALERT: onAlert(); break;
      case MainScene::REVIEW: onReview(); break;
      case MainScene::TUTORIAL: onTutorial(); break;
      case MainScene::PLAY:
      case MainScene::HINT: onPlay(); break;
      case MainScene::RESULT: onResult(); break;
      case MainScene::GACHA: onGacha(); break;
      case MainScene::SHOP: onShop(); break;
      case MainScene::OPTION: fail("the options screen opened, nothing asked for it"); break;
      case MainScene::MY_STAGES:
      case MainScene::EDITOR:
      case MainScene::CODE:
      case MainScene::DAILY: fail(std::string(MainScene::stateName(root_->getState())) + " opened, nothing asked for it"); break;
    }
  }

  void watchdog() {
    const uint64_t now = engine::Director::getInstance()->getTotalFrames();
    // Progress means a change of screen, of stage or of the session count. The count is needed
    // because the same stage is played at least twice, and a new session may look the same in the
    // other three. The limit is 5400 frames, 90 seconds at 60 frames a second.
    const std::tuple<int, int, int, int> mark{root_->getState(), level_, stage_, int(progress_)};
    if (mark != lastMark_) {
      lastMark_ = mark;
      lastMarkFrame_ = now;
    } else if (now - lastMarkFrame_ > 60 * 90) {
      fail("no progress for 90 seconds of game time");
    }
  }

  void startProcess() {
    ShopLayer* shop = root_->getShopLayer();
    const int textureSets = shop ? shop->getShopList().getTextureSetCount() : 0;
    const int characters = shop ? shop->getShopList().getCharacterCount() : 0;
    // A ledger that is found gets checked, even when the slice starts at the first level. Without
    // one, a later slice fails, because the save it builds on cannot be verified, while the first
    // slice takes the save's present values as its starting point.
    if (ledger_.read(ledgerPath())) {
      checkLedger("after the restart");
      std::printf("soak: restart check passed (%zu cleared stages, %d points)\n", ledger_.ranks.size(),
                  ledger_.point);
    } else if (firstLevel_ > 0) {
      return fail("no ledger from the previous process in " + ledgerPath());
    } else {
      ledger_.point = SaveData::getPoint();
      ledger_.textureSet = SaveData::getTextureSet();
      ledger_.character = SaveData::getCharacter();
    }
    ledger_.adoptOwnership(textureSets, characters);
    level_ = firstLevel_;
    stage_ = 0;
  }

  void finishProcess() {
    // The ledger is written last, once the save, the clears and the theme have been checked. A
    // slice that fails leaves the previous ledger file as it was.
    checkLedger("at the end of the slice");
    for (int l = firstLevel_; l <= lastLevel_; ++l)
      for (int st = 0; st < kStagesPerLevel; ++st)
        check(SaveData::isClear(l, st), "stage " + std::to_string(l + 1) + "-" + std::to_string(st + 1) +
                                            " of the slice is not cleared at its end");
    checkTheme();
    // The checks above do not return on failure, so this test is what keeps a failed slice from
    // being written down as good.
    if (failed_) return;
    if (!ledger_.write(ledgerPath())) return fail("cannot write " + ledgerPath());
    // The last figures set the highest counts seen at a stage's start against those of the first
    // stage in brackets. The arguments must keep the order of the format text.
    std::printf("soak: levels %d-%d done: %d plays, %d clears, %d hints (%d by video), %d draws, %d collection visits, "
                "%d level notices, %d review prompts, %d tutorials, %d undos, %d retries mid-walk, %d back keys "
                "mid-placing, %d hint dialogs sent back, %d double taps on next, %d clips closed early, %d back keys on a clear, %d points, %llu frames; at a stage's start at most %zu nodes, "
                "%zu listeners, %zu timers, %zu updates (first stage %zu, %zu, %zu, %zu)\n",
                firstLevel_ + 1, lastLevel_ + 1, plays_, clears_, hintsBought_, hintVideos_, draws_, visits_, alerts_,
                reviews_, tutorials_, undos_, chaosRetries_, chaosBacks_, hintsDeclined_, doubleTaps_, clipsDeclined_, backsOnClear_,
                SaveData::getPoint(), static_cast<unsigned long long>(engine::Director::getInstance()->getTotalFrames()), peak_[0],
                peak_[1], peak_[2], peak_[3], baseline_[0], baseline_[1], baseline_[2], baseline_[3]);
    // Keeps frame() idle should it be called again before the director has stopped.
    finished_ = true;
    engine::Director::getInstance()->end();
  }

  void checkTheme() {
    ShopLayer* shop = root_->getShopLayer();
    if (!shop) return;
    // Compares what the title really shows with what the save says was chosen. It must be called
    // once a theme change has landed, hence at a stage's start and after the wait that ends the
    // slice.
    check(root_->getTextureSetFile() == shop->getTextureSetFileName(SaveData::getTextureSet()),
          "title theme " + root_->getTextureSetFile() + " is not the chosen one " +
              shop->getTextureSetFileName(SaveData::getTextureSet()));
  }

  // Closes the rewarded clip before its end: the offer must stand again.
  void declineClip() {
    // The close button sits one level down, so the clip's children are searched by name. Until it
    // can be pressed, this tries again every few frames.
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    engine::Node* clip = scene ? scene->getChildByName(platform::VideoClip::kName) : nullptr;
    if (clip)
      for (engine::Node* child : clip->getChildren())
        if (auto* close = dynamic_cast<ExMenuItem*>(child->getChildByName(platform::VideoClip::kCloseButtonName)))
          if (pressable(close)) {
            // Cleared before the tap is queued, so that the next clip runs to its end unless
            // decideToDecline() picks it too.
            declineNextClip_ = false;
            ++clipsDeclined_;
            return tap(close, 30);
          }
    wait(2);
  }

  bool decideToDecline() {
    // The counter is shared by the hint dialog and the capsule draw. Counting offers from 0,
    // numbers 1, 6 and 11 are declined, which is one in five. The flag makes frame() close the
    // clip once it shows.
    declineNextClip_ = (videoOffersTaken_++ % 5) == 1;
    return declineNextClip_;
  }

  // ---- screens ----
  void onTitle() {
    if (platform::PrivacyPolicyPage::isOpen(root_)) {
      // First start: the privacy page covers the title; its back button closes it.
      if (engine::Node* panel = root_->getChildByName(platform::PrivacyPolicyPage::kPanelName))
        for (engine::Node* child : panel->getChildren())
          if (auto* back = dynamic_cast<ExMenuItem*>(child->getChildByName(platform::PrivacyPolicyPage::kBackButtonName)))
            if (pressable(back)) return tap(back, 30);
      return wait(10);
    }
    // Every other visit to the collection goes through the title.
    ExMenuItem* stageButton = menuItem(root_->getTitleMenu(), collectionDue_ ? 1 : 0);
    // The menu has to be fully opaque, so the tap is not spent on a title that is still fading in.
    if (pressable(stageButton) && root_->getTitleMenu()->getOpacity() == 255) return tap(stageButton, 20);
    wait(5);
  }

  void onStageSelect() {
    StageSelectLayer* select = root_->getStageSelectLayer();
    // Screens are used only at exactly full scale: tap() reads a button's position when it is
    // queued, and a panel still unfolding would have moved the button by then.
    if (!select->isOpen() || select->getBackground()->getScaleY() != 1.0f) return wait(5);
    if (collectionDue_) {
      // visits_ grows only once the collection is open, so the choice holds steady until then.
      // Visits 0, 2 and 4 use the lower menu and visits 1, 3 and 5 the fixed one, so both
      // entrances get used.
      ExMenuItem* zukan = visits_ % 2 == 1 ? menuItem(select->getFixedMenu(), 2) : menuItem(select->getLowerMenu(), 0);
      if (pressable(zukan)) return tap(zukan, 30);
      return wait(5);
    }
    const int current = select->getCurrentLevel();
    if (current != level_) {
      // Presses one arrow and then looks again after the wait, so the page is compared afresh on
      // each step and no number of turns has to be worked out.
      ExMenuItem* arrow = menuItem(select->getFixedMenu(), current < level_ ? 1 : 0);
      if (pressable(arrow)) return tap(arrow, 20);
      return wait(5);
    }
    ExMenu* stages = select->getStageMenu();
    ExMenuItem* button = nullptr;
    if (stages)
      for (engine::Node* n : stages->getChildren())
        if (n->getTag() == stage_) button = dynamic_cast<ExMenuItem*>(n);
    if (!button) return fail("no stage button on the page of level " + std::to_string(level_ + 1));
    // A locked level is a failure and not something to wait for: the stages played before it
    // should have earned the stars it asks for, and nothing else will bring more.
    if (!button->isEnabled())
      return fail("level " + std::to_string(level_ + 1) + " still locked with " + std::to_string(SaveData::getStar()) +
                  " stars");
    if (pressable(button)) return tap(button, 20);
    wait(5);
  }

  void onAlert() {
    ExMenuItem* close = root_->getAlertLayer()->getCloseButton();
    // Notices, review prompts and tutorials share this pattern: wait for full scale, count, then
    // tap the button that sends them away. What comes next is decided from the screen found
    // afterwards.
    if (pressable(close) && root_->getAlertLayer()->getPanel()->getScaleY() == 1.0f) {
      ++alerts_;
      return tap(close, 20);
    }
    wait(5);
  }

  void onReview() {
    ExMenuItem* later = root_->getReviewLayer()->getLaterButton();
    if (pressable(later) && root_->getReviewLayer()->getPanel()->getScaleY() == 1.0f) {
      ++reviews_;
      return tap(later, 20);
    }
    wait(5);
  }

  void onTutorial() {
    ExMenuItem* back = root_->getTutorialLayer()->getBackItem();
    if (pressable(back) && root_->getTutorialLayer()->getPanel()->getScaleY() == 1.0f) {
      ++tutorials_;
      return tap(back, 20);
    }
    wait(5);
  }

  // ---- play ----
  void onPlay() {
    // The tests below run from the end of a session back to its beginning: a finished walk, a
    // screen not ready yet, a new session, the hint dialog, the walk, and last the placing of
    // blocks.
    PlayLayer* play = root_->getPlayLayer();
    const PlayLayer::ePhase phase = play->getPhase();
    // The phase still reads CLEARED or FAILED for a while after the tap that leaves it.
    // sessionActive_ is false by then, so the same ending is not handled twice.
    if (sessionActive_ && phase == PlayLayer::CLEARED) return onCleared(play);
    if (sessionActive_ && phase == PlayLayer::FAILED) return onFailed(play);
    if (!play->isOpen() || play->getMenu()->getOpacity() != 255) return wait(3);
    if (!sessionActive_) {
      // A new session is opened only while blocks can be placed, so its checks see a stage that
      // has been set up and not the rest of the last one.
      if (phase != PlayLayer::PLACING) return wait(3);
      startSession(play);
      if (failed_) return;
    }
    if (root_->getState() == MainScene::HINT) return onHintDialog(play);
    if (phase == PlayLayer::WALKING) {
      // Now and then the random run is cut short by the retry button.
      if (!hintRun_ && chaos_ == Chaos::RETRY_WHILE_WALKING && ++walkChecks_ >= 1 && pressable(play->getRetryItem())) {
        // Ending the session makes the next PLACING phase start a new one. This stage already
        // counts as played at random, so that session is the hint run and the stage cannot be cut
        // short again.
        chaos_ = Chaos::NONE;
        sessionActive_ = false;
        ++chaosRetries_;
        return tap(play->getRetryItem(), 20);
      }
      return wait(10);
    }
    if (phase != PlayLayer::PLACING) return wait(3);
    if (!play->getSpeedUp()) {
      // The speed is looked at before each drop and before the start, so a session that begins at
      // normal speed is switched over first.
      if (pressable(play->getFastOffItem())) return tap(play->getFastOffItem());
      return wait(3);
    }
    // One drop at a time: the next waits until every block has landed (a
    // landing may press a switch) and the tray is at rest.
    for (const PlayLayer::PutedBlock& p : play->getPutedBlocks())
      if (!p.landed) return wait(2);
    for (engine::Node* n : play->getBlocks())
      if (auto* b = dynamic_cast<Block*>(n); b && b->getState() != Block::IN_TRAY) return wait(2);
    // Now and then the random run is left for the stage select by the back
    // key once a block is down; the stage is started again from there.
    if (!hintRun_ && chaos_ == Chaos::BACK_WHILE_PLACING && !play->getPutedBlocks().empty()) {
      chaos_ = Chaos::NONE;
      sessionActive_ = false;
      ++chaosBacks_;
      return backKey(20);
    }
    if (play->getBlocks().empty()) {
      // An empty tray means that the whole set is on the board, by hint or at random, and the walk
      // can start.
      if (pressable(play->getStartItem())) {
        ++plays_;
        return tap(play->getStartItem(), 4);
      }
      return wait(3);
    }
    if (hintRun_) placeByHint(play);
    else placeAtRandom(play);
  }

  void startSession(PlayLayer* play) {
    sessionActive_ = true;
    clearBooked_ = false;
    attempts_ = 0;
    // Tells the watchdog that something moved, even when the same stage is started over.
    ++progress_;
    check(play->getLevel() == level_ && play->getStage() == stage_,
          "the play screen shows stage " + std::to_string(play->getLevel() + 1) + "-" +
              std::to_string(play->getStage() + 1));
    // Points and hints are booked in the ledger when the button is tapped, ahead of the save. By
    // the start of a session both sides must have caught up, which makes this the place to compare
    // them.
    checkLedger("at the start of a stage");
    checkGrowth();
    // A theme chosen on the way here has been swapped in behind its flash.
    checkTheme();
    // The board's cat is the one chosen in the collection or the capsule draw.
    ShopLayer* shop = root_->getShopLayer();
    Player* cat = play->getPlayer();
    if (cat && shop) {
      // Textures are compared by pointer, which works because the cache hands out one texture for
      // a file. The wanted cat comes from the ledger, so a wrong picture is found even if the save
      // is right.
      engine::Texture2D* want = engine::TextureCache::getInstance()->addImage(shop->getCharacterFileName(ledger_.character));
      check(want && cat->getTexture() == want,
            "the board cat is not cat " + std::to_string(ledger_.character) + " (" +
                shop->getCharacterFileName(ledger_.character) + ")");
    }
    const auto key = std::make_pair(level_, stage_);
    // The first session of a stage in this process is the random one, and each later session
    // follows the hints, whether the first was cleared, failed, retried or left.
    hintRun_ = randomDone_.count(key) > 0;
    randomDone_.insert(key);
    walkChecks_ = 0;
    hintDeclined_ = false;
    chaos_ = Chaos::NONE;
    if (!hintRun_) {
      // Of the 16 values, 0 and 1 plan a retry during the walk, 2 plans the back key while
      // placing, and the other 13 leave the run alone. Hint runs do not roll, so they are not
      // broken off that way.
      const unsigned roll = std::uniform_int_distribution<unsigned>(0, 15)(rng_);
      if (roll < 2) chaos_ = Chaos::RETRY_WHILE_WALKING;
      else if (roll == 2) chaos_ = Chaos::BACK_WHILE_PLACING;
    }
    // The soak parses the stage file itself, to learn the hint cells and which block belongs to
    // each tray place. The old data is cleared first so nothing of the last stage remains.
    stageData_ = puzzle::StageData();
    std::string error;
    const std::string text = engine::FileUtils::getInstance()->getStringFromFile(play->getStageFile());
    if (text.empty() || !puzzle::parseStage(text, stageData_, &error))
      return fail("stage file " + play->getStageFile() + " unreadable: " + error);
    // Runs in step with stageData_.hints, with one flag for each entry.
    hintUsed_.assign(stageData_.hints.size(), false);
    // Now and then a picture, so the drawing path runs under the sanitizers too.
    if (plays_ % 97 == 5) engine::saveScreenshot(engine::FileUtils::getInstance()->getWritablePath() + "/soak-board.png");
  }

  // Everything freed at exit escapes the leak checker even when it piles up
  // while the game runs: the scene, the touch listeners, the timers and the
  // per-frame updates must stay near what the first stage needed.
  static size_t countNodes(const engine::Node* n) {
    // Counts the node itself and everything below it, so a leaf gives 1.
    size_t c = 1;
    for (const engine::Node* k : n->getChildren()) c += countNodes(k);
    return c;
  }
  void checkGrowth() {
    engine::Director* d = engine::Director::getInstance();
    // The order is shared by kWhat, baseline_ and peak_, and index 0 must stay the node count,
    // because it has a limit of its own.
    const size_t now[4] = {d->getRunningScene() ? countNodes(d->getRunningScene()) : 0,
                           d->getEventDispatcher()->getListenerCount(), d->getScheduler()->getTimerCount(),
                           d->getScheduler()->getUpdateCount()};
    static const char* const kWhat[4] = {"nodes", "touch and key listeners", "timers", "per-frame updates"};
    // The first session started in this process sets the measure and is not replaced later, so
    // slow growth over many stages still adds up to a failure.
    if (!baselineKnown_) {
      baselineKnown_ = true;
      std::copy(now, now + 4, baseline_);
    }
    for (int i = 0; i < 4; ++i) {
      peak_[i] = std::max(peak_[i], now[i]);
      // Scenes differ in size from stage to stage, so nodes get wide room: 300 at first allow 1000
      // later. The other three should hardly change: 20 listeners at first allow 36.
      const size_t limit = i == 0 ? 2 * baseline_[0] + 400 : baseline_[i] + 16;
      check(now[i] <= limit, std::string(kWhat[i]) + " piled up: " + std::to_string(now[i]) + " at the start of a stage, " +
                                 std::to_string(baseline_[i]) + " at the first");
    }
  }

  Vec2 cellOnScreen(PlayLayer* play, int x, int z) const {
    // The stage position is relative to the drop plane, so the plane's own position is added
    // before converting to the screen. Height 0 is used whatever is stacked on the cell.
    return play->convertToWorldSpace(play->getStagePosition(x, 0, z) + play->getDropPlane()->getPosition());
  }

  Block* trayBlock(PlayLayer* play, int id) {
    // A negative id takes the first block in the tray, as the random run wants. Otherwise the
    // first one with that id is returned, or null when none is left there.
    for (engine::Node* n : play->getBlocks())
      if (auto* b = dynamic_cast<Block*>(n); b && b->getState() == Block::IN_TRAY && (id < 0 || b->getId() == id))
        return b;
    return nullptr;
  }

  void placeAtRandom(PlayLayer* play) {
    const puzzle::Board& board = play->getStageGrid();
    // Each call counts, undos included. From the 41st on the limit stays passed, so each further
    // call takes one block back until the board is empty, and then the session turns into a hint
    // run without a restart.
    if (++attempts_ > 40 || board.getRows() <= 0 || board.getCols() <= 0) {
      // The random drops found no room for the rest: take them back and
      // play the hint run instead.
      if (!play->getPutedBlocks().empty()) {
        if (pressable(play->getUndoItem())) return tap(play->getUndoItem(), 15);
        return wait(3);
      }
      // The board is empty here and hintUsed_ is still all false, which is the state placeByHint()
      // has to start from.
      hintRun_ = true;
      return;
    }
    // Sometimes a drop is taken back before the next one.
    if (!play->getPutedBlocks().empty() && std::uniform_int_distribution<int>(0, 5)(rng_) == 0 &&
        pressable(play->getUndoItem())) {
      // Comes up one time in six, and only with a block on the board, since there would be nothing
      // to take back before that.
      ++undos_;
      return tap(play->getUndoItem(), 15);
    }
    Block* b = trayBlock(play, -1);
    if (!b) return wait(3);
    // Both ends of these ranges are included, hence the minus one. x runs over the rows and z over
    // the columns.
    std::uniform_int_distribution<int> rx(0, board.getRows() - 1), rz(0, board.getCols() - 1);
    const int x = rx(rng_), z = rz(rng_);
    // The cell is not tested first. A drop that leaves the block in the tray just costs one of the
    // 40 attempts, and refused drops are part of what is being exercised.
    drag(worldCentre(b), cellOnScreen(play, x, z));
  }

  void placeByHint(PlayLayer* play) {
    // Opening the dialog moves the root to the HINT state, where onHintDialog() deals with the
    // purchase. Placing resumes here once the save holds the hint.
    if (!SaveData::isHint(level_, stage_)) {
      if (pressable(play->getHintItem())) return tap(play->getHintItem(), 15);
      return wait(3);
    }
    // hintAsked_ is set only by a purchase since the last clear or failure. A hint owned from
    // before is played from the file, and its markers are not asked about.
    check(!hintAsked_ || play->isHintShown(), "the hint was paid for but its markers are not shown");
    // The next hint whose column lands exactly on its cell now (a block set
    // on another one, or on a lowered colour block, must wait its turn).
    const puzzle::Board& board = play->getStageGrid();
    for (size_t i = 0; i < stageData_.hints.size(); ++i) {
      if (hintUsed_[i]) continue;
      const puzzle::HintEntry& h = stageData_.hints[i];
      const puzzle::DropTarget t = puzzle::findDropTarget(board, h.cell.x, h.cell.z);
      // A hint at height 1 is passed over while its column would still take a block at height 0.
      // Once the block below it has landed, the drop level is 1 and the hint fits, so the list
      // need not be in building order.
      if (!t.valid || t.level != h.cell.y) continue;
      // The hint names a tray place and the stage's block list turns that into a block id. Blocks
      // with the same id can stand in for each other.
      const int id = stageData_.haveBlock[size_t(h.trayIndex)];
      Block* b = trayBlock(play, id);
      if (!b) continue;
      // Marked before the drag is sent, so a hint gets one try. If its block does not end up on
      // the board, no unused hint will match it later and the run fails below instead of looping.
      hintUsed_[i] = true;
      return drag(worldCentre(b), cellOnScreen(play, h.cell.x, h.cell.z));
    }
    fail("no hint cell takes the remaining tray blocks");
  }

  void onHintDialog(PlayLayer* play) {
    engine::Sprite* panel = play->getHintPanel();
    if (!panel || panel->getScaleY() != 1.0f || videoClipShowing()) return wait(3);
    // The dialog may stay up for a while after the tap. Without this the hint would be paid for a
    // second time.
    if (hintAsked_) return wait(3);  // the answer is on its way
    if (backPressedInDialog_) {
      backPressedInDialog_ = false;
      // Checked on the visit after the key press. The else below keeps the key from being pressed
      // again on this same visit, so the dialog can then be answered.
      check(root_->getState() == MainScene::HINT && play->getHintPanel(), "the back key left the hint dialog");
    } else if (hintsBought_ % 5 == 1 && !hintDeclined_) {
      // The dialog ignores the back key.
      backPressedInDialog_ = true;
      return backKey(10);
    }
    // Now and then the dialog is first sent away with its back button.
    if (!hintDeclined_ && hintsBought_ % 7 == 2 && pressable(play->getHintBackItem())) {
      hintDeclined_ = true;
      ++hintsDeclined_;
      return tap(play->getHintBackItem(), 20);
    }
    const bool poor = SaveData::getPoint() < PlayLayer::kHintPrice;
    // With enough points the video is taken when 3, 7 or 11 hints have been bought, and without
    // them it is the only way. If its button cannot be pressed, points are used as long as there
    // are enough.
    const bool byVideo = poor || (hintsBought_ % 4 == 3);
    if (byVideo && pressable(play->getHintVideoItem())) {
      // A declined clip leaves the dialog open: it is answered again.
      hintAsked_ = !decideToDecline();
      if (hintAsked_) {
        ++hintVideos_;
        ++hintsBought_;
        ledger_.hints.insert({level_, stage_});
      }
      return tap(play->getHintVideoItem(), 30);
    }
    if (!poor && pressable(play->getHintPointsItem())) {
      hintAsked_ = true;
      ++hintsBought_;
      ledger_.point -= PlayLayer::kHintPrice;
      ledger_.hints.insert({level_, stage_});
      return tap(play->getHintPointsItem(), 15);
    }
    // Without points or a video the stage cannot be finished, so this fails at once rather than
    // waiting for the watchdog.
    if (poor && !play->getHintVideoItem()) return fail("a hint is needed, no points and no video offered");
    wait(3);
  }

  void onCleared(PlayLayer* play) {
    hintAsked_ = false;
    // A clear takes two visits: the first books it and waits, the second leaves the screen. The
    // flag keeps the points from being added twice.
    if (!clearBooked_) {
      clearBooked_ = true;
      ++clears_;
      const int rank = play->getGauge()->getClearRank();
      check(rank >= 1 && rank <= 3, "a clear with " + std::to_string(rank) + " stars");
      // A clear pays 10 points a star, 30 for three, and pays again for a repeat. Only the stars
      // in the ledger are limited to the best result.
      ledger_.point += rank * 10;
      int& best = ledger_.ranks[{level_, stage_}];
      best = std::max(best, rank);
      check(SaveData::isClear(level_, stage_), "the clear is not booked in the save");
      // Kept apart from hintRun_ and the gauge, because onResult() reads these after the session
      // is over.
      lastClearWasHintRun_ = hintRun_;
      lastRank_ = rank;
      resultChecked_ = false;
      // Tap through the lettering as a player may, after a moment.
      return wait(20);
    }
    sessionActive_ = false;
    if (hintRun_ && std::uniform_int_distribution<int>(0, 19)(rng_) == 0) {
      // Home in the middle of the clear lettering: the clear is booked, the
      // result never shows, and the stage is simply played again.
      ++backsOnClear_;
      // level_ and stage_ have not moved on, so the way back leads to the same stage and, as it
      // was already played at random, to its hint run.
      return backKey(20);
    }
    tap(Vec2(540, 960), 10);
  }

  void onFailed(PlayLayer*) {
    hintAsked_ = false;
    // Random drops may fail as they like, and the next session then follows the hints. The stage's
    // own solution has to work, so a failure there ends the soak.
    if (hintRun_) return fail("the hint solution did not clear the stage");
    sessionActive_ = false;
    wait(20);
    tap(Vec2(540, 960), 10);
  }

  // ---- result ----
  void onResult() {
    ResultLayer* result = root_->getResultLayer();
    // Until the result is fully there, with no capsule draw about to take over and no clip on top,
    // a tap could reach the wrong screen.
    if (!result->isOpen() || result->isHandOverPending() || !result->getMenu()->isEnabled() || videoClipShowing())
      return wait(5);
    if (resultVideoPending_) {
      // The reward lands when the clip has ended; the button goes with it.
      if (result->getVideoButton()->isVisible()) return wait(5);
      resultVideoPending_ = false;
      return wait(10);
    }
    if (!resultChecked_) {
      // onCleared() resets this, so the figures are compared once for each clear, however often
      // the screen is visited.
      resultChecked_ = true;
      check(result->getLevel() == level_ && result->getStage() == stage_ && result->getRank() == lastRank_ &&
                result->getPoints() == lastRank_ * 10,
            "the result shows stage " + std::to_string(result->getLevel() + 1) + "-" +
                std::to_string(result->getStage() + 1) + " with " + std::to_string(result->getRank()) + " stars and " +
                std::to_string(result->getPoints()) + " points after a clear with " + std::to_string(lastRank_) +
                " stars");
    }
    if (!lastClearWasHintRun_) {
      // A random drop cleared: play the hint run too.
      if (pressable(result->getRetryButton())) return tap(result->getRetryButton(), 20);
      return wait(5);
    }
    ExMenuItem* video = result->getVideoButton();
    // The counter moves only when the button can be pressed, so every second offer is taken,
    // beginning with the first. After a video the button is hidden, and the next visit goes
    // straight on.
    if (pressable(video) && (resultVideos_++ % 2 == 0)) {
      resultVideoPending_ = true;
      ledger_.point += ResultLayer::kVideoReward;
      return tap(video, 60);
    }
    // On to the next stage of the slice.
    int nextLevel = level_, nextStage = stage_ + 1;
    if (nextStage >= kStagesPerLevel) {
      nextStage = 0;
      ++nextLevel;
    }
    if (nextLevel > lastLevel_) {
      // A theme set in the last draw is still behind its flash: let it land.
      finishing_ = true;
      return wait(90);
    }
    // From here on the target is the next stage, and whichever button is pressed below has to lead
    // there. startSession() fails if the play screen shows another one.
    level_ = nextLevel;
    stage_ = nextStage;
    lastClearWasHintRun_ = false;
    // Once 23 stages are done since the last visit, the way to the next one leads through the
    // collection. collectionDue_ steers the title and the stage select until onShop() clears it.
    if (++stagesSinceVisit_ >= 23) {
      stagesSinceVisit_ = 0;
      collectionDue_ = true;
      return tap(result->getHomeButton(), 20);
    }
    // The first stage of a level is not entered by the next button but by way of the back or home
    // button and the stage select, so the level's own page and lock are passed through as well.
    if (nextStage > 0 && pressable(result->getNextButton())) {
      // Now and then a double tap: the second lands on whatever is there
      // once the result has gone, and must change nothing.
      if (std::uniform_int_distribution<int>(0, 4)(rng_) == 0) {
        ++doubleTaps_;
        // Both taps are aimed now, at the same point. With a settle time of 1 the second press
        // follows two frames after the first release, when the result may already be leaving.
        tap(result->getNextButton(), 1);
      }
      return tap(result->getNextButton(), 20);
    }
    if (pressable(result->getBackButton())) return tap(result->getBackButton(), 20);
    tap(result->getHomeButton(), 20);
  }

  // ---- capsule draw ----
  void onGacha() {
    GachaLayer* gacha = root_->getGachaLayer();
    // Decisions are made only when the capsule screen is at rest: open at full scale, with no draw
    // running and no reward or clip outstanding.
    if (!gacha->isOpen() || gacha->isDrawing() || gacha->isVideoPending() || videoClipShowing() ||
        gacha->getPanel()->getScaleY() != 1.0f)
      return wait(5);
    if (backPressedInDraw_) {
      backPressedInDraw_ = false;
      // The key was sent on an earlier visit, and by now a screen that obeyed it would have
      // closed.
      check(root_->getState() == MainScene::GACHA, "the back key left the capsule draw");
    }
    if (gacha->isRevealed()) {
      const GachaLayer::Prize prize = gacha->getPrize();
      // Draws 3, 6 and 9 try the back key, after the prize has been booked. backTriedInDraw_
      // limits this to one try for each prize.
      if (prizeBooked_ && !backTriedInDraw_ && draws_ % 3 == 0) {
        // The draw ignores the back key: the prize stays on screen.
        backTriedInDraw_ = backPressedInDraw_ = true;
        return backKey(10);
      }
      if (!prizeBooked_) {
        // The prize stays revealed over several visits, so it is booked on the first. The save
        // must hold it by now, before a button is pressed, so that closing the game here would not
        // lose it.
        prizeBooked_ = true;
        ++draws_;
        if (prize.kind == GachaLayer::CHARACTER) {
          check(!SaveData::isLockCharacter(prize.index), "the drawn cat is not owned");
          ledger_.characters.insert(prize.index);
        } else {
          check(!SaveData::isLockTextureSet(prize.index), "the drawn theme is not owned");
          ledger_.textureSets.insert(prize.index);
        }
        return wait(30);
      }
      // Reset before leaving, so the next prize is booked again.
      prizeBooked_ = false;
      backTriedInDraw_ = false;
      // Odd draws put the prize to use and even ones just close. The ledger takes over the new
      // choice at once, and the next stage's start checks the save, the board cat and the title
      // against it.
      if (draws_ % 2 == 1 && pressable(gacha->getSetButton())) {
        if (prize.kind == GachaLayer::CHARACTER) ledger_.character = prize.index;
        else ledger_.textureSet = prize.index;
        return tap(gacha->getSetButton(), 30);
      }
      if (pressable(gacha->getCloseButton())) return tap(gacha->getCloseButton(), 30);
      return wait(5);
    }
    if (pressable(gacha->getPointsButton())) {
      // Deducted when the button is tapped. Points are tried first, so a video is used only while
      // that button cannot be pressed.
      ledger_.point -= GachaLayer::kDrawPrice;
      return tap(gacha->getPointsButton(), 30);
    }
    if (pressable(gacha->getVideoButton())) {
      // The video pays points and does not draw by itself. A clip that will be closed early earns
      // nothing, so the ledger stays as it is.
      if (!decideToDecline()) ledger_.point += GachaLayer::kVideoReward;
      return tap(gacha->getVideoButton(), 90);
    }
    if (pressable(gacha->getCloseButton())) return tap(gacha->getCloseButton(), 30);
    wait(5);
  }

  // ---- collection ----
  void onShop() {
    ShopLayer* shop = root_->getShopLayer();
    if (!shop->isOpen() || !shop->getMenu()->isEnabled() || shop->getBackground()->getScaleY() != 1.0f)
      return wait(5);
    // The visit runs in steps: 1 picks a cat, 2 picks a theme and anything after that leaves. The
    // step survives between frames, so each call does one action and returns.
    if (collectionStep_ == 0) {
      ++visits_;
      collectionStep_ = 1;
      pageTurns_ = 0;
    }
    if (collectionStep_ == 1 || collectionStep_ == 2) {
      const bool cats = collectionStep_ == 1;
      if (shop->isCatTabShown() != cats) {
        ExMenuItem* tab = cats ? shop->getCatTab() : shop->getThemeTab();
        if (pressable(tab)) return tap(tab, 20);
        return wait(5);
      }
      const int perPage = cats ? ShopLayer::kCatsPerPage : ShopLayer::kThemesPerPage;
      const int current = cats ? SaveData::getCharacter() : SaveData::getTextureSet();
      // A pick is tapped on one visit and verified on the next, once the save has had time to
      // change. Only then does the ledger follow and the next tab begin.
      if (pickedIndex_ >= 0) {
        check(current == pickedIndex_, std::string(cats ? "cat " : "theme ") + std::to_string(pickedIndex_) +
                                           " picked in the collection, save says " + std::to_string(current));
        if (cats) ledger_.character = pickedIndex_;
        else ledger_.textureSet = pickedIndex_;
        pickedIndex_ = -1;
        ++collectionStep_;
        pageTurns_ = 0;
        return wait(10);
      }
      // An owned item other than the current one, on this page.
      ExMenu* page = shop->getPageMenu();
      std::vector<std::pair<int, ExMenuItem*>> choices;
      if (page)
        for (size_t i = 0; i < page->getChildren().size(); ++i) {
          // The cells of a page are taken in index order: with 6 to a page, child 3 of page 2
          // would be item 15. The index is then used to ask the save whether the item is owned.
          const int index = shop->getCurrentPage() * perPage + int(i);
          const bool locked = cats ? SaveData::isLockCharacter(index) : SaveData::isLockTextureSet(index);
          ExMenuItem* cell = menuItem(page, i);
          if (!locked && index != current && pressable(cell)) choices.push_back({index, cell});
        }
      if (!choices.empty()) {
        // The list is not empty here, so size minus one is a valid upper end for the range.
        const auto& pick = choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(rng_)];
        pickedIndex_ = pick.first;
        return tap(pick.second, 20);
      }
      // The count of turns is limited by the number of pages, so a tab with nothing else to choose
      // is given up and the search cannot go on for ever.
      if (pageTurns_++ < shop->getPageCount()) {
        ExMenuItem* right = menuItem(shop->getMenu(), 3);
        if (pressable(right)) return tap(right, 20);
        return wait(5);
      }
      // Nothing else owned in this tab yet.
      ++collectionStep_;
      pageTurns_ = 0;
      return wait(5);
    }
    // Cleared before leaving, so the title and the stage select lead back to the stages and the
    // next visit starts with the cats.
    collectionStep_ = 0;
    collectionDue_ = false;
    ExMenuItem* back = menuItem(shop->getMenu(), 4);
    if (pressable(back)) return tap(back, 30);
    fail("the collection's back button cannot be pressed");
  }

  int firstLevel_, lastLevel_;
  std::mt19937 rng_;
  MainScene* root_ = nullptr;
  std::deque<Op> ops_;
  Ledger ledger_;
  bool started_ = false, failed_ = false, finished_ = false, finishing_ = false;
  int level_ = 0, stage_ = 0;
  // Play session.
  bool sessionActive_ = false, clearBooked_ = false, hintRun_ = false, hintAsked_ = false;
  bool lastClearWasHintRun_ = false, resultChecked_ = false;
  int lastRank_ = 0;
  int attempts_ = 0, walkChecks_ = 0;
  enum class Chaos { NONE, RETRY_WHILE_WALKING, BACK_WHILE_PLACING } chaos_ = Chaos::NONE;
  bool hintDeclined_ = false, backPressedInDialog_ = false;
  std::set<std::pair<int, int>> randomDone_;
  puzzle::StageData stageData_;
  std::vector<bool> hintUsed_;
  // Result, draw, collection.
  bool resultVideoPending_ = false, prizeBooked_ = false, collectionDue_ = false;
  // The two back flags differ: backPressedInDraw_ asks for a check on the next visit, while
  // backTriedInDraw_ remembers that this prize has had its try.
  bool backPressedInDraw_ = false, backTriedInDraw_ = false, declineNextClip_ = false;
  int videoOffersTaken_ = 0;
  // pickedIndex_ is -1 while no pick is waiting to be verified, because 0 is a real item.
  int resultVideos_ = 0, stagesSinceVisit_ = 0, collectionStep_ = 0, pickedIndex_ = -1, pageTurns_ = 0;
  // Counts for the summary line.
  int plays_ = 0, clears_ = 0, hintsBought_ = 0, hintVideos_ = 0, draws_ = 0, visits_ = 0;
  int alerts_ = 0, reviews_ = 0, tutorials_ = 0;
  int chaosRetries_ = 0, chaosBacks_ = 0, undos_ = 0, hintsDeclined_ = 0, doubleTaps_ = 0, clipsDeclined_ = 0, backsOnClear_ = 0;
  unsigned progress_ = 0;
  bool baselineKnown_ = false;
  size_t baseline_[4] = {}, peak_[4] = {};
  int framesWithoutRoot_ = 0;
  // Starts with values that no real state has, so the first frame sets the watchdog's clock.
  std::tuple<int, int, int, int> lastMark_{-1, -1, -1, -1};
  uint64_t lastMarkFrame_ = 0;
};

class SoakApp : public AppDelegate {
 public:
  SoakApp(Autoplay& autoplay, float timeScale) : autoplay_(autoplay), timeScale_(timeScale) {}
  bool applicationDidFinishLaunching() override {
    // The game's own launch comes first, so the soak attaches to an application that has started.
    // If the launch fails, nothing is scheduled and the failure is passed on.
    if (!AppDelegate::applicationDidFinishLaunching()) return false;
    engine::Director::getInstance()->getScheduler()->setTimeScale(timeScale_);
    autoplay_.attach();
    return true;
  }

 private:
  // Held by reference: the autoplay belongs to main() and must outlive the application, since its
  // exit code is read after the run.
  Autoplay& autoplay_;
  float timeScale_;
};

bool parseInt(const char* text, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // The whole text must be a number from 0 to 1000. Empty text, trailing letters and negative
  // values are refused, and so is a number too large for strtol, which comes back as its largest
  // value. On refusal, out keeps its old value.
  if (!*text || *end || v < 0 || v > 1000) return false;
  out = int(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int first = -1, last = -1;
  float timeScale = 1.0f;
  // Flags the soak does not know are collected here and go to the engine's own parser, which
  // expects the program name in front like any argument list.
  std::vector<const char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--levels") && i + 2 < argc) {
      if (!parseInt(argv[i + 1], first) || !parseInt(argv[i + 2], last) || first < 1 || last < first) {
        std::fprintf(stderr, "--levels FIRST LAST: levels from 1, FIRST <= LAST\n");
        return 2;
      }
      i += 2;
    } else if (!std::strcmp(argv[i], "--time-scale") && i + 1 < argc) {
      timeScale = std::strtof(argv[++i], nullptr);
      // Written as a negated range so that NaN is refused too, as both comparisons are false for
      // it. Text that is no number gives 0 and fails as well.
      if (!(timeScale >= 1.0f && timeScale <= 4.0f)) {
        std::fprintf(stderr, "--time-scale S: 1 to 4\n");
        return 2;
      }
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (first < 0) {
    std::fprintf(stderr, "usage: %s --levels FIRST LAST [--time-scale S] --headless --data-dir DIR ...\n", argv[0]);
    return 2;
  }
  engine::RunOptions options;
  std::string message;
  if (engine::parseRunOptions(int(rest.size()), rest.data(), options, message) != engine::ParseResult::OK) {
    std::fprintf(stderr, "%s\n%s", message.c_str(), engine::runOptionsUsage(argv[0]).c_str());
    return 2;
  }
  if (!options.headless) {
    std::fprintf(stderr, "the soak runs headless only (--headless)\n");
    return 2;
  }
  // Runs until the autoplay ends it; the frame limit only guards a runaway.
  if (options.frames < 0) options.frames = 3LL * 60 * 60 * 60;
  // This seeds the game's own random choices. The autoplay has its own generator with a fixed
  // seed, so the flag does not change its decisions directly.
  if (options.seedGiven) Helper::setSeedOverride(true, static_cast<uint32_t>(options.seed));

  platform::DesktopHost::Options hostOptions;
  hostOptions.videoSeconds = 1.0f;  // a short clip: the soak watches hundreds
  // Links are logged and reported as opened, so the game carries on as after a real one while no
  // browser starts.
  hostOptions.openUrlFunc = [](const std::string& url) {
    NEKO_LOGI("would open %s", url.c_str());
    return true;
  };
  // Static, because the platform layer is given its address, and code that runs after main() has
  // returned may still use it.
  static platform::DesktopHost host(hostOptions);
  platform::setHost(&host);
  host.start();

  // The command line counts levels from 1 and the autoplay from 0.
  Autoplay autoplay(first - 1, last - 1);
  SoakApp app(autoplay, timeScale);
  const int code = engine::runApplication(app, options);
  // A failure of the engine itself is passed on unchanged. The soak's own verdict counts only
  // after a run that ended normally.
  if (code != 0) return code;
  const int result = autoplay.exitCode();
  if (result == 0 && !engine::Director::getInstance()->isEnded())
    std::fprintf(stderr, "SOAK FAILURE: the frame limit ran out before the slice was played\n");
  // A result of 0 is believed only if the director was ended, as finishProcess() does. If the
  // frame limit stopped the run instead, no check failed but the slice was not played to its end,
  // so the exit code is 1.
  return result == 0 && !engine::Director::getInstance()->isEnded() ? 1 : result;
}
