/*
 * Drives Native against a recording host and a real save model in a scratch directory. The first
 * tests turn star totals and unlocked items into achievement ids and check that plain calls are
 * passed on. The cloud tests follow a save: SaveData saves, Native either hands the text to the
 * host or holds it back, and an answer posted through HostCallbacks ends the hold. Answers take
 * effect only when a frame is stepped, so each test posts, steps frames and then looks at
 * host.cloudSaves.
 */
#include "Native.h"

#include <gtest/gtest.h>

#include <functional>

#include "PlatformFixture.h"

namespace {

using platformtest::RecordingHost;

class NativeTest : public platformtest::PlatformFixture {
 protected:
  // The base SetUp resets Native and the save model, so the host and the save connection are put
  // in place after it.
  void SetUp() override {
    PlatformFixture::SetUp();
    platform::setHost(&host);
    Native::connectSaveData();
  }
  // The fixture's TearDown sets the host to null while this member is still alive, so the
  // registered pointer does not outlive it.
  RecordingHost host;
};

// ---- achievement rules ----

TEST_F(NativeTest, LevelAchievementsFollowTheStarTotal) {
  struct Case {
    int stars;
    std::vector<std::string> ids;
  };
  // One identifier is earned per full hundred stars: 99 gives none, 100 the first, 999 still nine
  // and 1000 the tenth. The rows sit on both sides of these limits.
  const std::vector<Case> cases = {
      {0, {}},
      {99, {}},
      {100, {"ACH_LEVEL_01"}},
      {250, {"ACH_LEVEL_01", "ACH_LEVEL_02"}},
      {999, {"ACH_LEVEL_01", "ACH_LEVEL_02", "ACH_LEVEL_03", "ACH_LEVEL_04", "ACH_LEVEL_05", "ACH_LEVEL_06",
             "ACH_LEVEL_07", "ACH_LEVEL_08", "ACH_LEVEL_09"}},
      {1000, {"ACH_LEVEL_01", "ACH_LEVEL_02", "ACH_LEVEL_03", "ACH_LEVEL_04", "ACH_LEVEL_05", "ACH_LEVEL_06",
              "ACH_LEVEL_07", "ACH_LEVEL_08", "ACH_LEVEL_09", "ACH_LEVEL_10"}},
  };
  for (const Case& c : cases) {
    SaveData::resetForTests();
    loadSaveWithStars(c.stars);
    // Guards the row itself: stars carried over from the row before would otherwise look like a
    // wrong achievement rule.
    ASSERT_EQ(SaveData::getStar(), c.stars);
    host.achievements.clear();
    Native::unlockAchievementsOfLevel();
    EXPECT_EQ(host.achievements, c.ids) << c.stars << " stars";
  }
}

TEST_F(NativeTest, ReachedAchievementsAreSentAgainOnEveryCall) {
  loadSaveWithStars(250);
  Native::unlockAchievementsOfLevel();
  Native::unlockAchievementsOfLevel();
  // Native keeps no memory of what it has sent, so the host has to accept the same identifier more
  // than once.
  EXPECT_EQ(host.achievements,
            (std::vector<std::string>{"ACH_LEVEL_01", "ACH_LEVEL_02", "ACH_LEVEL_01", "ACH_LEVEL_02"}));
}

TEST_F(NativeTest, CollectionAchievementsCountCatsBelowOneHundredAndThemesBelowFifty) {
  // The counts are set before loading and must cover the highest indices used below, 114 for
  // characters and 59 for texture sets.
  SaveData::setShopCounts(60, 120);
  SaveData::load();
  // Twenty characters in range make two cat steps of ten; counting the fifteen from index 100 on
  // would make 35 and a third identifier. Likewise nine texture sets are one short of a theme
  // step, while the ten from index 50 on would lift them to 19.
  for (int i = 0; i < 20; ++i) SaveData::unlockCharacter(i, false);
  for (int i = 100; i < 115; ++i) SaveData::unlockCharacter(i, false);  // beyond the counted range
  for (int i = 0; i < 9; ++i) SaveData::unlockTextureSet(i, false);
  for (int i = 50; i < 60; ++i) SaveData::unlockTextureSet(i, false);
  Native::unlockAchievementsOfCollection();
  EXPECT_EQ(host.achievements, (std::vector<std::string>{"ACH_CAT_01", "ACH_CAT_02"}));

  host.achievements.clear();
  // The tenth texture set completes the first theme step, and characters 0 to 99 complete all ten
  // cat steps. Cats are sent before themes, so the theme identifier comes last, at index 10.
  SaveData::unlockTextureSet(9, false);
  for (int i = 20; i < 100; ++i) SaveData::unlockCharacter(i, false);
  Native::unlockAchievementsOfCollection();
  ASSERT_EQ(host.achievements.size(), 11u);
  EXPECT_EQ(host.achievements[9], "ACH_CAT_10");
  EXPECT_EQ(host.achievements[10], "ACH_THEME_01");
}

TEST_F(NativeTest, ARuleWithoutAnIdentifierIsSkippedWithALogLine) {
  const char* const ids[] = {"A1", "", nullptr, "A4"};
  // A value of 55 in steps of 10 reaches five of the six rules, indices 0 to 4. Two of them are
  // sent and three are logged; the sixth needs 60, so it is neither sent nor logged.
  Native::unlockReached(55, 10, 6, ids, 4, "cat");
  EXPECT_EQ(host.achievements, (std::vector<std::string>{"A1", "A4"}));
  // rules 1 and 2 have empty identifiers, rule 4 lies past the table
  EXPECT_EQ(warnings.size(), 3u);
  host.achievements.clear();
  // A null table with length 0 is accepted even though all three rules are reached: the length is
  // what bounds the lookup.
  Native::unlockReached(1000, 10, 3, nullptr, 0, "theme");
  EXPECT_TRUE(host.achievements.empty());
}

// ---- calls reach the host ----

TEST_F(NativeTest, PostsAndVideoCallsGoToTheHost) {
  host.maioReady = true;
  Native::postTweet("いいね 🐱", "/tmp/ss.png");
  Native::initMaio();
  EXPECT_TRUE(Native::isAvailableMaio());
  Native::showMaio();
  // The availability query is missing from this list because the recording host does not log it as
  // a call; its answer comes from maioReady.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"postTweet(いいね 🐱,/tmp/ss.png)", "initMaio()", "showMaio()"}));
}

TEST_F(NativeTest, WithoutAHostNothingHappensAndNoVideoIsAvailable) {
  // The recording host still exists but is no longer registered, so its empty call list shows that
  // nothing was sent to it from here on.
  platform::setHost(nullptr);
  Native::postTweet("x", "y");
  Native::unlockAchievement("ACH_LEVEL_01");
  Native::loadGPG();
  EXPECT_FALSE(Native::isAvailableMaio());
  EXPECT_FALSE(Native::isCloudSaveHeld());
  EXPECT_TRUE(host.calls.empty());
}

// ---- sign-in and the cloud snapshot ----

class CloudTest : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    loadSaveWithStars(30);
    // Common starting point of the cloud tests: 30 stars and 500 points. The cloud save this
    // causes is cleared from the record so that each test counts from zero.
    SaveData::addPoint(500);  // saves once
    host.cloudSaves.clear();
  }
  // A snapshot with `stars` stars on stage records of level 0.
  static std::string snapshotWithStars(int stars, int point) {
    // Kept aside because the loop counts stars down to zero, while the text needs the full total.
    const int total = stars;
    std::string stages;
    for (int s = 0; stars > 0; ++s) {
      // Three stars per stage and the remainder on the last one: 10 stars become ranks 3, 3, 3 and
      // 1.
      const int rank = stars >= 3 ? 3 : stars;
      if (!stages.empty()) stages += ",";
      stages += "{\"clear\":true,\"starRank\":" + std::to_string(rank) +
                ",\"highScore\":10,\"playNum\":1,\"hint\":false}";
      stars -= rank;
    }
    return "{\"point\":" + std::to_string(point) + ",\"star\":" + std::to_string(total) +
           ",\"leveldata\":[{\"stagedata\":[" + stages + "]}]}";
  }
};

TEST_F(CloudTest, SignInAsksForTheSnapshotAndHoldsSavesBackUntilItIsMerged) {
  platform::HostCallbacks::onSignin();
  frames(1);
  EXPECT_TRUE(SaveData::isSignin());
  EXPECT_EQ(host.loadRequests, 1);
  EXPECT_TRUE(Native::isCloudSaveHeld());

  // The hold affects only the upload. The points go from 500 to 510 in memory and on disk, and the
  // 510 is what goes up once the answer is in.
  SaveData::addPoint(10);  // a save while the snapshot is on its way
  EXPECT_TRUE(host.cloudSaves.empty());
  const std::string fileBefore = readFile(dir / "save.dat");
  EXPECT_FALSE(fileBefore.empty());  // the local file is written as always

  platform::HostCallbacks::onLoaded(std::nullopt);  // no snapshot in the cloud
  frames(1);
  EXPECT_FALSE(Native::isCloudSaveHeld());
  ASSERT_EQ(host.cloudSaves.size(), 1u);  // the held save goes up now
  EXPECT_NE(host.cloudSaves[0].find("\"point\":510"), std::string::npos);
}

TEST_F(CloudTest, ASnapshotWithMoreStarsWinsAndTheMergedTextGoesBackUp) {
  platform::HostCallbacks::onSignin();
  frames(1);
  // Creates a held save with 501 points. The snapshot has 60 stars against 30 and replaces it, so
  // a single upload with 9000 points follows instead of one for each state.
  SaveData::addPoint(1);
  platform::HostCallbacks::onLoaded(snapshotWithStars(60, 9000));
  frames(1);
  EXPECT_EQ(SaveData::getStar(), 60);
  EXPECT_EQ(SaveData::getPoint(), 9000);
  ASSERT_EQ(host.cloudSaves.size(), 1u);
  EXPECT_NE(host.cloudSaves[0].find("\"point\":9000"), std::string::npos);
  // and the file has it too
  ExSaveData::destroyInstanceForTests();
  // With both in-memory models dropped, the load can take the 9000 points only from the file.
  SaveData::resetForTests();
  SaveData::load();
  EXPECT_EQ(SaveData::getPoint(), 9000);
}

TEST_F(CloudTest, ASnapshotWithFewerOrEqualStarsKeepsTheLocalSave) {
  // 10 is the smaller total and 30 the tie. The snapshot carries 1 point, so a wrong winner would
  // show in the points even when the stars are equal.
  for (int stars : {10, 30}) {
    platform::HostCallbacks::onSignin();
    frames(1);
    platform::HostCallbacks::onLoaded(snapshotWithStars(stars, 1));
    frames(1);
    EXPECT_EQ(SaveData::getStar(), 30);
    EXPECT_EQ(SaveData::getPoint(), 500);
  }
}

TEST_F(CloudTest, AMalformedSnapshotIsIgnoredWithALogLineAndDamagesNothing) {
  const std::string fileBefore = readFile(dir / "save.dat");
  // Four ways to be unusable: broken syntax, valid JSON that is not an object, an object with
  // fields of the wrong type, and bytes that are not UTF-8.
  for (const char* bad : {"{not json", "[1,2,3]", "{\"point\":\"lots\",\"leveldata\":7}", "\xff\xfe"}) {
    // Cleared in each round so that every bad text has to produce its own log line.
    warnings.clear();
    platform::HostCallbacks::onSignin();
    frames(1);
    platform::HostCallbacks::onLoaded(std::string(bad));
    frames(1);
    EXPECT_FALSE(warnings.empty()) << bad;
    EXPECT_EQ(SaveData::getStar(), 30);
    EXPECT_EQ(SaveData::getPoint(), 500);
    // Comparing the whole file also catches a rejected snapshot that was partly applied and then
    // saved.
    EXPECT_EQ(readFile(dir / "save.dat"), fileBefore);
    // An unusable answer still counts as an answer; otherwise uploads would stay blocked until the
    // wait ran out.
    EXPECT_FALSE(Native::isCloudSaveHeld());
  }
}

TEST_F(CloudTest, TwoSignInsHoldUntilBothSnapshotsArrived) {
  platform::HostCallbacks::onSignin();
  platform::HostCallbacks::onSignin();
  frames(1);
  // Answers are counted against requests: two sign-ins leave two open, and the first answer closes
  // just one of them.
  platform::HostCallbacks::onLoaded(std::nullopt);
  frames(1);
  EXPECT_TRUE(Native::isCloudSaveHeld());
  platform::HostCallbacks::onLoaded(std::nullopt);
  frames(1);
  EXPECT_FALSE(Native::isCloudSaveHeld());
}

TEST_F(CloudTest, SignOutEndsTheHoldAndLaterSavesStillReachTheHost) {
  platform::HostCallbacks::onSignin();
  frames(1);
  platform::HostCallbacks::onSignout();
  frames(1);
  EXPECT_FALSE(SaveData::isSignin());
  EXPECT_FALSE(Native::isCloudSaveHeld());
  SaveData::addPoint(5);
  // The one upload is the save made after signing out. Nothing was saved during the hold, so
  // ending it sends nothing by itself.
  EXPECT_EQ(host.cloudSaves.size(), 1u);
}

TEST_F(CloudTest, AHostThatCannotFetchTheSnapshotHoldsNothingBack) {
  // The host now reports that it cannot load, so the sign-in leaves no request open to wait for.
  host.answersLoad = false;
  platform::HostCallbacks::onSignin();
  frames(1);
  EXPECT_FALSE(Native::isCloudSaveHeld());
  SaveData::addPoint(5);
  EXPECT_EQ(host.cloudSaves.size(), 1u);
}

// ---- the start of the process: nothing goes up before the host has answered ----

// At start-up the game saves before the host has said anything (the free
// items are granted while the screens are built); that save must not replace
// a cloud copy nobody has read yet.
TEST_F(CloudTest, FromProcessStartSavesWaitForTheFirstAnswerOfEveryKind) {
  struct Case {
    const char* answer;
    // Plays the host's part. The callbacks are only queued here and take effect in the frames
    // stepped afterwards.
    std::function<void(RecordingHost&)> answer_;
    int stars;   // after the answer
    int pushes;  // cloud saves after the answer
  };
  const std::vector<Case> cases = {
      {"no snapshot",
       [](RecordingHost&) {
         // Both are queued before a frame runs; queue order makes the sign-in take effect before
         // its answer.
         platform::HostCallbacks::onSignin();
         platform::HostCallbacks::onLoaded(std::nullopt);
       },
       30, 1},
      {"signed out", [](RecordingHost&) { platform::HostCallbacks::onSignout(); }, 30, 1},
      {"a host that cannot fetch",
       [](RecordingHost& h) {
         h.answersLoad = false;
         platform::HostCallbacks::onSignin();
       },
       30, 1},
      // last: it changes the save the other cases start from
      {"a snapshot with more stars",
       [](RecordingHost&) {
         platform::HostCallbacks::onSignin();
         platform::HostCallbacks::onLoaded(snapshotWithStars(96, 900));
       },
       96, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Passing true puts Native into its start-of-process state, in which saves are held although
    // no sign-in has happened yet.
    Native::resetForTests(true);
    host.cloudSaves.clear();
    // Set again in each round because the case of the host that cannot fetch turns it off.
    host.answersLoad = true;
    SaveData::addPoint(1);  // the start-up save
    frames(3);
    EXPECT_TRUE(host.cloudSaves.empty());
    EXPECT_TRUE(Native::isCloudSaveHeld());
    c.answer_(host);
    frames(3);
    EXPECT_FALSE(Native::isCloudSaveHeld());
    EXPECT_EQ(SaveData::getStar(), c.stars);
    // Each kind of answer releases exactly one upload: the held start-up save, or the merged text
    // when the snapshot wins.
    ASSERT_EQ(static_cast<int>(host.cloudSaves.size()), c.pushes);
    // 96 stars occur only in the snapshot case, where the upload must carry the 900 points of the
    // snapshot and not the local ones.
    if (c.stars == 96) {
      EXPECT_NE(host.cloudSaves.back().find("\"point\":900"), std::string::npos);
    }
  }
}

TEST_F(CloudTest, AHostThatNeverAnswersHoldsSavesBackOnlyForABoundedWait) {
  Native::resetForTests(true);
  SaveData::addPoint(1);
  // Time is made of stepped frames, so the wait costs no real time. The test looks one second
  // before the limit and one second after it, which leaves room for rounding in the summed frame
  // times.
  seconds(static_cast<float>(Native::kAnswerWaitSeconds) - 1.0f);
  EXPECT_TRUE(host.cloudSaves.empty());
  seconds(2.0f);
  EXPECT_FALSE(Native::isCloudSaveHeld());
  ASSERT_EQ(host.cloudSaves.size(), 1u);  // the held save, once
  EXPECT_NE(host.cloudSaves[0].find("\"point\":501"), std::string::npos);
  SaveData::addPoint(1);
  EXPECT_EQ(host.cloudSaves.size(), 2u);  // and later ones as usual

  // A snapshot that comes after all is still merged and sent back up.
  platform::HostCallbacks::onLoaded(snapshotWithStars(60, 7000));
  frames(1);
  // Running out of time ends the hold but does not close the door on the snapshot: 60 stars still
  // beat 30, and the merge causes the third upload.
  EXPECT_EQ(SaveData::getStar(), 60);
  ASSERT_EQ(host.cloudSaves.size(), 3u);
  EXPECT_NE(host.cloudSaves[2].find("\"point\":7000"), std::string::npos);
}

TEST_F(CloudTest, ASignInWhoseSnapshotNeverComesHoldsOnlyForABoundedWait) {
  platform::HostCallbacks::onSignin();
  frames(1);
  SaveData::addPoint(1);
  EXPECT_TRUE(host.cloudSaves.empty());
  // The sign-in alone is no answer about the snapshot, so the hold lasts until the wait has passed
  // and then lets the one held save go.
  seconds(static_cast<float>(Native::kAnswerWaitSeconds) + 1.0f);
  EXPECT_EQ(host.cloudSaves.size(), 1u);
}

}  // namespace
