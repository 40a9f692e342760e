// The generator keeps only stages the solver proves, about the mechanics asked for.
#include <gtest/gtest.h>

#include "puzzle/Generator.h"
#include "puzzle/Solver.h"

using namespace puzzle;

TEST(Generator, StagesAreProvenAndUseTheirMechanic) {
  struct Case {
    const char* mechanic;
    bool (*met)(const WalkStep&);
  };
  const Case cases[] = {
      {"arrow", [](const WalkStep& w) { return w.arrowTurned; }},
      {"jump_pad", [](const WalkStep& w) { return w.up; }},
      {"red_switch", [](const WalkStep& w) { return w.pressedRed; }},
      {"snow", [](const WalkStep& w) { return w.snow; }},
      {"ledge", [](const WalkStep& w) { return w.motion == eMotion::JUMP && w.to.y < w.from.y; }},
  };
  for (const auto& c : cases) {
    GenerateOptions o;
    o.seed = 4;
    o.tray = 2;
    o.mechanics = {c.mechanic};
    const StageData s = generateStage(o);
    ASSERT_FALSE(s.isEmpty()) << c.mechanic;
    EXPECT_EQ(s.haveBlock.size(), 2u);
    const SolveResult r = solve(s);
    ASSERT_TRUE(r.solvable) << c.mechanic;
    EXPECT_EQ(r.bestSteps, s.starRank[0]) << c.mechanic;
    EXPECT_LT(s.starRank[0], s.starRank[1]);
    EXPECT_LT(s.starRank[1], s.starRank[2]);
    // Every tray block is needed.
    for (size_t i = 0; i < s.haveBlock.size(); ++i) {
      StageData less = s;
      less.haveBlock.erase(less.haveBlock.begin() + long(i));
      EXPECT_FALSE(solve(less).solvable) << c.mechanic << " block " << i;
    }
    // The hint, dropped in tray order, clears with three stars and meets the mechanic.
    const SimResult h = simulate(s, hintDrops(s), true);
    ASSERT_TRUE(h.ok) << h.error;
    EXPECT_TRUE(h.cleared());
    EXPECT_EQ(h.stars, 3);
    bool met = false;
    for (const auto& st : h.trace) met = met || c.met(st.walk);
    EXPECT_TRUE(met) << c.mechanic;
    // The same seed makes the same stage.
    EXPECT_EQ(writeStage(generateStage(o)), writeStage(s));
  }
}
