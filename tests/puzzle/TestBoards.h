// Small hand-made boards for the rule tests.
#pragma once

#include <climits>
#include <vector>

#include "puzzle/Play.h"

namespace testboards {

// A one-cell-wide corridor along x: levels[y][x] is the id at (x, y, 0).
inline puzzle::Board lineX(const std::vector<std::vector<int>>& levels) {
  std::vector<std::vector<std::vector<int>>> g;
  for (const auto& lv : levels) {
    auto& level = g.emplace_back();
    for (int id : lv) level.push_back({id});
  }
  return puzzle::Board::fromGrid(g);
}

inline puzzle::StageData stage(const puzzle::Board& b, std::vector<int> tray = {},
                               std::vector<int> starRank = {50, 60, 99}) {
  puzzle::StageData s;
  s.board = b;
  s.haveBlock = std::move(tray);
  s.starRank = std::move(starRank);
  return s;
}

}  // namespace testboards
