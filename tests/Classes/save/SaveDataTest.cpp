/*
 * Exercises the save record: progress, settings, purchases, the repairs made on load and the merge
 * with a cloud snapshot. One shared record sits in memory above ExSaveData, and the fixture loads
 * it before a test starts, since saving is refused until then. Some setters write the whole record
 * to disk at once and others only change memory, so what a test finds in the file depends on which
 * kind ran last. relaunch() reloads what reached the disk, while restart() leaves the record at
 * its defaults until it is loaded. Stage and shop sizes may arrive after the load, and the limits
 * tighten when they do.
 */
#include "SaveData.h"

#include <climits>

#include "SaveTestSupport.h"

using savetest::scramble;

namespace {

using SaveDataTest = savetest::LoadedSaveFixture;

// ---- fresh install and growth ----

TEST_F(SaveDataTest, FreshInstallHasTheDefaults) {
  EXPECT_EQ(SaveData::getPoint(), 0);
  EXPECT_EQ(SaveData::getStar(), 0);
  EXPECT_EQ(SaveData::getVolumeBGM(), 50);
  EXPECT_EQ(SaveData::getVolumeSE(), 50);
  EXPECT_TRUE(SaveData::isNotification());
  EXPECT_FALSE(SaveData::isSpeedUp());
  EXPECT_FALSE(SaveData::isReview());
  EXPECT_TRUE(SaveData::isLockTextureSet(0));
  EXPECT_TRUE(SaveData::isLockCharacter(0));
  EXPECT_TRUE(SaveData::isFirstPlay());
  EXPECT_TRUE(warnings.empty());
}

TEST_F(SaveDataTest, GetStageDataGrowsTheListsSoTheRecordExists) {
  // Asking for level 2, stage 5 makes three levels but fills only the one asked for, with stages 0
  // to 5.
  const SaveData::StageSaveData d = SaveData::getStageData(2, 5);
  EXPECT_FALSE(d.clear);
  EXPECT_EQ(d.starRank, 0);
  const auto& levels = SaveData::getRecord().leveldata;
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_TRUE(levels[0].empty());
  EXPECT_EQ(levels[2].size(), 6u);
}

TEST_F(SaveDataTest, UnlockGrowsTheBitListAndWritesNothingUntilSave) {
  // The second argument says whether to save at once. The list grows to 8 entries with the seven
  // before the new one locked, and an index past its end reads as locked too.
  SaveData::unlockCharacter(7, false);
  const auto& bits = SaveData::getRecord().character_unlock;
  ASSERT_EQ(bits.size(), 8u);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(SaveData::isLockCharacter(i)) << i;
  EXPECT_FALSE(SaveData::isLockCharacter(7));
  EXPECT_TRUE(SaveData::isLockCharacter(8));
  EXPECT_FALSE(savetest::fs::exists(savePath()));
  SaveData::lockCharacter(7, true);
  EXPECT_TRUE(SaveData::isLockCharacter(7));
  EXPECT_TRUE(savetest::fs::exists(savePath()));
}

// ---- clear accounting ----

TEST_F(SaveDataTest, ClearAccountingKeepsTheBestRankAndCountsOnlyImprovements) {
  // The score is added to the points on each clear, 20 + 30 + 10 = 60, but the star total moves
  // only by the gain over the stage's best rank. The second clear adds 1 star, not 3, and the
  // third adds none, though it still counts as a play.
  struct Step {
    int rank, score;
    int point, star, bestRank, highScore, playNum;
  } steps[] = {
      {2, 20, 20, 2, 2, 20, 1},
      {3, 30, 50, 3, 3, 30, 2},
      {1, 10, 60, 3, 3, 30, 3},
  };
  for (const auto& s : steps) {
    SaveData::gameclear(0, 0, s.rank, s.score);
    SCOPED_TRACE(s.rank);
    EXPECT_EQ(SaveData::getPoint(), s.point);
    EXPECT_EQ(SaveData::getStar(), s.star);
    const auto d = SaveData::getStageData(0, 0);
    EXPECT_TRUE(d.clear);
    EXPECT_EQ(d.starRank, s.bestRank);
    EXPECT_EQ(d.highScore, s.highScore);
    EXPECT_EQ(d.playNum, s.playNum);
  }
  // A loss counts as a play and leaves the clear and its rank alone.
  SaveData::gameover(0, 0);
  EXPECT_EQ(SaveData::getPlayNum(0, 0), 4);
  EXPECT_TRUE(SaveData::isClear(0, 0));
  EXPECT_EQ(SaveData::getStarRank(0, 0), 3);
  EXPECT_FALSE(SaveData::isFirstPlay());

  relaunch();  // every step above was saved
  EXPECT_EQ(SaveData::getPoint(), 60);
  EXPECT_EQ(SaveData::getStar(), 3);
  EXPECT_EQ(SaveData::getPlayNum(0, 0), 4);
  EXPECT_EQ(SaveData::getStageData(0, 0).highScore, 30);
}

TEST_F(SaveDataTest, ClearOfANegativeStageOnlyAddsThePoints) {
  // The points count although the index is refused, but this path writes nothing, so they exist
  // only in memory until another save.
  SaveData::gameclear(-1, 0, 3, 30);
  EXPECT_EQ(SaveData::getPoint(), 30);
  EXPECT_EQ(SaveData::getStar(), 0);
  EXPECT_TRUE(SaveData::getRecord().leveldata.empty());
  EXPECT_FALSE(savetest::fs::exists(savePath()));
}

TEST_F(SaveDataTest, StarTotalIsTheSumOfTheBestRanksAcrossTestClearsAndDeletes) {
  SaveData::gameclear(0, 0, 3, 30);
  SaveData::gameclear(1, 2, 2, 20);
  SaveData::gameclearTest(0, 1, 1, 10);
  EXPECT_EQ(SaveData::getStar(), 6);
  EXPECT_EQ(SaveData::getPoint(), 50);  // a test clear counts no points
  EXPECT_EQ(SaveData::getPlayNum(0, 1), 1);
  SaveData::showHint(1, 2);
  // Deleting the stage takes its 2 stars out of the total, 6 to 4, and resets its play count.
  SaveData::deleteStageData(1, 2);
  EXPECT_EQ(SaveData::getStar(), 4);
  const auto d = SaveData::getStageData(1, 2);
  EXPECT_FALSE(d.clear);
  EXPECT_EQ(d.playNum, 0);
  EXPECT_TRUE(d.hint);  // a bought hint stays bought
}

TEST_F(SaveDataTest, OutOfRangeClearArgumentsAreClamped) {
  // Rank 9 becomes 3 and score -50 becomes 0, so a clear cannot lower the points.
  SaveData::gameclear(0, 0, 9, -50);
  EXPECT_EQ(SaveData::getStarRank(0, 0), 3);
  EXPECT_EQ(SaveData::getPoint(), 0);
  EXPECT_EQ(SaveData::getStar(), 3);
}

TEST_F(SaveDataTest, NegativeIndicesAreRefusedEverywhere) {
  // Several of these calls ask for a save by passing true. A refused index must stop the write as
  // well as the change, which is why no file may exist at the end.
  SaveData::gameover(-1, 0);
  SaveData::gameover(0, -1);
  SaveData::showHint(-2, 3);
  SaveData::gameclearTest(-1, -1, 3, 30);
  SaveData::deleteStageData(0, -4);
  SaveData::unlockTextureSet(-1, true);
  SaveData::unlockCharacter(-3, true);
  SaveData::lockCharacter(-3, true);
  SaveData::setTextureSet(-1);
  SaveData::setCharacter(-1);
  SaveData::setLastPlayLevel(-1);
  SaveData::setNewestLevel(-2);
  EXPECT_FALSE(SaveData::buyHint(-1, 0, 0));
  EXPECT_FALSE(SaveData::buyCharacter(-1, 0));
  EXPECT_EQ(SaveData::getStageData(-1, 0).playNum, 0);
  EXPECT_FALSE(SaveData::isClear(0, -1));
  EXPECT_TRUE(SaveData::isLockCharacter(-3));

  const auto& r = SaveData::getRecord();
  EXPECT_TRUE(r.leveldata.empty());
  EXPECT_TRUE(r.textureset_unlock.empty());
  EXPECT_TRUE(r.character_unlock.empty());
  EXPECT_EQ(r.lastPlayLevel, 0);
  EXPECT_EQ(r.newestLevel, 0);
  EXPECT_FALSE(savetest::fs::exists(savePath()));
}

TEST_F(SaveDataTest, HugeIndicesDoNotGrowTheLists) {
  // Growing a list to such an index would take a huge allocation, so the refusal has to come
  // before any resize, even while the content sizes are unknown.
  SaveData::unlockTextureSet(2000000000, true);
  SaveData::unlockCharacter(INT_MAX, false);
  SaveData::gameover(2000000000, 0);
  SaveData::gameclear(0, 2000000000, 3, 30);
  EXPECT_FALSE(SaveData::isClear(5000000, 5000000));
  SaveData::setTextureSet(2000000000);
  const auto& r = SaveData::getRecord();
  EXPECT_TRUE(r.textureset_unlock.empty());
  EXPECT_TRUE(r.character_unlock.empty());
  EXPECT_TRUE(r.leveldata.empty());
  EXPECT_EQ(r.textureset, 0);
  EXPECT_EQ(SaveData::getPoint(), 30);

  // Once the content is known, growth stops exactly at its sizes.
  SaveData::setStageCounts({16, 4});
  SaveData::setShopCounts(8, 20);
  SaveData::unlockTextureSet(8, false);
  SaveData::unlockTextureSet(7, false);
  SaveData::gameover(1, 4);
  SaveData::gameover(2, 0);
  SaveData::gameover(1, 3);
  EXPECT_EQ(r.textureset_unlock.size(), 8u);
  ASSERT_EQ(r.leveldata.size(), 2u);
  EXPECT_EQ(r.leveldata[1].size(), 4u);
}

TEST_F(SaveDataTest, PointsSaturateInsteadOfWrapping) {
  SaveData::addPoint(INT_MAX);
  // INT_MAX + 100 would overflow a signed int, which is undefined behaviour; the sum stops at
  // INT_MAX instead.
  SaveData::addPoint(100);
  EXPECT_EQ(SaveData::getPoint(), INT_MAX);
  SaveData::gameclear(0, 0, 3, 30);
  EXPECT_EQ(SaveData::getPoint(), INT_MAX);
}

// ---- plain settings ----

TEST_F(SaveDataTest, PlainSettersChangeTheRecordAndOnlyTheSavingOnesWrite) {
  SaveData::setVolumeBGM(150);
  SaveData::setVolumeSE(-5);
  SaveData::setSpeed(true);
  SaveData::setNotificaton(false);
  SaveData::setReview(true);
  SaveData::setSignin(true);
  SaveData::setSigninDialog(true);
  SaveData::setLastPlayLevel(3);
  SaveData::setNewestLevel(4);
  EXPECT_EQ(SaveData::addClearCount(1), 1);
  EXPECT_EQ(SaveData::addClearCount(2), 3);
  EXPECT_EQ(SaveData::getVolumeBGM(), 100);
  EXPECT_EQ(SaveData::getVolumeSE(), 0);
  EXPECT_FALSE(savetest::fs::exists(savePath()));

  // The set has to be owned before it is selected and saved, because a selection beyond the owned
  // list falls back to 0 on load.
  SaveData::unlockTextureSet(2, false);
  SaveData::setTextureSet(2);  // saves everything
  relaunch();
  EXPECT_EQ(SaveData::getVolumeBGM(), 100);
  EXPECT_EQ(SaveData::getVolumeSE(), 0);
  EXPECT_TRUE(SaveData::isSpeedUp());
  EXPECT_FALSE(SaveData::isNotification());
  EXPECT_TRUE(SaveData::isReview());
  EXPECT_TRUE(SaveData::isSignin());
  EXPECT_TRUE(SaveData::isSigninDialog());
  EXPECT_EQ(SaveData::getLastPlayLevel(), 3);
  EXPECT_EQ(SaveData::getNewestLevel(), 4);
  EXPECT_EQ(SaveData::getRecord().clearCount, 3);
  EXPECT_EQ(SaveData::getTextureSet(), 2);
}

// ---- file layout ----

TEST_F(SaveDataTest, SaveFileHoldsTheKnownLayoutAndKeepsUnknownKeys) {
  // Unknown members sit in four places: the top, a level, a stage and an unlock entry. Writing
  // must lay the known fields over what was read instead of building the JSON anew, or those
  // members would be lost.
  launchWith(R"({"future":{"x":1},"leveldata":[{"stagedata":[{"clear":false,"note":"keep me"}],"extra":7}],
                "character_unlock":[{"unlock":false,"color":3}]})");
  SaveData::gameclear(0, 0, 2, 20);
  SaveData::unlockCharacter(0, true);
  const picojson::object o = savedObject();
  for (const char* key : {"bgm", "se", "speed", "point", "star", "textureset", "character", "textureset_unlock",
                          "character_unlock", "leveldata", "lastPlayLevel", "newestLevel", "clearCount",
                          "notification", "review", "signin", "signinDialog", "future"})
    EXPECT_TRUE(o.count(key)) << key;
  EXPECT_EQ(o.at("future").serialize(), "{\"x\":1}");
  const auto& level0 = o.at("leveldata").get<picojson::array>()[0].get<picojson::object>();
  EXPECT_EQ(level0.at("extra").get<double>(), 7);
  EXPECT_EQ(level0.at("stagedata").get<picojson::array>()[0].serialize(),
            "{\"clear\":true,\"highScore\":20,\"hint\":false,\"note\":\"keep me\",\"playNum\":1,\"starRank\":2}");
  EXPECT_EQ(o.at("character_unlock").serialize(), "[{\"color\":3,\"unlock\":true}]");
  EXPECT_EQ(o.at("star").get<double>(), 2);
}

TEST_F(SaveDataTest, SaveBeforeLoadIsRefusedSoAGoodSaveSurvives) {
  SaveData::gameclear(0, 0, 3, 30);
  const std::string good = readRaw(savePath());
  restart();  // the record is back to defaults and was never loaded
  SaveData::addPoint(5);
  // A save here would write the default record over a stage with three stars. The unchanged file
  // shows that it was held back.
  SaveData::setCharacter(0);
  EXPECT_EQ(readRaw(savePath()), good);
  EXPECT_FALSE(warnings.empty());
}

// ---- repairs on load ----

TEST_F(SaveDataTest, ValuesFromTheFileAreRepairedOnLoad) {
  // Numbers are limited on load rather than rejected: 1e300 points become INT_MAX and a volume of
  // -1e12 becomes 0. The stored star total carries no weight, so 999 gives way to 2 + 3 = 5 from
  // the stage records.
  struct Case {
    const char* what;
    const char* json;
    std::function<void()> check;
  } cases[] = {
      {"selection beyond the owned list", R"({"textureset":5,"character":2,"character_unlock":[{"unlock":true}]})",
       [] {
         EXPECT_EQ(SaveData::getTextureSet(), 0);
         EXPECT_EQ(SaveData::getCharacter(), 0);
       }},
      {"owned selection stays", R"({"character":1,"character_unlock":[{"unlock":false},{"unlock":true}]})",
       [] { EXPECT_EQ(SaveData::getCharacter(), 1); }},
      {"huge selection", R"({"textureset":2e9,"character":-4})",
       [] {
         EXPECT_EQ(SaveData::getTextureSet(), 0);
         EXPECT_EQ(SaveData::getCharacter(), 0);
         EXPECT_TRUE(SaveData::getRecord().textureset_unlock.empty());
       }},
      {"star ranks out of range",
       R"({"leveldata":[{"stagedata":[{"clear":true,"starRank":7},{"starRank":-2,"playNum":-3,"highScore":-1}]}]})",
       [] {
         EXPECT_EQ(SaveData::getStarRank(0, 0), 3);
         EXPECT_EQ(SaveData::getStarRank(0, 1), 0);
         EXPECT_EQ(SaveData::getPlayNum(0, 1), 0);
         EXPECT_EQ(SaveData::getStageData(0, 1).highScore, 0);
       }},
      {"star total recomputed", R"({"star":999,"leveldata":[{"stagedata":[{"clear":true,"starRank":2}]},
                                   {"stagedata":[{},{"clear":true,"starRank":3}]}]})",
       [] { EXPECT_EQ(SaveData::getStar(), 5); }},
      {"negative and huge counts", R"({"point":-40,"clearCount":-2,"bgm":500,"se":-1e12,"newestLevel":-3})",
       [] {
         EXPECT_EQ(SaveData::getPoint(), 0);
         EXPECT_EQ(SaveData::getRecord().clearCount, 0);
         EXPECT_EQ(SaveData::getVolumeBGM(), 100);
         EXPECT_EQ(SaveData::getVolumeSE(), 0);
         EXPECT_EQ(SaveData::getNewestLevel(), 0);
       }},
      {"huge points", R"({"point":1e300})", [] { EXPECT_EQ(SaveData::getPoint(), INT_MAX); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    launchWith(c.json);
    c.check();
    // One line says what was repaired; a save needing no repair says nothing.
    EXPECT_EQ(warnings.size(), std::string(c.what) == "owned selection stays" ? 0u : 1u);
  }
}

TEST_F(SaveDataTest, WrongMemberKindsFallBackToDefaultsAndKeepTheRestOfTheProgress) {
  // Damage costs only the member it sits in. In the first stage "yes" and "3" fall back while
  // playNum 2 is kept. The unusable levels 1 and 2 still hold their places, so the last one stays
  // level 3. The stars are 3 + 2 = 5, and one warning covers it all.
  launchWith(R"({"point":"lots","speed":1,"star":"x","textureset_unlock":{"0":true},
                "leveldata":[{"stagedata":[{"clear":"yes","starRank":"3","playNum":2},
                                           {"clear":true,"starRank":3,"highScore":30,"playNum":1}]},
                             5,{"stagedata":7},{"stagedata":[{"clear":true,"starRank":2}]}],
                "bgm":80})");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(SaveData::getPoint(), 0);
  EXPECT_FALSE(SaveData::isSpeedUp());
  EXPECT_EQ(SaveData::getVolumeBGM(), 80);
  EXPECT_FALSE(SaveData::isClear(0, 0));
  EXPECT_EQ(SaveData::getPlayNum(0, 0), 2);
  EXPECT_TRUE(SaveData::isClear(0, 1));
  EXPECT_TRUE(SaveData::isClear(3, 0));
  EXPECT_EQ(SaveData::getStar(), 5);
  // The next save writes well-formed values again.
  SaveData::save();
  warnings.clear();
  relaunch();
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(SaveData::getStar(), 5);
}

TEST_F(SaveDataTest, ContentSizesRepairLevelsAndSelections) {
  launchWith(R"({"lastPlayLevel":12,"newestLevel":40,"textureset":9,
                "textureset_unlock":[{"unlock":true},{"unlock":true},{"unlock":true},{"unlock":true},
                {"unlock":true},{"unlock":true},{"unlock":true},{"unlock":true},{"unlock":true},{"unlock":true}]})");
  EXPECT_EQ(SaveData::getTextureSet(), 9);  // the shop list is not known yet
  // Three levels make 2 the last index, so both 12 and 40 drop to 2. Selection 9 fits the ten
  // owned sets but lies outside a shop of 8, so it goes back to 0. The limit also holds for later
  // setters, as the 7 below shows.
  SaveData::setStageCounts({16, 16, 16});
  SaveData::setShopCounts(8, 10);
  EXPECT_EQ(SaveData::getLastPlayLevel(), 2);
  EXPECT_EQ(SaveData::getNewestLevel(), 2);
  EXPECT_EQ(SaveData::getTextureSet(), 0);
  SaveData::setLastPlayLevel(7);
  EXPECT_EQ(SaveData::getLastPlayLevel(), 2);
  // Ownership beyond the list is kept, not thrown away.
  EXPECT_FALSE(SaveData::isLockTextureSet(9));
}

TEST_F(SaveDataTest, EmptyContentNeverGivesANegativeLevel) {
  launchWith(R"({"lastPlayLevel":3,"newestLevel":1})");
  // The last index of an empty list would be 0 - 1, so the level has to stop at 0 instead.
  SaveData::setStageCounts({});
  EXPECT_EQ(SaveData::getLastPlayLevel(), 0);
  EXPECT_EQ(SaveData::getNewestLevel(), 0);
  EXPECT_TRUE(SaveData::isFirstPlay());
}

// ---- records beyond the stage list ----

namespace {
// `levels` levels of `stages` three-star stage records each, as JSON.
std::string threeStarLevels(int levels, int stages) {
  // Returns the levels joined by commas without outer brackets, so a caller can put other levels
  // in front of them in the same array.
  std::string out;
  for (int l = 0; l < levels; ++l) {
    out += l ? ",{\"stagedata\":[" : "{\"stagedata\":[";
    for (int s = 0; s < stages; ++s)
      out += std::string(s ? "," : "") + R"({"clear":true,"starRank":3,"highScore":30,"playNum":1})";
    out += "]}";
  }
  return out;
}
}  // namespace

// Stars unlock levels: only the stages the game has can hold them, whether
// the list is known before or after the file is read, and records beyond it
// are not written back.
TEST_F(SaveDataTest, RecordsBeyondTheStageListCountNoStarsAndAreNotWrittenBack) {
  const std::string file = "{\"star\":9999,\"leveldata\":[" + threeStarLevels(5, 4) + "]}";
  // Both orders must end alike: the surplus has to go during load() if the list is known, and
  // otherwise when setStageCounts() is called. The file's 5 levels of 4 stages would be worth 60
  // stars.
  for (bool listFirst : {false, true}) {
    SCOPED_TRACE(listFirst ? "list known before the file is read" : "list known after");
    restart();
    writeSave(file);
    if (listFirst) SaveData::setStageCounts({2, 3});
    SaveData::load();
    if (!listFirst) SaveData::setStageCounts({2, 3});
    EXPECT_EQ(SaveData::getStar(), 15);  // 2 + 3 stages of three stars
    EXPECT_FALSE(SaveData::isClear(0, 2));
    EXPECT_FALSE(SaveData::isClear(3, 0));
    // addPoint() also saves, so savedObject() sees what the shortened record writes.
    SaveData::addPoint(1);
    const picojson::object saved = savedObject();
    const picojson::array& levels = saved.at("leveldata").get<picojson::array>();
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].get("stagedata").get<picojson::array>().size(), 2u);
    EXPECT_EQ(levels[1].get("stagedata").get<picojson::array>().size(), 3u);
  }
}

// ---- purchases ----

TEST_F(SaveDataTest, BuyingAHintChargesAndMarksItInOneSave) {
  SaveData::addPoint(700);
  EXPECT_TRUE(SaveData::buyHint(1, 3, 500));
  EXPECT_EQ(SaveData::getPoint(), 200);
  // An owned hint answers true without a charge. This differs from the shop items, where buying an
  // owned one answers false.
  EXPECT_TRUE(SaveData::buyHint(1, 3, 500));  // already bought: free
  EXPECT_EQ(SaveData::getPoint(), 200);
  EXPECT_FALSE(SaveData::buyHint(1, 4, 500));  // cannot pay
  EXPECT_FALSE(SaveData::isHint(1, 4));
  relaunch();
  EXPECT_TRUE(SaveData::isHint(1, 3));
  EXPECT_EQ(SaveData::getPoint(), 200);
}

TEST_F(SaveDataTest, AHintGrantedWithoutPointsIsSavedToo) {
  SaveData::showHint(0, 2);
  relaunch();
  EXPECT_TRUE(SaveData::isHint(0, 2));
}

TEST_F(SaveDataTest, BuyingAnItemChargesOnlyForSomethingNotYetOwned) {
  // 650 - 300 - 300 leaves 50, which cannot pay for set 2. The repeated purchase of character 4
  // must not charge, or the balance would already be too low for set 1.
  SaveData::addPoint(650);
  EXPECT_TRUE(SaveData::buyCharacter(4, 300));
  EXPECT_FALSE(SaveData::buyCharacter(4, 300));
  EXPECT_TRUE(SaveData::buyTextureSet(1, 300));
  EXPECT_FALSE(SaveData::buyTextureSet(2, 300));
  EXPECT_EQ(SaveData::getPoint(), 50);
  relaunch();
  EXPECT_FALSE(SaveData::isLockCharacter(4));
  EXPECT_FALSE(SaveData::isLockTextureSet(1));
  EXPECT_TRUE(SaveData::isLockTextureSet(2));
  EXPECT_EQ(SaveData::getPoint(), 50);
}

// ---- cloud snapshot ----

class CloudTest : public SaveDataTest {
 protected:
  // The base SetUp() runs first, so the record is loaded before the callbacks are attached. They
  // take the place of the real cloud: one keeps the uploaded texts, the other counts refreshes.
  void SetUp() override {
    SaveDataTest::SetUp();
    SaveData::setCloudSaveFunc([this](const std::string& json) { uploads.push_back(json); });
    SaveData::setAfterCloudLoadFunc([this] { ++refreshes; });
  }
  std::vector<std::string> uploads;
  int refreshes = 0;
};

TEST_F(CloudTest, EverySaveUploadsTheStoreTextUnscrambled) {
  SaveData::gameclear(0, 0, 1, 10);
  ASSERT_EQ(uploads.size(), 1u);
  // The cloud gets plain JSON, while the file holds the scrambled form of the same text.
  EXPECT_EQ(uploads[0], readSaveText());
  EXPECT_EQ(uploads[0], ExSaveData::getInstance()->getJson());
  SaveData::saveGPG();
  EXPECT_EQ(uploads.size(), 2u);
}

TEST_F(CloudTest, SnapshotWithoutMoreStarsIsIgnored) {
  SaveData::gameclear(0, 0, 2, 20);
  const std::string before = ExSaveData::getInstance()->getJson();
  // Neither text has stage records, so its claimed stars count as none, and the high point value
  // must not be taken over.
  EXPECT_FALSE(SaveData::loadGPG(R"({"star":2,"point":9999})"));
  EXPECT_FALSE(SaveData::loadGPG(R"({"star":1,"point":9999})"));
  EXPECT_EQ(SaveData::getPoint(), 20);
  EXPECT_EQ(ExSaveData::getInstance()->getJson(), before);
  EXPECT_EQ(refreshes, 0);
}

TEST_F(CloudTest, SnapshotWithMoreStarsWinsItsScalarsAndMergesProgress) {
  SaveData::addPoint(500);
  SaveData::gameclear(0, 0, 2, 20);  // local only
  SaveData::gameclear(0, 1, 1, 10);  // both, local lower
  SaveData::showHint(2, 0);
  SaveData::unlockCharacter(3, false);
  SaveData::setNewestLevel(2);
  SaveData::setSignin(true);
  SaveData::save();
  // The snapshot's stage records hold 3 + 1 = 4 stars against 2 + 1 = 3 here, so it is adopted.
  // Points, volume and clearCount then come from the snapshot, while stage records, hints, unlocks
  // and newestLevel keep the better or the union of both sides.
  const std::string snapshot = R"({"star":4,"point":40,"bgm":10,"signin":false,"newestLevel":1,"clearCount":9,
      "character":1,"character_unlock":[{"unlock":false},{"unlock":true}],
      "leveldata":[{"stagedata":[{},{"clear":true,"starRank":3,"highScore":30,"playNum":1},
      {"clear":true,"starRank":1,"highScore":10,"playNum":1}]}],"cloudOnly":1})";
  const std::string fileBefore = readRaw(savePath());
  ASSERT_TRUE(SaveData::loadGPG(snapshot));
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(SaveData::getPoint(), 40);  // the adopted copy's balance, even though lower
  EXPECT_EQ(SaveData::getVolumeBGM(), 10);
  EXPECT_EQ(SaveData::getRecord().clearCount, 9);
  EXPECT_EQ(SaveData::getCharacter(), 1);
  EXPECT_TRUE(SaveData::isSignin());  // this device's own news
  EXPECT_TRUE(SaveData::isClear(0, 0));
  EXPECT_EQ(SaveData::getStarRank(0, 0), 2);
  EXPECT_EQ(SaveData::getStarRank(0, 1), 3);
  // Both sides hold one play of this stage. The counts are not added, since a sum would grow with
  // each merge of the same history.
  EXPECT_EQ(SaveData::getPlayNum(0, 1), 1);
  EXPECT_TRUE(SaveData::isHint(2, 0));
  EXPECT_FALSE(SaveData::isLockCharacter(1));
  EXPECT_FALSE(SaveData::isLockCharacter(3));
  EXPECT_EQ(SaveData::getNewestLevel(), 2);
  EXPECT_EQ(SaveData::getStar(), 6);  // 2 kept + 3 adopted + 1 new
  EXPECT_EQ(readRaw(savePath()), fileBefore);  // written by the next save

  SaveData::save();
  relaunch();
  EXPECT_EQ(SaveData::getStar(), 6);
  EXPECT_EQ(SaveData::getPoint(), 40);
  EXPECT_TRUE(SaveData::isHint(2, 0));
  EXPECT_EQ(ExSaveData::getInstance()->getInteger("cloudOnly", 0), 1);
}

TEST_F(CloudTest, BrokenSnapshotsAreIgnoredAndLeaveTheLocalSaveAlone) {
  SaveData::gameclear(0, 0, 1, 10);
  const std::string json = ExSaveData::getInstance()->getJson();
  const std::string file = readRaw(savePath());
  // The local file is repaired member by member, but a snapshot with one wrong member is refused
  // whole. The point value 1e12 shows the difference: in the local file an excessive number is cut
  // to INT_MAX, while here it rejects the copy and the local progress stays.
  const char* bad[] = {
      "",
      "not json",
      "[{\"star\":50}]",
      R"({"star":50,"point":)",
      R"({"star":"50"})",
      R"({"star":50,"point":"many"})",
      R"({"star":50,"leveldata":{"0":1}})",
      R"({"star":50,"leveldata":[{"stagedata":[{"starRank":"3"}]}]})",
      R"({"star":50,"character_unlock":[true]})",
      R"({"star":50,"signin":"yes"})",
      R"({"star":1e999})",
      R"({"star":50,"point":1e12})",
  };
  for (const char* text : bad) {
    warnings.clear();
    EXPECT_FALSE(SaveData::loadGPG(text)) << text;
    EXPECT_EQ(warnings.size(), 1u) << text;
  }
  EXPECT_EQ(ExSaveData::getInstance()->getJson(), json);
  EXPECT_EQ(readRaw(savePath()), file);
  EXPECT_EQ(SaveData::getStar(), 1);
  EXPECT_EQ(refreshes, 0);
}

TEST_F(CloudTest, ASaveRoundTripsThroughTheSnapshotPathToAFreshInstall) {
  SaveData::addPoint(123);
  SaveData::gameclear(0, 0, 3, 30);
  SaveData::gameclear(1, 4, 2, 20);
  SaveData::unlockTextureSet(2, false);
  SaveData::setTextureSet(2);
  // The last upload comes from setTextureSet(), so it contains all the steps above, including the
  // unlock made without a save.
  const std::string uploaded = uploads.back();
  // This is a copy, not a reference, because the restart below puts the shared record back to its
  // defaults.
  const SaveData::SaveData before = SaveData::getRecord();

  // Another device: a fresh install that signs in.
  for (const auto& e : savetest::fs::directory_iterator(dir)) savetest::fs::remove_all(e.path());
  restart();
  SaveData::load();
  ASSERT_TRUE(SaveData::loadGPG(uploaded));
  const SaveData::SaveData& after = SaveData::getRecord();
  EXPECT_EQ(after.point, before.point);
  EXPECT_EQ(after.star, before.star);
  EXPECT_EQ(after.textureset, 2);
  EXPECT_EQ(after.textureset_unlock, before.textureset_unlock);
  ASSERT_EQ(after.leveldata.size(), before.leveldata.size());
  EXPECT_EQ(after.leveldata[1].size(), 5u);
  EXPECT_EQ(after.leveldata[1][4].highScore, 20);
  // Equal text shows that merging into an empty record neither drops nor adds a member.
  EXPECT_EQ(ExSaveData::getInstance()->getJson(), uploaded);
}

TEST_F(CloudTest, SnapshotBeforeTheLocalLoadIsComparedWithTheLocalSave) {
  SaveData::gameclear(0, 0, 3, 30);
  SaveData::gameclear(0, 1, 3, 30);
  restart();  // a new launch whose sign-in answer comes before load()
  // loadGPG() brings in the local save itself when load() has not run, as the 6 stars and 60
  // points show. Without that, a snapshot would be measured against a default record with 0 stars,
  // and any star in it would win.
  EXPECT_FALSE(SaveData::loadGPG(R"({"star":4,"point":1})"));
  EXPECT_EQ(SaveData::getStar(), 6);
  EXPECT_EQ(SaveData::getPoint(), 60);
}

}  // namespace

TEST_F(CloudTest, ASnapshotWhoseStarsLieBeyondTheStageListIsNotAdopted) {
  SaveData::setStageCounts({16, 16});
  SaveData::addPoint(120);
  SaveData::gameclear(0, 0, 3, 10);
  SaveData::gameclear(0, 1, 3, 10);
  // One star in the list, 300 three-star levels past its end.
  const std::string snapshot = R"({"point":999999,"leveldata":[{"stagedata":[{"clear":true,"starRank":1}]},)" +
                               std::string("{\"stagedata\":[]},") + threeStarLevels(300, 4) + "]}";
  EXPECT_FALSE(SaveData::loadGPG(snapshot));
  EXPECT_EQ(SaveData::getPoint(), 140);
  EXPECT_EQ(SaveData::getStar(), 6);
}

TEST_F(CloudTest, ASnapshotLargerThanAnySaveIsIgnoredUnparsed) {
  SaveData::gameclear(0, 0, 1, 10);
  std::string huge = R"({"point":5,"leveldata":[{"stagedata":[)";
  while (huge.size() <= ExSaveData::kMaxFileBytes) huge += R"({"clear":true,"starRank":3},)";
  // The empty object takes up the comma left by the loop, so the text is well-formed JSON and its
  // size is the only reason to refuse it.
  huge += "{}]}]}";
  warnings.clear();
  EXPECT_FALSE(SaveData::loadGPG(huge));
  ASSERT_EQ(warnings.size(), 1u);
  // The wording tells the size check from a parse failure, which would also give one warning.
  EXPECT_NE(warnings[0].find("more than any save"), std::string::npos);
  EXPECT_EQ(SaveData::getStar(), 1);
}

TEST_F(CloudTest, ASnapshotThatOnlyClaimsStarsIsNotAdopted) {
  SaveData::addPoint(120);
  SaveData::gameclear(0, 0, 1, 10);
  SaveData::save();
  // A big "star" field without the stage records to back it is not progress.
  EXPECT_FALSE(SaveData::loadGPG(R"({"star":1000,"point":999999})"));
  EXPECT_EQ(SaveData::getPoint(), 130);
  EXPECT_EQ(SaveData::getStar(), 1);
}
