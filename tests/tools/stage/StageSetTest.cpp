// The shipped stage set and its lists: every stage plays out as its hint
// says, no board repeats, the curve and the lists are what the game reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "ProductData.h"
#include "SetFigures.h"
#include "StageListData.h"
#include "StageSet.h"
#include "StageTool.h"
#include "puzzle/Generator.h"
#include "puzzle/Play.h"
#include "puzzle/Solver.h"

namespace fs = std::filesystem;
using namespace stagetool;

namespace {

std::string sourceDir() {
  const char* v = std::getenv("NEKO_SOURCE_DIR");
  return v && *v ? v : NEKO_TEST_SOURCE_DIR;
}

std::string readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

struct Shipped {
  SetPlan plan;
  std::vector<std::vector<puzzle::StageData>> levels;
};

// Loaded once: the plan and every stage it names.
const Shipped& shipped() {
  static const Shipped s = [] {
    Shipped r;
    std::string why;
    const fs::path content = fs::path(sourceDir()) / "content";
    if (!loadPlan((content / "lists/levels.json").string(), r.plan, &why)) ADD_FAILURE() << why;
    for (int l = 0; l < int(r.plan.levels.size()); ++l) {
      r.levels.emplace_back();
      for (int st = 0; st < r.plan.stagesPerLevel; ++st) {
        puzzle::StageData d;
        const fs::path p = content / "stages" / stageSourceName(l, st);
        if (!loadStage(p.string(), d, &why)) ADD_FAILURE() << p << ": " << why;
        r.levels.back().push_back(std::move(d));
      }
    }
    return r;
  }();
  return s;
}

// The goals the shipped set is held to.
SetGoals shippedGoals() { return SetGoals{}; }

}  // namespace

TEST(StageSet, PlanHas29LevelsOf16Stages) {
  const Shipped& s = shipped();
  ASSERT_EQ(s.plan.levels.size(), 29u);
  EXPECT_EQ(s.plan.stagesPerLevel, 16);
  for (const auto& level : s.levels)
    for (const auto& st : level) EXPECT_FALSE(st.isEmpty());
}

// The hint, dropped block by block in tray order through the play rules
// (release, then landing, as the play screen does), and the cat walked step
// by step: it reaches the can within the three-star limit.
TEST(StageSet, EveryHintPlaysToTheCanWithinThreeStars) {
  const Shipped& s = shipped();
  for (size_t l = 0; l < s.levels.size(); ++l)
    for (size_t i = 0; i < s.levels[l].size(); ++i) {
      const puzzle::StageData& st = s.levels[l][i];
      const std::string at = stageSourceName(int(l), int(i));
      ASSERT_EQ(st.hints.size(), st.haveBlock.size()) << at;
      ASSERT_LE(st.haveBlock.size(), 7u) << at;
      puzzle::PlayState play(st);
      for (const auto& h : st.hints) {
        puzzle::Placement p;
        ASSERT_TRUE(play.dropBlock(h.trayIndex, h.cell.x, h.cell.z, &p)) << at;
        EXPECT_EQ(p.cell, h.cell) << at;
        play.landBlock(p);
      }
      EXPECT_EQ(play.getTrayLeft(), 0) << at;
      play.start();
      for (int n = 0; n < 10000 && !play.isOver(); ++n) play.step();
      EXPECT_EQ(play.getPhase(), puzzle::ePhase::CLEARED) << at;
      EXPECT_LE(play.getCount(), st.starRank[0]) << at;
      EXPECT_EQ(play.getStars(), 3) << at;
    }
}

TEST(StageSet, NoTwoStagesShareABoardUpToMirroring) {
  std::map<std::string, std::string> seen;
  const Shipped& s = shipped();
  for (size_t l = 0; l < s.levels.size(); ++l)
    for (size_t i = 0; i < s.levels[l].size(); ++i) {
      const std::string name = stageSourceName(int(l), int(i));
      const auto [it, fresh] = seen.emplace(puzzle::symmetryKey(s.levels[l][i]), name);
      EXPECT_TRUE(fresh) << name << " repeats " << it->second;
    }
}

// Boards fit the drop plane and the screen; the tray grows from one block.
TEST(StageSet, SizesAndTraysFollowTheCurve) {
  const Shipped& s = shipped();
  EXPECT_EQ(s.levels.front().front().haveBlock.size(), 1u);
  for (size_t l = 0; l < s.levels.size(); ++l) {
    const auto& level = s.levels[l];
    for (const auto& st : level) {
      EXPECT_LE(st.board.getRows(), puzzle::kMaxExtent);
      EXPECT_LE(st.board.getCols(), puzzle::kMaxExtent);
      EXPECT_LE(st.board.getLevels(), 7);
      EXPECT_GE(st.haveBlock.size(), 1u);
    }
    EXPECT_LE(level.front().haveBlock.size(), level.back().haveBlock.size()) << "level " << l + 1;
    // Stars rise: three at the best, then two, then the limit.
    for (const auto& st : level) {
      EXPECT_LT(st.starRank[0], st.starRank[1]);
      EXPECT_LT(st.starRank[1], st.starRank[2]);
    }
  }
  EXPECT_GE(s.levels.back().back().haveBlock.size(), 4u);
}

// One new mechanic a level: every level asks for at most one mechanic no
// earlier level asked for, so each is taught before it is combined.
TEST(StageSet, MechanicsArriveOneALevel) {
  std::set<std::string> taught;
  for (const auto& lp : shipped().plan.levels) {
    int fresh = 0;
    for (const auto& m : lp.mechanics) fresh += taught.count(m) ? 0 : 1;
    EXPECT_LE(fresh, 1) << lp.name;
    for (const auto& m : lp.extras) EXPECT_TRUE(taught.count(m) || m == "snow" || m == "wall") << lp.name << ": " << m;
    taught.insert(lp.mechanics.begin(), lp.mechanics.end());
  }
}

// What the set asks of the player, against the goals it is held to: the
// plug rule rarely clears, no dummy pieces or idle seats, stars that mean
// something, boards unlike each other, gimmicks the walk uses, and insight
// stages for every mechanic. `report --table` prints the same figures.
TEST(StageSet, StrategyFiguresMeetTheirGoals) {
  const Shipped& s = shipped();
  std::vector<std::string> names;
  for (const auto& lp : s.plan.levels) names.push_back(lp.name);
  const SetFigures f = measureSet(s.levels, names, int(std::max(2u, std::thread::hardware_concurrency())));
  for (const auto& miss : missedGoals(f, shippedGoals())) ADD_FAILURE() << miss;
}

// No tray block is a spare: without any one of them no stage clears.
TEST(StageSet, EveryTrayBlockIsNeeded) {
  const Shipped& s = shipped();
  for (size_t l = 0; l < s.levels.size(); ++l)
    for (size_t i = 0; i < s.levels[l].size(); ++i)
      for (size_t b = 0; b < s.levels[l][i].haveBlock.size(); ++b) {
        puzzle::StageData less = s.levels[l][i];
        less.haveBlock.erase(less.haveBlock.begin() + long(b));
        const puzzle::SolveResult r = puzzle::solve(less);
        EXPECT_TRUE(r.complete) << stageSourceName(int(l), int(i)) << " without block " << b;
        EXPECT_FALSE(r.solvable) << stageSourceName(int(l), int(i)) << " clears without block " << b;
      }
}

// Each level opens easier than the one before it closed: the sawtooth.
TEST(StageSet, EveryLevelOpensEasierThanThePreviousCloses) {
  const Shipped& s = shipped();
  for (size_t l = 1; l < s.levels.size(); ++l) {
    const double opens = puzzle::measureDifficulty(s.levels[l].front()).score;
    const double closed = puzzle::measureDifficulty(s.levels[l - 1].back()).score;
    EXPECT_LT(opens, closed) << "level " << l + 1;
  }
}

TEST(StageSet, RungQuotasFillTheLevelEasiestFirst) {
  LevelPlan lp;
  lp.rungs = {1, 3, 4, 8};
  std::vector<int> got;
  for (int slot = 0; slot < 16; ++slot) got.push_back(lp.targetRung(slot, 16));
  EXPECT_EQ(got, (std::vector<int>{0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3}));
  lp.rungs.clear();
  EXPECT_EQ(lp.targetRung(0, 16), 3);
}

TEST(StageSet, StageListParsesWithTheGamesReader) {
  const SetPlan& plan = shipped().plan;
  StageListReader r;
  ASSERT_TRUE(r.parse(makeStageList(plan)));
  ASSERT_EQ(r.getMaxLevel(), 29);
  EXPECT_EQ(r.getUnlock(0), 0);
  for (int l = 0; l < 29; ++l) {
    EXPECT_EQ(r.getStageCount(l), 16);
    EXPECT_EQ(r.getStageName(l, 0), stagePackageName(l, 0));
    EXPECT_FALSE(r.getLevelName(l).empty());
    // Two stars a stage over the earlier levels are enough to go on.
    EXPECT_LE(r.getUnlock(l), 2 * 16 * l) << l;
    if (l > 0) {
      EXPECT_GT(r.getUnlock(l), r.getUnlock(l - 1)) << l;
    }
  }
}

TEST(StageSet, ShopListParsesWithTheGamesReader) {
  std::string shop, why;
  ASSERT_TRUE(makeShopList(readFile(fs::path(sourceDir()) / "content/catalog.json"), shop, &why)) << why;
  ShopListReader r;
  ASSERT_TRUE(r.parse(shop));
  EXPECT_GE(r.getTextureSetCount(), 24);
  EXPECT_GE(r.getCharacterCount(), 40);
  for (const auto& t : r.getTextureSets()) {
    EXPECT_FALSE(t.name.empty());
    EXPECT_FALSE(t.nameEn.empty());
    EXPECT_FALSE(t.nameSp.empty());
    EXPECT_FALSE(t.file.empty());
    EXPECT_FALSE(t.thumb.empty());
  }
  EXPECT_LT(r.getTextureSets().front().price, 1);
  EXPECT_LT(r.getCharacters().front().price, 1);
}

TEST(StageSet, ShopListRefusesAnItemWithoutAMember) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"[]", "not a JSON object"},
      {R"({"texture": []})", "\"character\""},
      {R"({"texture": [{"name":"a","nameEn":"a","nameSp":"a","index":0,"file":"f","thumb":"t"}], "character": []})",
       "\"price\""},
      {R"({"texture": [], "character": [{"name":"a","nameEn":"a","nameSp":"a","index":0,"file":"f","thumb":"t",
          "price":0,"offset":0,"anime":1}]})",
       "\"anime\""},
  };
  for (const auto& c : cases) {
    std::string out, why;
    EXPECT_FALSE(makeShopList(c.text, out, &why)) << c.text;
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

TEST(StageSet, PlanRefusesBrokenLevels) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"{", "not a JSON object"},
      {R"({"levels": []})", "no levels"},
      {R"({"levels": [{"name":"a","unlock":0,"tray":[1,9],"size":[4,5]}]})", "tray"},
      {R"({"levels": [{"name":"a","unlock":0,"tray":[1,2],"size":[4,12]}]})", "size"},
      {R"({"levels": [{"name":"a","unlock":0,"tray":[1,2],"size":[4,5],"rungs":[1,2,3]}]})", "rungs"},
      {R"({"levels": [{"name":"a","unlock":0,"tray":[1,2],"size":[4,5],"rungs":[1,2,3,-1]}]})", "rungs"},
      {R"({"levels": [{"name":"a","unlock":0,"tray":[1,2],"size":[4,5],"min_steps":-2}]})", "min_steps"},
      {R"({"levels": [{"name":"a","unlock":5,"tray":[1,2],"size":[4,5]}]})", "open from the start"},
      {R"({"levels": [{"name":"a","unlock":0,"tray":[1,2],"size":[4,5]},
                      {"name":"b","unlock":9,"tray":[1,2],"size":[4,5]},
                      {"name":"c","unlock":3,"tray":[1,2],"size":[4,5]}]})",
       "must not fall"},
  };
  for (const auto& c : cases) {
    SetPlan p;
    std::string why;
    EXPECT_FALSE(parsePlan(c.text, p, &why)) << c.text;
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_TRUE(p.levels.empty());
  }
}

// The packed files are scrambled and read back as the same stages and lists.
TEST(StageSet, PackWritesScrambledFilesTheGameReads) {
  const fs::path out = fs::temp_directory_path() / ("neko_pack_" + std::to_string(::getpid()));
  std::ostringstream err;
  ASSERT_TRUE(packContent((fs::path(sourceDir()) / "content").string(), out.string(), err)) << err.str();
  const Shipped& s = shipped();
  for (int l : {0, 28}) {
    const fs::path dat = out / fs::path(stagePackageName(l, 15)).filename();
    EXPECT_NE(readFile(dat).front(), '{') << "not scrambled";
    puzzle::StageData d;
    std::string why;
    ASSERT_TRUE(loadStage(dat.string(), d, &why)) << why;
    EXPECT_EQ(d.board, s.levels[size_t(l)][15].board);
    EXPECT_EQ(d.haveBlock, s.levels[size_t(l)][15].haveBlock);
    EXPECT_EQ(d.hints, s.levels[size_t(l)][15].hints);
    EXPECT_EQ(d.starRank, s.levels[size_t(l)][15].starRank);
  }
  EXPECT_TRUE(fs::exists(out / "stage_list.dat"));
  EXPECT_TRUE(fs::exists(out / "shop_list.dat"));
  fs::remove_all(out);
}
