// The whole stage set: the level plan (content/lists/levels.json), making
// every stage of it with the generator, and packing the stages, the stage
// list and the shop list into the game's scrambled files.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "puzzle/Generator.h"
#include "puzzle/StageFile.h"

namespace stagetool {

struct LevelPlan {
  std::string name, nameJa, nameSp;
  int unlock = 0;                       // stars needed to play the level
  std::vector<std::string> mechanics;   // the walk of every stage meets all of these
  std::vector<std::string> extras;      // may appear on the boards as well
  int trayMin = 1, trayMax = 1;         // tray size rises over the level
  int sizeMin = 4, sizeMax = 5;         // board rows and columns
  int height = 4;                       // board levels
  int minSteps = 0;                     // shortest clear worth a stage here (0: by the level's place)
  // How many stages aim at each strategy rung (plug, reactive, backtrack,
  // insight); the easier rungs take the first slots.
  std::vector<int> rungs;
  int targetRung(int slot, int stagesPerLevel) const;
};

struct SetPlan {
  uint32_t seed = 1;
  int stagesPerLevel = 16;
  std::vector<LevelPlan> levels;
};

bool parsePlan(const std::string& text, SetPlan& plan, std::string* error);
bool loadPlan(const std::string& path, SetPlan& plan, std::string* error);

// "level_01/stage_01_03.json" under content/stages, "stage/stage_01_03.dat"
// in the package (level and stage from 0, named from 1).
std::string stageSourceName(int level, int stage);
std::string stagePackageName(int level, int stage);

// Makes every stage of the plan (levels in parallel, `threads` at a time),
// each proven and unlike every other up to mirroring, orders each level by
// difficulty and writes them under `stagesDir`. Progress goes to `log`.
// `only` (level indices) remakes just those levels, keeping the others on
// disk. Every level that was made is written; false when one could not be.
bool buildSet(const SetPlan& plan, const std::string& stagesDir, int threads, std::ostream& log,
              const std::set<int>& only = {});

// Makes the stages at `stages` ((level, stage) from 0) again from the level
// and slot their "generator" member records, each unlike every other stage
// of the set up to mirroring, and writes each to its own file; no other file
// is touched, so the rest of the set stays exactly as it is. False when one
// could not be read or made (the others are still written).
bool remakeStages(const SetPlan& plan, const std::string& stagesDir, const std::vector<std::pair<int, int>>& stages,
                  int threads, std::ostream& log);
// Stages on disk with a cell the player needs hidden (puzzle/Visibility.h).
std::vector<std::pair<int, int>> findHiddenStages(const SetPlan& plan, const std::string& stagesDir,
                                                  std::ostream& log);

// Text of "stage/stage_list.dat" (before scrambling) for the plan.
std::string makeStageList(const SetPlan& plan);
// Text of "stage/shop_list.dat" from the catalogue's text; false with a
// reason when an item lacks one of its members.
bool makeShopList(const std::string& catalogText, std::string& out, std::string* error);

// Writes the scrambled stage files, "stage_list.dat" and "shop_list.dat" into
// `outDir` from the content folder (lists/levels.json, stages/, catalog.json).
bool packContent(const std::string& contentDir, const std::string& outDir, std::ostream& err);

// Draws the boards with the real block art ("texture/block.dat" under
// `resourcesDir`) into one PNG, four stages a row, the hint blocks shown
// faded, each with its caption.
bool renderStrip(const std::vector<puzzle::StageData>& stages, const std::vector<std::string>& captions,
                 const std::string& resourcesDir, const std::string& pngPath, std::string* error);

}  // namespace stagetool
