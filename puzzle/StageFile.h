// The stage file: a JSON object with "stage" (ids [y][x][z]), "have_block"
// (tray ids in tray order), "hint" (one [x, y, z] per tray block) and
// "star_rank" ([three-star limit, two-star limit, step limit]). Ids and
// limits must be whole numbers the game can use: board ids from the block set
// (BlockId.h), tray ids that are blocks (no air, no second cat), limits from 0
// to kMaxStarLimit. Anything else refuses the file rather than turning into
// another block or a walk without end.
#pragma once

#include <picojson.h>

#include <string>
#include <vector>

#include "puzzle/Board.h"

namespace puzzle {

// Where tray block `trayIndex` belongs (the cell it lands in).
struct HintEntry {
  int trayIndex = 0;
  Cell cell;
  bool operator==(const HintEntry&) const = default;
};

struct StageData {
  Board board;
  std::vector<int> haveBlock;
  std::vector<HintEntry> hints;  // usable entries only, in file order
  std::vector<int> starRank;     // the first three numbers
  // Members the game does not read (e.g. how a stage was generated); kept so
  // that rewriting a file does not lose them.
  picojson::object extra;

  bool isEmpty() const { return board.isEmpty(); }
  Cell getStartCell() const;  // the START cell ((0,0,0) on an empty board)
};

inline constexpr int kMaxExtent = 9;  // the drop plane has 9 x 9 tiles
// The highest star or step limit a stage may set. The gauge writes each limit
// in three digits, and it is far above any walk a board of at most 9 x 9
// columns needs; a walk that goes round stops at its limit.
inline constexpr int kMaxStarLimit = 999;

// Parses stage text. On any problem `out` is left empty (an empty board, no
// tray, no limits) and `error` says what is wrong; the caller logs it.
bool parseStage(const std::string& text, StageData& out, std::string* error = nullptr);

// Canonical text: fixed member order, one row of ids per line, stable so that
// committed stage files diff cleanly. Reading it back gives the same data.
std::string writeStage(const StageData& stage);

// A JSON number as the stage file reads it: truncated towards zero and kept
// within the range of int.
int truncateNumber(double v);

}  // namespace puzzle
