// Stages from outside the stage list on the root's screens: where each kind
// leads back to, the free hint, the result that writes no campaign record,
// and the daily stage made off the frame loop.
#include <chrono>
#include <string>
#include <thread>

#include "MainScene.h"
#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "Extension/ExMenuItem.h"
#include "MyStagesLayer.h"
#include "RecordingHost.h"
#include "PlayLayer.h"
#include "ResultLayer.h"
#include "RootFixture.h"
#include "SaveData.h"
#include "ToolkitFixture.h"
#include "puzzle/Daily.h"
#include "puzzle/StageCode.h"

using S = MainScene::eState;
using Origin = PlayLayer::ePlayOrigin;

namespace {

// A one-block stage: the cat walks onto the dropped block and on to the can.
puzzle::StageData smallStage() {
  puzzle::StageData s;
  std::string error;
  const bool ok = puzzle::parseStage(R"({"stage": [[[1, 1, 0, 1]], [[7, 0, 0, 6]]], "have_block": [1],
      "hint": [[0, 0, 2]], "star_rank": [3, 5, 8]})", s, &error);
  EXPECT_TRUE(ok) << error;
  return s;
}

struct FreeStagesTest : RootFixture {
  void back() {
    pressBack();
    frames(1);
  }
};

// Home, the back key and the result's NEXT go back to where the stage was
// chosen; the campaign's stages still go to the stage select.
TEST_F(FreeStagesTest, EachKindOfStageLeadsBackToWhereItWasChosen) {
  struct Case {
    Origin origin;
    S back;
  };
  const Case cases[] = {
      {Origin::USER_STAGE, S::MY_STAGES},
      {Origin::CODE, S::MY_STAGES},
      {Origin::DAILY, S::TITLE},
  };
  for (const Case& c : cases) {
    for (const bool fromResult : {false, true}) {
      SCOPED_TRACE(std::to_string(int(c.origin)) + (fromResult ? " from the result" : " from play"));
      root->runTitleMenu();
      root->runFreeStage(smallStage(), c.origin, "a stage");
      ASSERT_EQ(root->getState(), S::PLAY);
      EXPECT_EQ(root->getPlayLayer()->getOrigin(), c.origin);
      EXPECT_EQ(root->getPlayLayer()->getLevel(), -1);
      if (fromResult) {
        root->runResult(true, 0, 3, -1, -1);
        ASSERT_EQ(root->getState(), S::RESULT);
        EXPECT_TRUE(root->getResultLayer()->isFree());
        // The share of a free stage carries its code.
        EXPECT_NE(root->getResultLayer()->getShareText().find(puzzle::encodeStageCode(smallStage())), std::string::npos);
        seconds(0.5f);
        root->getResultLayer()->getNextButton()->activate();
      } else {
        seconds(0.5f);
        back();
      }
      seconds(0.5f);
      EXPECT_EQ(root->getState(), c.back);
    }
  }
  root->runTitleMenu();
  root->runStagePlay("stage/s.dat", 0, 0);
  back();
  seconds(0.5f);
  EXPECT_EQ(root->getState(), S::STAGE_SELECT);
}

// A free stage's hint is its solution, given: no dialog, no points, and the
// campaign's hint record of the same numbers untouched.
TEST_F(FreeStagesTest, TheHintOfAFreeStageIsGivenWithoutTheDialog) {
  SaveData::addPoint(500);
  const int points = SaveData::getPoint();
  root->runFreeStage(smallStage(), Origin::CODE, "a code");
  PlayLayer* p = root->getPlayLayer();
  seconds(1.5f);
  p->showHintDialog();
  EXPECT_EQ(root->getState(), S::PLAY);
  EXPECT_EQ(p->getHintPanel(), nullptr);
  EXPECT_TRUE(p->isHintShown());
  EXPECT_EQ(SaveData::getPoint(), points);
  EXPECT_FALSE(SaveData::isHint(0, 0));
}

// Retry on a free stage plays the same stage again, as it was handed over.
TEST_F(FreeStagesTest, RetryReplaysTheFreeStage) {
  const puzzle::StageData stage = smallStage();
  root->runFreeStage(stage, Origin::USER_STAGE, "mine");
  root->runResult(true, 0, 2, -1, -1);
  root->retry("", -1, -1);
  seconds(1.2f);
  EXPECT_EQ(root->getState(), S::PLAY);
  PlayLayer* p = root->getPlayLayer();
  EXPECT_EQ(p->getOrigin(), Origin::USER_STAGE);
  EXPECT_EQ(puzzle::encodeStageCode(p->getStageData()), puzzle::encodeStageCode(stage));
  EXPECT_EQ(p->getFreeTitle(), "mine");
}

// A bad code at start stays on the title and says why; a good one plays.
TEST_F(FreeStagesTest, ACodeIsPlayedOrRefusedWithItsReason) {
  EXPECT_FALSE(root->playCode("not a code"));
  EXPECT_EQ(root->getState(), S::TITLE);
  EXPECT_FALSE(root->getTitleNotice().empty());
  const std::string code = puzzle::encodeStageCode(smallStage());
  ASSERT_FALSE(code.empty());
  EXPECT_TRUE(root->playCode(code));
  EXPECT_EQ(root->getState(), S::PLAY);
  EXPECT_EQ(root->getPlayLayer()->getOrigin(), Origin::CODE);
}

// The code field: typing, Backspace by whole characters, and refusals with
// their reason, leaving the field as it was.
TEST_F(FreeStagesTest, TheCodeFieldTypesErasesAndRefuses) {
  root->runMyStages();
  root->runCodeEntry();
  ASSERT_EQ(root->getState(), S::CODE);
  MyStagesLayer* list = root->getMyStagesLayer();
  struct Case {
    const char* typed;
    puzzle::eCodeRefusal why;
  };
  const Case cases[] = {
      {"", puzzle::eCodeRefusal::EMPTY},
      {"   \n", puzzle::eCodeRefusal::EMPTY},
      {"ねこ", puzzle::eCodeRefusal::NOT_A_CODE},
      {"AUSyAGoBVDVQBwMFzsC_A_8v6oowCQeP", puzzle::eCodeRefusal::DAMAGED},
      {"AkSyAGoBVDVQBwMFzsC_A_8v6oowCQeO", puzzle::eCodeRefusal::NEWER_VERSION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    while (!list->getCodeText().empty()) list->onCodeKey(engine::EventKeyboard::KeyCode::KEY_BACKSPACE);
    list->typeText(c.typed);
    EXPECT_FALSE(list->submitCode());
    EXPECT_EQ(list->getCodeRefusal(), c.why);
    EXPECT_FALSE(list->getCodeMessage().empty());
    EXPECT_EQ(list->getCodeText(), c.typed);
    EXPECT_EQ(root->getState(), S::CODE);
  }
  // Backspace takes a whole character, never half of one.
  while (!list->getCodeText().empty()) list->onCodeKey(engine::EventKeyboard::KeyCode::KEY_BACKSPACE);
  list->typeText("Aね");
  list->onCodeKey(engine::EventKeyboard::KeyCode::KEY_BACKSPACE);
  EXPECT_EQ(list->getCodeText(), "A");
  back();
  EXPECT_EQ(root->getState(), S::MY_STAGES);
}

// The list and the editor are screens of their own in analytics; the code
// field over the list is a dialog, no screen of its own.
TEST_F(FreeStagesTest, TheListAndTheEditorAreLoggedAsScreens) {
  testsupport::RecordingHost host;
  platform::setHost(&host);
  auto screens = [&] {
    std::vector<std::string> out;
    for (const auto& h : host.hits)
      if (h.kind == "screen") out.push_back(h.a);
    return out;
  };
  root->runMyStages();
  root->runCodeEntry();
  back();
  root->runEditor("");
  const std::vector<std::string> got = screens();
  platform::setHost(nullptr);
  EXPECT_EQ(got, (std::vector<std::string>{"MY_STAGES", "EDITOR"}));
}

// Keys type into the open field and a paste (Ctrl+V, the browser's paste,
// the PASTE button's late clipboard) replaces what is there; once the field
// is closed, neither reaches it.
TEST_F(FreeStagesTest, APasteReplacesTheFieldAndTypingAddsToIt) {
  root->runMyStages();
  root->runCodeEntry();
  ASSERT_EQ(root->getState(), S::CODE);
  MyStagesLayer* list = root->getMyStagesLayer();
  auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
  dispatcher->textInput("AU");
  dispatcher->textInput("Sy");
  EXPECT_EQ(list->getCodeText(), "AUSy");
  dispatcher->paste("AUSyAGoBVDVQBwMFzsC_A_8v6oowCQeO");
  EXPECT_EQ(list->getCodeText(), "AUSyAGoBVDVQBwMFzsC_A_8v6oowCQeO");
  dispatcher->paste("");
  EXPECT_EQ(list->getCodeText(), "AUSyAGoBVDVQBwMFzsC_A_8v6oowCQeO");
  back();
  ASSERT_EQ(root->getState(), S::MY_STAGES);
  dispatcher->paste("elsewhere");
  dispatcher->textInput("elsewhere");
  EXPECT_EQ(list->getCodeText(), "AUSyAGoBVDVQBwMFzsC_A_8v6oowCQeO");
}

// Today's stage is made off the frame loop and played once it is there: the
// same stage the generator makes for that day.
TEST_F(FreeStagesTest, TheDailyStageIsMadeOnAWorkerAndPlayed) {
  ASSERT_TRUE(MainScene::setToday("2026-12-26"));
  root->runDaily();
  EXPECT_EQ(root->getState(), S::DAILY);
  // Frames go on while the worker makes it (at most a few seconds of real time).
  for (int i = 0; i < 2000 && root->getState() == S::DAILY; ++i) {
    frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(root->getState(), S::PLAY);
  EXPECT_EQ(root->getPlayLayer()->getOrigin(), Origin::DAILY);
  EXPECT_EQ(puzzle::encodeStageCode(root->getPlayLayer()->getStageData()),
            puzzle::encodeStageCode(puzzle::dailyStage(2026, 12, 26)));
  EXPECT_FALSE(MainScene::setToday("2026-02-30"));
}

}  // namespace
