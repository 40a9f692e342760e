/*
 * Checks the capsule draw screen: who can be won, what a draw costs, what is shown afterwards and
 * how a rewarded video pays. The rule tests call static functions alone, while the others boot a
 * small shop, set the points, open the screen from a result and press its buttons while stepping
 * frames. SaveData holds the balance and the owned items, so most checks compare the screen with
 * what was saved. The video tests play the host's part by calling its open and close callbacks
 * themselves. A shop must be booted and the points set before the screen is entered.
 */
#include <map>
#include <set>

#include "CollectionFixture.h"
#include "Extension/ExNumber.h"
#include "engine/scene/Layer.h"

using namespace collectiontest;
using S = MainScene::eState;
using Prize = GachaLayer::Prize;

// The arguments are the unowned theme indices and the unowned cat indices. Each result is {kind,
// index} with 0 for a theme and 1 for a cat, so {1, 4} and {0, 7, 9} give two themes followed by
// three cats.
TEST(GachaRules, CandidatesAreEveryUnownedThemeThenEveryUnownedCat) {
  const std::vector<Prize> c = GachaLayer::candidates({1, 4}, {0, 7, 9});
  const std::vector<Prize> expected = {{0, 1}, {0, 4}, {1, 0}, {1, 7}, {1, 9}};
  EXPECT_EQ(c, expected);
  EXPECT_TRUE(GachaLayer::candidates({}, {}).empty());
}

// The first line of the text names the prize and the next starts with the tag. Language 5 has no
// wording of its own here and gets the same text as 0, while 9 gets the Japanese one.
TEST(GachaRules, ShareTextNamesThePrizeInTheLanguagesWording) {
  const std::string en = GachaLayer::shareTextFor(0, "Cat 3");
  EXPECT_EQ(en.substr(0, en.find('\n')), "Got \"Cat 3\" ! ");
  EXPECT_EQ(en.substr(en.find('\n') + 1, 10), "#nekomichi");
  EXPECT_NE(en.find("Android:https://"), std::string::npos);
  EXPECT_EQ(GachaLayer::shareTextFor(5, "Gato"), GachaLayer::shareTextFor(0, "Gato"));
  const std::string ja = GachaLayer::shareTextFor(9, "ネコ3");
  EXPECT_EQ(ja.substr(0, ja.find('\n')), "ネコ3をゲットしたネコ！ ");
  // A name is text, never a format.
  EXPECT_EQ(GachaLayer::shareTextFor(0, "%s%n").substr(0, 11), "Got \"%s%n\" ");
}

namespace {
// The helpers read points and ownership from the save and not from the screen, so a check on them
// proves what was stored.
struct GachaTest : CollectionFixture {
  // The capsule draw over a result screen, the way the third result hands over.
  // The points set before are the points at the draw (the clear's own are
  // taken back).
  bool enter() {
    const int points = SaveData::getPoint();
    clearStage(0, 0, 1);
    setPoints(points);
    root->runGacha();
    seconds(0.3f);
    // False when the draw did not open, which the test that wins everything relies on once nothing
    // is left.
    return root->getState() == S::GACHA;
  }
  // The save only takes a change, so the difference is added: going from 900 to 300 adds -600.
  void setPoints(int points) { SaveData::addPoint(points - SaveData::getPoint()); }
  // The two kinds have separate locks, and the same index can be owned as a cat and still locked
  // as a theme.
  bool owned(const Prize& p) const {
    return p.kind == GachaLayer::CHARACTER ? !SaveData::isLockCharacter(p.index) : !SaveData::isLockTextureSet(p.index);
  }
  // Two more frames after the tap let the button's action take effect before the caller checks it.
  void press(ExMenuItem* item) {
    tapAt(worldCentre(item));
    frames(2);
  }
  std::string frontDigitFrame() const {
    // The units digit of the front points number.
    ExNumber* n = gacha()->getPointsNumber();
    // Tries both digit sets, so the name returned tells the digit and the set it was drawn from.
    // An empty string means no match, which fails any comparison with a real name.
    for (const char* prefix : {"ui_point_num0", "ui_point_g_num0"})
      for (int d = 0; d <= 9; ++d) {
        const std::string f = prefix + std::to_string(d) + "_a.png";
        if (shows(n->getDigitSprite(0), f)) return f;
      }
    return "";
  }
};
}  // namespace

TEST_F(GachaTest, ThreeHundredPointsOfferTheDrawAndFewerOfferTheVideo) {
  bootShop(4, 4);
  struct Case { int points; bool draw; const char* digit; };
  // The two sides of the price: 300 ends in 0 and uses the plain digits, 299 ends in 9 and uses
  // the other set.
  for (const Case& c : {Case{300, true, "ui_point_num00_a.png"}, Case{299, false, "ui_point_g_num09_a.png"}}) {
    setPoints(c.points);
    ASSERT_TRUE(gacha()->reset());
    EXPECT_EQ(gacha()->getPointsButton()->isVisible(), c.draw) << c.points;
    EXPECT_EQ(gacha()->getPointsButton()->isEnabled(), c.draw) << c.points;
    EXPECT_EQ(gacha()->getVideoButton()->isVisible(), !c.draw) << c.points;
    EXPECT_EQ(gacha()->getVideoButton()->isEnabled(), !c.draw) << c.points;
    EXPECT_FALSE(gacha()->getSetButton()->isVisible());
    EXPECT_FALSE(gacha()->getShareButton()->isVisible());
    EXPECT_TRUE(gacha()->getCostNode()->isVisible());
    EXPECT_EQ(frontDigitFrame(), c.digit) << c.points;
  }
}

TEST_F(GachaTest, EveryUnownedItemIsEquallyLikelyAndNoOwnedOneEverComesOut) {
  bootShop(5, 5, 2, 2);  // themes 2..4 and cats 2..4 unowned
  // Cat 3 is owned as well, which leaves three themes and two cats. The uneven split matters:
  // picking the kind first and the item second would give each theme about 833 of the 5000 draws
  // and each cat 1250, both outside the limits below.
  SaveData::unlockCharacter(3, true);
  // A fixed seed makes the counts the same on every run.
  Helper::setSeedOverride(true, 1);
  Helper::initRand();
  std::map<std::pair<int, int>, int> seen;
  constexpr int kDraws = 5000;
  for (int i = 0; i < kDraws; ++i) {
    // A reset chooses a prize without granting it, so all 5000 draws are made from the same five
    // items.
    ASSERT_TRUE(gacha()->reset());
    const Prize p = gacha()->getPrize();
    ASSERT_FALSE(owned(p)) << p.kind << "/" << p.index;
    ++seen[{p.kind, p.index}];
  }
  Helper::setSeedOverride(false, 0);
  ASSERT_EQ(seen.size(), 5u);  // themes 2, 3, 4 and cats 2, 4
  for (const auto& [prize, n] : seen) {
    // 1000 expected, standard deviation about 28.
    EXPECT_GT(n, 850) << prize.first << "/" << prize.second;
    EXPECT_LT(n, 1150) << prize.first << "/" << prize.second;
  }
}

TEST_F(GachaTest, DrawingUntilEverythingIsOwnedNeverRepeatsAndNeverChargesWithoutAPrize) {
  bootShop(3, 3);
  // Counts themes and cats together: 2 at the start, one free of each kind, and 6 when everything
  // is won.
  auto ownedCount = [] {
    int n = 0;
    for (int i = 0; i < 3; ++i) n += !SaveData::isLockTextureSet(i) + !SaveData::isLockCharacter(i);
    return n;
  };
  // Frame by frame: the balance is never below zero at any step.
  auto secondsChecking = [this](float s, int round) {
    // Rounds to frames the way seconds() does, so 0.3 s is 18 frames, but looks at the balance
    // after each one.
    for (int f = 0; f < static_cast<int>(s * 60 + 0.5f); ++f) {
      frames(1);
      ASSERT_GE(SaveData::getPoint(), 0) << "round " << round << ", frame " << f;
    }
  };
  std::set<std::pair<int, int>> won;
  // Three themes and three cats less the two free ones leave four prizes, one for each round.
  for (int round = 0; round < 4; ++round) {
    // Exactly the price, so a second charge in the same round would take the balance below zero.
    setPoints(300);
    ASSERT_TRUE(enter()) << round;
    const Prize p = gacha()->getPrize();
    EXPECT_FALSE(owned(p)) << "offered the owned " << p.kind << "/" << p.index;
    EXPECT_TRUE(won.insert({p.kind, p.index}).second) << "repeated " << p.kind << "/" << p.index;
    const int ownedBefore = ownedCount();
    press(gacha()->getPointsButton());
    // Paid and won in one save, before the flash: one charge, one new item.
    EXPECT_TRUE(owned(p));
    EXPECT_EQ(ownedCount(), ownedBefore + 1) << round;
    EXPECT_EQ(SaveData::getPoint(), 0);
    EXPECT_TRUE(gacha()->isDrawing());
    secondsChecking(GachaLayer::kRevealTime + 0.1f, round);
    EXPECT_TRUE(gacha()->isRevealed());
    EXPECT_TRUE(gacha()->getSetButton()->isVisible());
    EXPECT_TRUE(gacha()->getShareButton()->isEnabled());
    EXPECT_FALSE(gacha()->getCostNode()->isVisible());
    press(gacha()->getCloseButton());
    secondsChecking(0.3f, round);
    EXPECT_EQ(SaveData::getPoint(), 0) << round;
    ASSERT_EQ(root->getState(), S::RESULT) << round;
    // Leaves the result screen, since the next enter() clears a stage again to reach a new one.
    root->runStageSelect();
    seconds(0.3f);
  }
  // All four unowned items won: nothing is left, the screen does not open and
  // the result screen comes back; the points stay.
  setPoints(300);
  // With no candidate left the reset itself refuses, before anything is opened or paid.
  EXPECT_FALSE(gacha()->reset());
  EXPECT_FALSE(enter());
  EXPECT_EQ(root->getState(), S::RESULT);
  EXPECT_TRUE(root->getResultLayer()->isOpen());
  EXPECT_EQ(SaveData::getPoint(), 300);
  EXPECT_EQ(ownedCount(), 6);
}

TEST_F(GachaTest, ADoubleTapPaysOnce) {
  bootShop(4, 4);
  // Enough for three draws, so it is not a short balance that stops the extra taps. One charge
  // leaves 600, two would leave 300.
  setPoints(900);
  ASSERT_TRUE(enter());
  // Both centres are read before the first tap, so the later taps land on the same spots whatever
  // the draw has changed on the screen.
  const engine::Vec2 button = worldCentre(gacha()->getPointsButton());
  const engine::Vec2 box = worldCentre(gacha()->getBox());
  // The button twice, the box, and the call itself in the same frames.
  tap(button.x, button.y);
  tap(button.x, button.y);
  tap(box.x, box.y);
  // The direct call goes past the menu, so the draw itself has to refuse while one is running and,
  // further down, after the reveal.
  gacha()->drawCapsule();
  seconds(GachaLayer::kRevealTime + 0.5f);
  gacha()->drawCapsule();
  tap(box.x, box.y);
  frames(2);
  EXPECT_EQ(SaveData::getPoint(), 600);
  EXPECT_EQ(SaveData::getRecord().point, 600);
  int owned = 0;
  for (int i = 0; i < 4; ++i) owned += !SaveData::isLockTextureSet(i) + !SaveData::isLockCharacter(i);
  EXPECT_EQ(owned, 3);  // the two free ones and one prize
}

TEST_F(GachaTest, TappingTheBoxDrawsOnlyWhenThePointsButtonIsOffered) {
  bootShop(4, 4);
  setPoints(299);
  ASSERT_TRUE(enter());
  tapAt(worldCentre(gacha()->getBox()));
  seconds(0.5f);
  EXPECT_FALSE(gacha()->isDrawing());
  EXPECT_EQ(SaveData::getPoint(), 299);
  // Back through the stage select so that enter() can open the screen a second time, now with
  // enough points.
  gacha()->close();
  root->runStageSelect();
  seconds(0.3f);

  setPoints(300);
  ASSERT_TRUE(enter());
  tapAt(worldCentre(gacha()->getBox()));
  EXPECT_TRUE(gacha()->isDrawing());
  // The tap on the box paid the full 300, just as the button does.
  EXPECT_EQ(SaveData::getPoint(), 0);
}

TEST_F(GachaTest, TheBalanceIsCheckedAgainWhenPaying) {
  bootShop(4, 4);
  setPoints(300);
  ASSERT_TRUE(enter());
  const Prize p = gacha()->getPrize();
  setPoints(120);  // e.g. a cloud snapshot adopted while the screen was up
  // The button was offered for 300 points and is still up, so the draw must look at the balance
  // again instead of relying on the button being there.
  press(gacha()->getPointsButton());
  EXPECT_FALSE(gacha()->isDrawing());
  EXPECT_EQ(SaveData::getPoint(), 120);
  EXPECT_FALSE(owned(p));
  // The video is offered instead.
  EXPECT_TRUE(gacha()->getVideoButton()->isVisible());
  EXPECT_FALSE(gacha()->getPointsButton()->isVisible());
  // A refused draw has to give the menu back, or the player could neither watch the video nor
  // close the screen.
  EXPECT_TRUE(gacha()->getMenu()->isEnabled());
}

TEST_F(GachaTest, APrizeOwnedMeanwhileIsReplacedAndWithNothingLeftNothingIsCharged) {
  // Two to win; the chosen one is owned (a cloud snapshot) before the press:
  // the other one is drawn.
  bootShop(2, 2);
  // Enough for two draws, so the 300 left at the end shows that replacing the prize cost nothing
  // extra.
  setPoints(600);
  ASSERT_TRUE(enter());
  const Prize first = gacha()->getPrize();
  // The prize is random, either theme 1 or cat 1, so the unlock has to follow its kind.
  if (first.kind == GachaLayer::CHARACTER)
    SaveData::unlockCharacter(first.index, true);
  else
    SaveData::unlockTextureSet(first.index, true);
  press(gacha()->getPointsButton());
  EXPECT_FALSE(gacha()->getPrize() == first);
  EXPECT_TRUE(owned(gacha()->getPrize()));
  EXPECT_TRUE(gacha()->isDrawing());
  EXPECT_EQ(SaveData::getPoint(), 300);

  // One to win, owned before the press: no draw, no charge, back to the result.
  TearDown();
  SetUp();
  // Two themes and one cat, one of each free, leave theme 1 as the only possible prize.
  bootShop(2, 1);
  setPoints(300);
  ASSERT_TRUE(enter());
  SaveData::unlockTextureSet(1, true);
  press(gacha()->getPointsButton());
  seconds(0.3f);
  EXPECT_FALSE(gacha()->isDrawing());
  EXPECT_EQ(SaveData::getPoint(), 300);
  EXPECT_EQ(root->getState(), S::RESULT);
}

TEST_F(GachaTest, RevealShowsThePrizeAtItsScaleWithItsName) {
  // The scale differs by kind: a cat's 108 by 108 thumbnail is doubled to 216 by 216, while a
  // theme's 240 by 260 one stays as it is.
  struct Case { int themes, cats; GachaLayer::PrizeKind kind; float scale; const char* name; const char* thumb; };
  // One unowned item each: the draw must yield it.
  for (const Case& c : {Case{2, 1, GachaLayer::TEXTURE_SET, 1.0f, "Theme 1", "thumb_theme_1.png"},
                        Case{1, 2, GachaLayer::CHARACTER, 2.0f, "Cat 1", "thumb_cat_1.png"}}) {
    // The test framework has already run SetUp once, so each case tears that down before starting
    // afresh. The last case is torn down by the framework, which keeps the calls in pairs.
    TearDown();
    SetUp();
    bootShop(c.themes, c.cats);
    setPoints(300);
    ASSERT_TRUE(enter());
    ASSERT_EQ(gacha()->getPrize().kind, c.kind);
    EXPECT_EQ(gacha()->getPrize().index, 1);
    press(gacha()->getPointsButton());
    // Looks at both sides of the reveal: about 0.2 s before it is due and, after the next wait,
    // about 0.1 s past it.
    seconds(GachaLayer::kRevealTime - 0.2f);
    EXPECT_FALSE(gacha()->isRevealed());
    seconds(0.3f);
    ASSERT_TRUE(gacha()->isRevealed());
    EXPECT_TRUE(gacha()->getPrizeSprite()->isVisible());
    EXPECT_FLOAT_EQ(gacha()->getPrizeSprite()->getScale(), c.scale);
    EXPECT_TRUE(shows(gacha()->getPrizeSprite(), c.thumb));
    EXPECT_EQ(gacha()->getPrizeName()->getString(), c.name);
    EXPECT_TRUE(shows(gacha()->getPanel(), "ui_gacha_bg.png"));
    EXPECT_TRUE(shows(gacha()->getBox(), "ui_gacha_box_open.png"));
    EXPECT_TRUE(gacha()->getRays()->isVisible());
    EXPECT_EQ(gacha()->getConfettiOrigin()->getChildrenCount(), static_cast<size_t>(GachaLayer::kConfettiPieces));
    EXPECT_TRUE(gacha()->getMenu()->isEnabled());
    // The opening word, its space and the two quotes make 6 characters, so for "Theme 1" the first
    // 13 are compared.
    EXPECT_EQ(gacha()->getShareText().substr(0, 6 + std::string(c.name).size()), "Got \"" + std::string(c.name) + "\"");
    // Afterwards there is nothing left to draw.
    seconds(1.0f);
    press(gacha()->getCloseButton());
    // The only unowned item has just been won, so there is no candidate for another draw.
    EXPECT_FALSE(gacha()->reset());
  }
}

TEST_F(GachaTest, SetPutsThePrizeToUseAtOnce) {
  struct Case { int themes, cats; };
  // Again one possible prize per case: theme 1 first, then cat 1.
  for (const Case& c : {Case{2, 1}, Case{1, 2}}) {
    TearDown();
    SetUp();
    bootShop(c.themes, c.cats);
    setPoints(300);
    ASSERT_TRUE(enter());
    press(gacha()->getPointsButton());
    seconds(GachaLayer::kRevealTime + 1.2f);
    press(gacha()->getSetButton());
    EXPECT_EQ(root->getState(), S::RESULT);
    seconds(1.5f);
    // Two themes mark the case where a theme was won; otherwise it was the cat.
    if (c.themes == 2) {
      EXPECT_EQ(SaveData::getTextureSet(), 1);
      EXPECT_EQ(root->getTextureSetFile(), "texture/tp_textureset_1.dat");  // the title is restyled
    } else {
      EXPECT_EQ(SaveData::getCharacter(), 1);
      // Putting a cat to use must leave the chosen theme alone.
      EXPECT_EQ(SaveData::getTextureSet(), 0);
    }
  }
}

TEST_F(GachaTest, CloseReturnsToTheResultAndLogsADeclinedOffer) {
  bootShop(4, 4);
  // With no points the video is what is offered, and closing the screen then counts as declining
  // it.
  setPoints(0);
  ASSERT_TRUE(enter());
  // Drops the events of booting and entering, so the one counted below comes from the close
  // button.
  host.events.clear();
  press(gacha()->getCloseButton());
  EXPECT_EQ(root->getState(), S::RESULT);
  EXPECT_TRUE(root->getResultLayer()->isOpen());
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_EQ(host.events[0].substr(host.events[0].size() - 7), "/Cancel");
  // The panel folds at once; the layer itself goes later.
  seconds(0.2f);
  // The fold is done within 0.2 s and the menu is off from then on, while the layer stays visible
  // until the delay has passed.
  EXPECT_FLOAT_EQ(gacha()->getPanel()->getScaleY(), 0);
  EXPECT_FALSE(gacha()->getMenu()->isEnabled());
  seconds(GachaLayer::kCloseHideDelay);
  EXPECT_FALSE(gacha()->isVisible());
}

TEST_F(GachaTest, ReopeningBeforeTheLateHideKeepsTheScreenUp) {
  bootShop(4, 4);
  setPoints(300);
  ASSERT_TRUE(enter());
  press(gacha()->getCloseButton());
  ASSERT_EQ(root->getState(), S::RESULT);
  // One second before the late hide is due. The two seconds after reopening run past that moment,
  // so a hide still pending from the first close would take the open screen away.
  seconds(GachaLayer::kCloseHideDelay - 1);
  // Called directly because the result screen is already up; enter() would clear a stage first.
  root->runGacha();
  seconds(2);
  EXPECT_EQ(root->getState(), S::GACHA);
  EXPECT_TRUE(gacha()->isVisible());
  EXPECT_FLOAT_EQ(gacha()->getPanel()->getScaleY(), 1);
  EXPECT_TRUE(gacha()->getMenu()->isEnabled());
}

TEST_F(GachaTest, ShareWaitsForThePictureOnlyWhileOneCanCome) {
  bootShop(2, 1);
  setPoints(300);
  ASSERT_TRUE(enter());
  press(gacha()->getPointsButton());
  seconds(GachaLayer::kRevealTime + 0.2f);
  // Without a renderer no picture comes back; the button stays alive.
  gacha()->sharePrize();
  // The second call follows at once, so the first must not leave the share waiting for a picture
  // that will not arrive.
  gacha()->sharePrize();
  EXPECT_TRUE(gacha()->getShareButton()->isEnabled());
}

// ---------------------------------------------------------------- video

namespace {
// A host whose videos play outside the game (the phone's own player): after
// coming back to the foreground only a short wait is left for the answer.
struct OutsideVideoHost : screentest::RecordingHost {
  bool drawsVideoInGame() const override { return false; }
};

// These tests start with 50 points, so 350 means one reward of 300 was paid and 50 means none was.
struct GachaVideoTest : GachaTest {
  void enterShort() {
    bootShop(4, 4);
    setPoints(50);
    ASSERT_TRUE(enter());
    ASSERT_TRUE(gacha()->getVideoButton()->isEnabled());
  }
  // Takes the expected total, whether or not a reward was paid, and checks that the screen can be
  // used again and no longer waits for a video.
  void expectUnlockedWithout(int points) {
    EXPECT_EQ(SaveData::getPoint(), points);
    EXPECT_TRUE(gacha()->getMenu()->isEnabled());
    EXPECT_TRUE(gacha()->getCloseButton()->isEnabled());
    EXPECT_FALSE(gacha()->isVideoPending());
  }
};
}  // namespace

TEST_F(GachaVideoTest, WithoutAVideoTheRewardIsGrantedAfterASecond) {
  enterShort();
  press(gacha()->getVideoButton());
  EXPECT_FALSE(gacha()->getMenu()->isEnabled());
  // Nothing is paid at the press; the reward comes only once the delay has passed.
  EXPECT_EQ(SaveData::getPoint(), 50);
  seconds(GachaLayer::kVideoDelay + 0.1f);
  expectUnlockedWithout(350);
  EXPECT_FALSE(gacha()->getVideoButton()->isVisible());
  EXPECT_TRUE(gacha()->getPointsButton()->isEnabled());
  // The save already holds 350, and the number on the screen gets a second to catch up. Its last
  // digit is from the plain set, since 350 covers a draw.
  seconds(1.0f);
  EXPECT_TRUE(shows(gacha()->getPointsNumber()->getDigitSprite(0), "ui_point_num00_a.png"));
  EXPECT_EQ(static_cast<int>(gacha()->getPointsNumber()->getNum()), 350);
}

TEST_F(GachaVideoTest, AFinishedVideoPaysOnce) {
  enterShort();
  host.vungleReady = true;
  press(gacha()->getVideoButton());
  seconds(GachaLayer::kVideoDelay + 0.1f);
  ASSERT_EQ(host.videosShown, 1);
  // The menu stays locked while the video is up, so nothing else can be pressed until it reports
  // back.
  EXPECT_FALSE(gacha()->getMenu()->isEnabled());
  platform::HostCallbacks::onOpenAd();
  frames(2);
  platform::HostCallbacks::onClosedAd(true);
  // The close is reported twice, and a second payment would show as 650.
  platform::HostCallbacks::onClosedAd(true);
  frames(2);
  expectUnlockedWithout(350);
  press(gacha()->getPointsButton());
  // The reward is real money for a draw: 350 less 300 leaves 50.
  EXPECT_EQ(SaveData::getPoint(), 50);
}

TEST_F(GachaVideoTest, AVideoClosedEarlyPaysNothingAndOffersItAgain) {
  enterShort();
  host.vungleReady = true;
  press(gacha()->getVideoButton());
  seconds(GachaLayer::kVideoDelay + 0.1f);
  platform::HostCallbacks::onOpenAd();
  frames(2);
  // False reports a video that was not watched to its end.
  platform::HostCallbacks::onClosedAd(false);
  frames(2);
  expectUnlockedWithout(50);
  EXPECT_TRUE(gacha()->getVideoButton()->isEnabled());
  EXPECT_FALSE(gacha()->getPointsButton()->isVisible());
}

TEST_F(GachaVideoTest, AVideoThatNeverOpensIsDeclinedAfterTheTimeout) {
  enterShort();
  host.vungleReady = true;
  press(gacha()->getVideoButton());
  // One second short of the timeout the screen must still be waiting, and the next two seconds
  // carry it past.
  seconds(GachaLayer::kVideoDelay + Ad::kOpenTimeout - 1);
  EXPECT_FALSE(gacha()->getMenu()->isEnabled());
  seconds(2);
  expectUnlockedWithout(50);
  // A reward reported this late is not paid.
  platform::HostCallbacks::onClosedAd(true);
  frames(2);
  EXPECT_EQ(SaveData::getPoint(), 50);
}

TEST_F(GachaVideoTest, AVideoSilentAfterReturningToTheGameIsDeclined) {
  // This host lives on the stack, so the fixture's own one is put back before the test returns and
  // TearDown runs.
  OutsideVideoHost outside;
  outside.vungleReady = true;
  platform::setHost(&outside);
  enterShort();
  press(gacha()->getVideoButton());
  seconds(GachaLayer::kVideoDelay + 0.1f);
  platform::HostCallbacks::onOpenAd();
  frames(2);
  // The return to the game starts the short wait. No close is ever reported, so only that wait can
  // free the menu.
  Ad::getInstance()->onEnterForeground();
  seconds(Ad::kForegroundGrace + 0.5f);
  expectUnlockedWithout(50);
  platform::setHost(&host);
}

TEST_F(GachaVideoTest, AVideoThatEndsAfterTheScreenClosedStillPaysOnce) {
  enterShort();
  host.vungleReady = true;
  press(gacha()->getVideoButton());
  seconds(GachaLayer::kVideoDelay + 0.1f);
  // Closes the screen with the video still pending, so the reward has to reach the save without
  // the screen being open.
  gacha()->close();
  // The opening and both closes arrive with no frame between them, and still only one reward may
  // be added to the 50.
  platform::HostCallbacks::onOpenAd();
  platform::HostCallbacks::onClosedAd(true);
  platform::HostCallbacks::onClosedAd(true);
  frames(2);
  EXPECT_EQ(SaveData::getPoint(), 350);
  EXPECT_FALSE(gacha()->isVideoPending());
}
