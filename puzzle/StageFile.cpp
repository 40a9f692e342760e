#include "puzzle/StageFile.h"

#include <stdexcept>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace puzzle {

Cell StageData::getStartCell() const {
  const auto starts = board.find(START);
  return starts.empty() ? Cell{} : starts.front();
}

int truncateNumber(double v) {
  if (std::isnan(v)) return 0;
  if (v >= double(INT_MAX)) return INT_MAX;
  if (v <= double(INT_MIN)) return INT_MIN;
  return int(v);  // truncates towards zero
}

namespace {

bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// The numbers of a list as written; false when it is no list or holds
// anything but numbers.
bool readNumbers(const picojson::value& v, std::vector<double>& out) {
  if (!v.is<picojson::array>()) return false;
  for (const auto& e : v.get<picojson::array>()) {
    if (!e.is<double>()) return false;
    out.push_back(e.get<double>());
  }
  return true;
}

std::string numberText(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

// Why `v` is not a whole number from lo to hi ("" when it is one). Ids and
// limits are never rounded or clamped into something the file did not say:
// a wild number is a broken file, not another block or another limit.
std::string checkWhole(double v, int lo, int hi, const char* what) {
  if (v != std::trunc(v)) return numberText(v) + " is not a whole number";
  if (v < double(lo) || v > double(hi))
    return numberText(v) + " is not " + what + " (" + std::to_string(lo) + " to " + std::to_string(hi) + ")";
  return "";
}

bool parseInto(const std::string& text, StageData& s, std::string* error) {
  picojson::value root;
  std::string err;
  try {
    err = picojson::parse(root, text);
  } catch (const std::exception&) {  // a number beyond double range throws (with no message)
    err = "a number is out of range";
  }
  if (!err.empty()) return fail(error, "not JSON: " + err.substr(0, err.find('\n')));
  if (!root.is<picojson::object>()) return fail(error, "not a JSON object");
  const auto& obj = root.get<picojson::object>();
  for (const char* key : {"stage", "have_block", "hint", "star_rank"})
    if (!obj.count(key)) return fail(error, std::string("missing \"") + key + "\"");

  // "stage": levels of rows of ids, all of one size.
  const auto& st = obj.at("stage");
  if (!st.is<picojson::array>() || st.get<picojson::array>().empty())
    return fail(error, "\"stage\" is not a list of levels");
  std::vector<std::vector<std::vector<int>>> grid;
  size_t rows = 0, cols = 0;
  const auto& levels = st.get<picojson::array>();
  for (size_t y = 0; y < levels.size(); ++y) {
    if (!levels[y].is<picojson::array>()) return fail(error, "\"stage\" level " + std::to_string(y) + " is not a list");
    const auto& lv = levels[y].get<picojson::array>();
    if (y == 0) rows = lv.size();
    if (lv.empty()) return fail(error, "\"stage\" level " + std::to_string(y) + " has no rows");
    if (lv.size() != rows)
      return fail(error, "\"stage\" level " + std::to_string(y) + " has " + std::to_string(lv.size()) +
                             " rows, level 0 has " + std::to_string(rows));
    auto& level = grid.emplace_back();
    for (size_t x = 0; x < lv.size(); ++x) {
      std::vector<double> row;
      if (!readNumbers(lv[x], row))
        return fail(error, "\"stage\" row [" + std::to_string(y) + "][" + std::to_string(x) + "] is not a list of numbers");
      if (y == 0 && x == 0) cols = row.size();
      if (row.size() != cols || cols == 0)
        return fail(error, "\"stage\" row [" + std::to_string(y) + "][" + std::to_string(x) + "] has " +
                               std::to_string(row.size()) + " ids, expected " + std::to_string(cols));
      std::vector<int> ids;
      for (size_t z = 0; z < row.size(); ++z) {
        const std::string why = checkWhole(row[z], EMPTY, kMaxBlockId, "a block id");
        if (!why.empty())
          return fail(error, "\"stage\" cell [" + std::to_string(y) + "][" + std::to_string(x) + "][" +
                                 std::to_string(z) + "]: " + why);
        ids.push_back(int(row[z]));
      }
      level.push_back(std::move(ids));
    }
  }
  if (rows > size_t(kMaxExtent) || cols > size_t(kMaxExtent))
    return fail(error, "\"stage\" is " + std::to_string(rows) + " x " + std::to_string(cols) + ", beyond " +
                           std::to_string(kMaxExtent) + " x " + std::to_string(kMaxExtent));
  s.board = Board::fromGrid(grid);
  const size_t starts = s.board.find(START).size();
  if (starts != 1) return fail(error, "\"stage\" has " + std::to_string(starts) + " START cells, expected 1");

  std::vector<double> tray;
  if (!readNumbers(obj.at("have_block"), tray)) return fail(error, "\"have_block\" is not a list of numbers");
  for (size_t i = 0; i < tray.size(); ++i) {
    const std::string at = "\"have_block\" entry " + std::to_string(i) + ": ";
    const std::string why = checkWhole(tray[i], EMPTY, kMaxBlockId, "a block id");
    if (!why.empty()) return fail(error, at + why);
    // The tray holds blocks to drop: air is none, and a start cell would be
    // a second cat.
    const int id = int(tray[i]);
    if (id == EMPTY) return fail(error, at + "0 is air, not a block");
    if (id == START) return fail(error, at + "7 is the cat's start cell, and the board has its one cat");
    s.haveBlock.push_back(id);
  }

  // "star_rank": only the first three count.
  const auto& sr = obj.at("star_rank");
  if (!sr.is<picojson::array>()) return fail(error, "\"star_rank\" is not a list");
  const auto& srA = sr.get<picojson::array>();
  if (srA.size() < 3) return fail(error, "\"star_rank\" has fewer than three numbers");
  for (size_t i = 0; i < 3; ++i) {
    const std::string at = "\"star_rank\" entry " + std::to_string(i);
    if (!srA[i].is<double>()) return fail(error, at + " is not a number");
    const double v = srA[i].get<double>();
    const std::string why = checkWhole(v, 0, kMaxStarLimit, "a limit");
    if (!why.empty()) return fail(error, at + ": " + why);
    s.starRank.push_back(int(v));
  }

  // "hint": entry i belongs to tray block i; unusable entries are skipped.
  const auto& hint = obj.at("hint");
  if (!hint.is<picojson::array>()) return fail(error, "\"hint\" is not a list");
  const auto& hA = hint.get<picojson::array>();
  for (size_t i = 0; i < hA.size() && i < s.haveBlock.size(); ++i) {
    std::vector<double> v;
    if (!readNumbers(hA[i], v)) continue;
    for (double n : v)
      if (n != std::trunc(n))
        return fail(error, "\"hint\" entry " + std::to_string(i) + ": " + numberText(n) + " is not a whole number");
    if (v.size() != 3) continue;
    const Cell c{truncateNumber(v[0]), truncateNumber(v[1]), truncateNumber(v[2])};
    // A block always lands inside the box: a cell outside marks nothing.
    if (!s.board.contains(c.x, c.y, c.z)) continue;
    s.hints.push_back({int(i), c});
  }

  for (const auto& [key, value] : obj)
    if (key != "stage" && key != "have_block" && key != "hint" && key != "star_rank") s.extra[key] = value;
  return true;
}

void writeList(std::ostringstream& o, const std::vector<int>& v) {
  o << '[';
  for (size_t i = 0; i < v.size(); ++i) o << (i ? ", " : "") << v[i];
  o << ']';
}

}  // namespace

bool parseStage(const std::string& text, StageData& out, std::string* error) {
  StageData s;
  if (!parseInto(text, s, error)) {
    out = StageData{};
    return false;
  }
  out = std::move(s);
  return true;
}

std::string writeStage(const StageData& s) {
  std::ostringstream o;
  o << "{\n  \"stage\": [";
  const auto grid = s.board.toGrid();
  for (size_t y = 0; y < grid.size(); ++y) {
    o << (y ? ",\n    [" : "\n    [");
    for (size_t x = 0; x < grid[y].size(); ++x) {
      o << (x ? ",\n      " : "\n      ");
      writeList(o, grid[y][x]);
    }
    o << "\n    ]";
  }
  o << (grid.empty() ? "],\n" : "\n  ],\n");
  o << "  \"have_block\": ";
  writeList(o, s.haveBlock);
  o << ",\n  \"hint\": [";
  // Entries keep their tray index: a gap is written as an empty entry, which
  // readers skip.
  std::vector<HintEntry> hints = s.hints;
  std::stable_sort(hints.begin(), hints.end(),
                   [](const HintEntry& a, const HintEntry& b) { return a.trayIndex < b.trayIndex; });
  int next = 0;
  bool first = true;
  for (const auto& h : hints) {
    if (h.trayIndex < next) continue;  // one entry per tray block
    while (next < h.trayIndex) {
      o << (first ? "" : ", ") << "[]";
      first = false;
      ++next;
    }
    o << (first ? "" : ", ");
    writeList(o, {h.cell.x, h.cell.y, h.cell.z});
    first = false;
    next = h.trayIndex + 1;
  }
  o << "],\n  \"star_rank\": ";
  writeList(o, s.starRank);
  for (const auto& [key, value] : s.extra)  // std::map: sorted, stable
    o << ",\n  " << picojson::value(key).serialize() << ": " << value.serialize();
  o << "\n}\n";
  return o.str();
}

}  // namespace puzzle
