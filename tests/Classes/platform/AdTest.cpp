/*
 * Checks how Ad chooses a video network, settles each shown video as finished or closed, gives up
 * on a host that stays silent, and passes analytics on. A recording host stands in for the device
 * and keeps the calls Ad makes, while two counters record which installed function ran. Tests call
 * showVideo first, then play the host's part through HostCallbacks. Those answers are queued, so a
 * frame has to run before the counters are checked; calls made straight on Ad take effect at once.
 */
#include "Ad.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "PlatformFixture.h"

namespace {

using platformtest::RecordingHost;

// The host is a member, so it lives as long as the test that installed it. Both installed
// functions capture this fixture, which is why each test sets its own: old ones would count into a
// destroyed object.
class AdTest : public platformtest::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    platform::setHost(&host);
    ad = Ad::getInstance();
    ad->setOnVideoFinishedFunc([this] { ++finished; });
    ad->setOnVideoClosedFunc([this] { ++closed; });
  }
  RecordingHost host;
  Ad* ad = nullptr;
  int finished = 0;
  int closed = 0;
};

// ---- which network ----

TEST_F(AdTest, JapaneseDevicesPlayTheHostsVideoOthersThePluginsEvenWhenTheHostHasOne) {
  struct Case {
    const char* lang;
    bool maio, vungle;
    const char* expectedCall;
  };
  // Japanese prefers showMaio and falls back to showVungle when the first is not ready. Other
  // languages get showVungle even with both ready.
  const Case cases[] = {
      {"ja", true, true, "showMaio()"},
      {"ja", false, true, "showVungle(video)"},
      {"en", true, true, "showVungle(video)"},
      {"es", true, true, "showVungle(video)"},
  };
  for (const Case& c : cases) {
    // No case ends its video, and a show during a running video is ignored. Without this reset the
    // second case would record no call.
    Ad::resetForTests();
    host.calls.clear();
    setLanguage(c.lang);
    host.maioReady = c.maio;
    host.vungleReady = c.vungle;
    ad->showVideo(Ad::eVideoType::RESULT);
    ASSERT_EQ(host.calls.size(), 1u) << c.lang;
    EXPECT_EQ(host.calls[0], c.expectedCall) << c.lang;
  }
}

// Availability must follow the same choice as showVideo: "en" with only maio ready is false, since
// that video would not be played there. Nothing is shown, so the cases need no reset.
TEST_F(AdTest, AvailabilityAnswersForTheNetworkThatWouldPlay) {
  struct Case {
    const char* lang;
    bool maio, vungle, expected;
  };
  const Case cases[] = {
      {"ja", true, false, true},  {"ja", false, true, true},  {"ja", false, false, false},
      {"en", true, false, false},  // the host's network never plays here
      {"en", false, true, true},  {"es", true, false, false},
  };
  for (const Case& c : cases) {
    setLanguage(c.lang);
    host.maioReady = c.maio;
    host.vungleReady = c.vungle;
    EXPECT_EQ(ad->isAvailableVideo(), c.expected) << c.lang << c.maio << c.vungle;
    EXPECT_EQ(ad->getVideoAvailable(), c.expected);
  }
}

// ---- one reward per shown video ----

TEST_F(AdTest, AFinishedVideoRewardsOnceEvenWhenReportedTwice) {
  host.vungleReady = true;
  ad->showVideo(Ad::eVideoType::RESULT);
  platform::HostCallbacks::onOpenAd();
  platform::HostCallbacks::onClosedAd();
  // The repeated close must neither reward again nor count as a video closed early.
  platform::HostCallbacks::onClosedAd();
  frames(1);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(closed, 0);
  EXPECT_FALSE(ad->isShowingVideo());
}

TEST_F(AdTest, AVideoClosedEarlyGivesNoReward) {
  host.vungleReady = true;
  ad->showVideo(Ad::eVideoType::HINT);
  platform::HostCallbacks::onOpenAd();
  // False means the video was not watched to its end, so the closed function runs and the finished
  // one does not.
  platform::HostCallbacks::onClosedAd(false);
  frames(1);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(closed, 1);
}

// The installed functions must survive being used, since they are set only once, in SetUp. These
// calls go straight to Ad, so no frame is needed before the check.
TEST_F(AdTest, TwoVideosInARowRunTheSameInstalledFunctionTwice) {
  host.vungleReady = true;
  for (int i = 0; i < 2; ++i) {
    ad->showVideo(Ad::eVideoType::GACHA);
    ad->onVungleStarted();
    ad->onVungleFinished();
  }
  EXPECT_EQ(finished, 2);
}

// With no show before them, both the queued answers and the direct call must leave the counters
// alone, or a stray report would give a reward.
TEST_F(AdTest, AnswersForAVideoNeverShownAreIgnored) {
  platform::HostCallbacks::onOpenAd();
  platform::HostCallbacks::onClosedAd();
  frames(1);
  ad->onVungleFinished();
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(logged("no video"));
}

TEST_F(AdTest, ASecondShowWhileOneIsPlayingIsIgnored) {
  host.vungleReady = true;
  ad->showVideo(Ad::eVideoType::RESULT);
  ad->showVideo(Ad::eVideoType::RESULT);
  EXPECT_EQ(host.calls.size(), 1u);
}

// ---- videos that never come ----

TEST_F(AdTest, NoVideoToShowIsDeclinedOnTheNextFrame) {
  // Neither network was marked ready, so the host is not called and the video ends as closed.
  ad->showVideo(Ad::eVideoType::RESULT);
  EXPECT_EQ(closed, 0);  // never inside the caller's own handler
  frames(1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(AdTest, AVideoThatNeverOpensIsDeclinedAfterTheTimeout) {
  host.vungleReady = true;
  ad->showVideo(Ad::eVideoType::RESULT);
  // One second short of the timeout nothing has happened; two more seconds pass it by one.
  seconds(Ad::kOpenTimeout - 1);
  EXPECT_EQ(closed, 0);
  seconds(2);
  EXPECT_EQ(closed, 1);
  // its late answers change nothing
  platform::HostCallbacks::onOpenAd();
  platform::HostCallbacks::onClosedAd();
  // Late answers are queued too, so this frame delivers them. Without it the check would pass
  // before they had arrived.
  frames(1);
  EXPECT_EQ(finished, 0);
}

TEST_F(AdTest, BackInTheForegroundLateAnswersStillCountThenTheVideoIsDeclined) {
  host.vungleReady = true;
  ad->showVideo(Ad::eVideoType::RESULT);
  // The video covered the app; its answers were queued while it was away.
  platform::HostCallbacks::onOpenAd();
  platform::HostCallbacks::onClosedAd();
  // The return comes before the queued answers are delivered. Declining right here would lose a
  // reward the player earned, so Ad has to wait a while first.
  ad->onEnterForeground();
  frames(1);
  EXPECT_EQ(finished, 1);

  ad->showVideo(Ad::eVideoType::RESULT);
  platform::HostCallbacks::onOpenAd();
  frames(1);
  ad->onEnterForeground();  // and the close never comes
  // Half a second past the grace time, the missing close is treated as a decline. The count is 1
  // because the first video was finished, not closed.
  seconds(Ad::kForegroundGrace + 0.5f);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(ad->isShowingVideo());
}

// Two waits can decline a video: one for its opening, and one that starts on the return to the
// foreground. Opening ends the first, so ten minutes of play is fine. An open that arrives after
// the return must not cancel the second, and once a video is watched, a wait running out adds no
// close.
TEST_F(AdTest, OnlyAHostThatStopsAnsweringInTheForegroundIsDeclinedNeverALongVideo) {
  enum class Step { OPEN, FOREGROUND, WAIT, WATCHED, CLOSED_EARLY };
  struct Case {
    const char* what;
    std::vector<std::pair<Step, float>> steps;  // WAIT takes its seconds of running frames
    int finished, closed;
  };
  const float grace = Ad::kForegroundGrace + 0.5f;
  const Case cases[] = {
      {"never opens", {{Step::WAIT, Ad::kOpenTimeout + 1}}, 0, 1},
      {"opened, plays ten minutes, watched", {{Step::OPEN, 0}, {Step::WAIT, 600}, {Step::WATCHED, 0}}, 1, 0},
      {"opened, plays ten minutes, closed early", {{Step::OPEN, 0}, {Step::WAIT, 600}, {Step::CLOSED_EARLY, 0}}, 0, 1},
      {"opened, back in the foreground, silent", {{Step::OPEN, 0}, {Step::FOREGROUND, 0}, {Step::WAIT, grace}}, 0, 1},
      // Its open was queued while the app was away and comes after the return.
      {"back in the foreground, then the open, then silence",
       {{Step::FOREGROUND, 0}, {Step::OPEN, 0}, {Step::WAIT, grace}}, 0, 1},
      {"back in the foreground, then its answers",
       {{Step::FOREGROUND, 0}, {Step::OPEN, 0}, {Step::WATCHED, 0}, {Step::WAIT, grace}}, 1, 0},
  };
  host.vungleReady = true;
  for (const Case& c : cases) {
    // Only the counters are cleared between cases. Each case must settle its video, or the next
    // show would be ignored; the last check in the loop verifies that.
    finished = closed = 0;
    ad->showVideo(Ad::eVideoType::RESULT);
    for (const auto& [step, s] : c.steps) {
      switch (step) {
        case Step::OPEN: platform::HostCallbacks::onOpenAd(); break;
        case Step::FOREGROUND: ad->onEnterForeground(); break;
        case Step::WATCHED: platform::HostCallbacks::onClosedAd(true); break;
        case Step::CLOSED_EARLY: platform::HostCallbacks::onClosedAd(false); break;
        case Step::WAIT: break;
      }
      // A frame after each step delivers a queued answer before the next step, so the steps reach
      // Ad in the listed order.
      frames(1);
      if (step == Step::WAIT) seconds(s);
    }
    EXPECT_EQ(finished, c.finished) << c.what;
    EXPECT_EQ(closed, c.closed) << c.what;
    EXPECT_FALSE(ad->isShowingVideo()) << c.what;
  }
}

// ---- analytics ----

TEST_F(AdTest, ScreensAreLoggedByNameWithADebugLine) {
  const std::pair<Ad::eScreen, const char*> screens[] = {
      {Ad::eScreen::TITLE, "TITLE"},     {Ad::eScreen::STAGE_SELECT, "STAGE_SELECT"},
      {Ad::eScreen::PLAY, "PLAY"},       {Ad::eScreen::HINT, "HINT"},
      {Ad::eScreen::RESULT, "RESULT"},   {Ad::eScreen::SHOP, "SHOP"},
      {Ad::eScreen::OPTION, "OPTION"},   {Ad::eScreen::TUTORIAL, "TUTORIAL"},
      {Ad::eScreen::ALERT, "ALERT"},     {Ad::eScreen::MY_STAGES, "MY_STAGES"},
      {Ad::eScreen::EDITOR, "EDITOR"},
  };
  for (const auto& [screen, name] : screens) {
    ad->logScreen(screen);
    ASSERT_FALSE(host.hits.empty());
    EXPECT_EQ(host.hits.back().kind, "screen");
    EXPECT_EQ(host.hits.back().a, name);
    EXPECT_TRUE(logged(std::string("logScreen( ") + name + " )")) << name;
  }
  // One dispatch for each of the eleven screens above; a screen added to the table needs this
  // number raised too.
  EXPECT_EQ(host.dispatches, 11);
}

TEST_F(AdTest, ProgressAndVideoChoicesAreEvents) {
  // Both numbers count from 0 while the label counts from 1, so 0 and 4 become "1-5". The 3 is
  // passed on as the event's value.
  ad->logProgress(0, 4, 3);
  // The video's type becomes the event's second field, and the flag picks "Show" or "Cancel" as
  // the third.
  ad->logShowMovie(Ad::eVideoType::GACHA, true);
  ad->logShowMovie(Ad::eVideoType::HINT, false);
  ASSERT_EQ(host.hits.size(), 3u);
  EXPECT_EQ(host.hits[0].a, "Play");
  EXPECT_EQ(host.hits[0].b, "Stage clear");
  EXPECT_EQ(host.hits[0].c, "1-5");
  EXPECT_EQ(host.hits[0].value, 3);
  EXPECT_EQ(host.hits[1].a, "Video");
  EXPECT_EQ(host.hits[1].b, "GACHA");
  EXPECT_EQ(host.hits[1].c, "Show");
  EXPECT_EQ(host.hits[2].b, "HINT");
  EXPECT_EQ(host.hits[2].c, "Cancel");
  EXPECT_EQ(host.dispatches, 3);
}

TEST_F(AdTest, StartUpPreparesTheNetworksAnalyticsAndTheCloudHook) {
  setLanguage("ja");
  Ad::preProcess();
  // The whole list is compared, so the order of the calls matters as well as their text. The
  // dimension must likewise be sent before the session hit.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"initVungle(nekomichi-vungle-app)", "initMaio()",
                                                  "initAnalytics(UA-00000000-1)"}));
  ASSERT_EQ(host.hits.size(), 2u);
  EXPECT_EQ(host.hits[0].kind, "dimension");
  EXPECT_EQ(host.hits[0].a, "1");
  EXPECT_EQ(host.hits[0].b, "Android");
  EXPECT_EQ(host.hits[1].kind, "session");
  // saves now reach the host's cloud
  SaveData::load();
  SaveData::save();
  EXPECT_EQ(host.cloudSaves.size(), 1u);

  // Cleared so that the Japanese start's initMaio() is not counted; the English start must not
  // make that call.
  host.calls.clear();
  setLanguage("en");
  Ad::preProcess();
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "initMaio()"), 0);
}

}  // namespace
