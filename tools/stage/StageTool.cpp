/*
 * Runs puzzle-stage commands from an argument list: run() picks the command from the first
 * argument, parses its options, reads stages through loadStage and passes them to the solver,
 * simulator, generator or set builder. Results go to the output stream as JSON, stage text, codes
 * or tables, while complaints and progress go to the error stream. The returned number is the exit
 * code: 0 for success, 1 for work that failed, 2 for a command line that was wrong. generate, the
 * code commands and the set commands branch off early with their own option parsing; check,
 * simulate, solve and report share one loop.
 */
#include "StageTool.h"

#include <picojson.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <thread>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>

#include "engine/asset/FileUtils.h"
#include "neko_deployment.h"
#include "puzzle/Daily.h"
#include "puzzle/Generator.h"
#include "puzzle/Play.h"
#include "puzzle/Solver.h"
#include "puzzle/StageCode.h"
#include "puzzle/Strategy.h"
#include "puzzle/Visibility.h"
#include "SetFigures.h"
#include "StageSet.h"

namespace stagetool {

using namespace puzzle;
using picojson::array;
using picojson::object;
using picojson::value;

namespace {

// Goes to the output stream when help is asked for and to the error stream after a mistake.
// Nothing is parsed from this text, so a new option has to be written both here and in the loop
// that reads it.
const char* kUsage =
    "usage: nekomichi-stage COMMAND ...\n"
    "  check FILE...                 solvable, star limits fit the best solution, the hint clears,\n"
    "                                no cell the player needs hidden behind blocks in front\n"
    "  simulate FILE [DROPS] [--hint] drop the tray blocks, walk, print the trace\n"
    "      --placements \"x,z;x,z\"    tray blocks in tray order into columns (x, z)\n"
    "      --place \"x,y,z;...\"       tray order, each must land at level y\n"
    "      --place \"i:x,y,z;...\"     tray block i first, in the order listed\n"
    "      --hint                    the stage's hint, in tray order\n"
    "  solve FILE [--all] [--max-nodes N]   best solution (or every solution) as JSON\n"
    "  report FILE... [--table] [--png DIR --resources DIR]\n"
    "                                difficulty figures and strategy rung as JSON; --table: a\n"
    "                                text table per folder (level), then the rung counts per\n"
    "                                level and the set's figures against their goals; --png:\n"
    "                                one picture of the boards per folder, drawn with the block\n"
    "                                art of the resources\n"
    "  build-set [--plan FILE] [--out DIR] [--threads N] [--levels 1,2,...]\n"
    "                                makes every stage of the level plan (default\n"
    "                                content/lists/levels.json into content/stages);\n"
    "                                --levels remakes only those, keeping the rest\n"
    "      --remake-hidden           remakes only the stages that hide a cell the player\n"
    "                                needs behind blocks in front, each in its own file\n"
    "      --remake L,S,L,S...       remakes just those stages (level, stage from 1)\n"
    "  pack --content DIR --out DIR  scrambled stage files, stage_list.dat, shop_list.dat\n"
    "  generate [--seed N] [--count K] [--size RxC] [--levels H] [--tray N]\n"
    "           [--mechanics a,b,...] [--min-steps N] [--out DIR]\n"
    "                                proven new stages; to DIR as stage_SEED.json, else the\n"
    "                                stage text on stdout (mechanics: ledge, stairs, arrow,\n"
    "                                jump_pad, seat, red_switch, blue_switch, red_arrow,\n"
    "                                blue_arrow, snow)\n"
    "           [--insight 0|1] [--non-trivial 0|1]\n"
    "                                build around walls, presses and supports; refuse what\n"
    "                                the plug rule clears\n"
    "  encode FILE                   the stage's code (URL-safe text to share)\n"
    "  decode CODE                   the stage file of a code\n"
    "  daily YYYY-MM-DD              the daily stage of that date (UTC) as a stage file\n"
    "Files are plain \".json\" or scrambled \".dat\" stage files.\n";

// picojson stores numbers as double, so integers are converted here. Callers cast 64-bit counts to
// double themselves; such counts stay exact up to 2 to the power 53.
value num(double v) { return value(v); }
value cellJson(const Cell& c) { return value(array{num(c.x), num(c.y), num(c.z)}); }
value vecJson(const Vec3f& v) { return value(array{num(v.x), num(v.y), num(v.z)}); }

// picojson objects are sorted maps, so the keys come out alphabetically whatever the order of
// these assignments: id, tray, x, y, z.
value placementJson(const Placement& p) {
  object o;
  o["tray"] = num(p.trayIndex);
  o["id"] = num(p.id);
  o["x"] = num(p.cell.x);
  o["y"] = num(p.cell.y);
  o["z"] = num(p.cell.z);
  return value(o);
}

value placementsJson(const std::vector<Placement>& ps) {
  array a;
  for (const auto& p : ps) a.push_back(placementJson(p));
  return value(a);
}

// There is no default label, so a compiler that warns about unhandled enumerators points here when
// eMotion gains one. The return after the switch covers values outside the list with an empty
// name.
const char* motionName(eMotion m) {
  switch (m) {
    case eMotion::NONE: return "none";
    case eMotion::TURN_BACK: return "turn_back";
    case eMotion::WALK: return "walk";
    case eMotion::CLIMB: return "climb";
    case eMotion::DESCEND: return "descend";
    case eMotion::JUMP: return "jump";
  }
  return "";
}

// Turns one step of a walk into an object. From, to, both directions, motion and count are written
// for every step; the rest appears only when it applies, so a reader of the trace must take a
// missing flag as false.
value stepJson(const StepResult& r) {
  object o;
  const WalkStep& w = r.walk;
  o["from"] = vecJson(w.from);
  o["to"] = vecJson(w.to);
  o["dir_before"] = value(directionName(w.directionBefore));
  o["dir"] = value(directionName(w.directionAfter));
  o["motion"] = value(motionName(w.motion));
  o["count"] = num(r.count);
  auto flag = [&](const char* name, bool on) {
    if (on) o[name] = value(true);
  };
  flag("counted", w.counted);
  flag("jump", w.jump);
  flag("up", w.up);
  flag("descend", w.descend);
  flag("arrow", w.arrowTurned);
  flag("goal", w.reachedGoal);
  flag("sit", w.sat);
  flag("fell", w.fell);
  flag("stuck", w.stuck);
  // The two colours share one key and red is tested first, so a step with both flags set is
  // written as red. The cell comes from the step result, not from the walk record.
  if (w.pressedRed || w.pressedBlue) {
    o["switch"] = value(w.pressedRed ? "red" : "blue");
    o["switch_cell"] = cellJson(r.switchCell);
  }
  if (w.snow) {
    o["snow_cell"] = cellJson(r.snowCell);
    o["snow_image"] = num(r.snowImage);
  }
  if (!r.changes.empty()) {
    array ch;
    for (const auto& c : r.changes) {
      object co;
      co["cell"] = cellJson(c.cell);
      co["from"] = num(c.before);
      co["to"] = num(c.id);
      ch.push_back(value(co));
    }
    o["changes"] = value(ch);
  }
  if (r.failure != eFailure::NONE) o["failure"] = value(failureName(r.failure));
  return value(o);
}

// Pretty JSON with short arrays of numbers kept on one line, so a trace reads
// one step per few lines.
void pretty(std::ostream& out, const value& v, int indent) {
  // pad indents the closing bracket and inner the elements, at two spaces a level: with indent 1,
  // elements start at column 4 and the bracket at column 2. The opening bracket gets no padding
  // because the caller has already written the key or the indentation before it.
  const std::string pad(size_t(indent) * 2, ' '), inner(size_t(indent + 1) * 2, ' ');
  if (v.is<array>()) {
    const auto& a = v.get<array>();
    // An array stays on one line only with at most 12 elements and no array or object among them.
    // A cell of three numbers prints as [1, 0, 2], 13 numbers take a line each, and an empty array
    // counts as flat and prints as [].
    bool flat = a.size() <= 12;
    for (const auto& e : a) flat = flat && !e.is<array>() && !e.is<object>();
    if (flat) {
      out << '[';
      for (size_t i = 0; i < a.size(); ++i) out << (i ? ", " : "") << a[i].serialize();
      out << ']';
      return;
    }
    out << "[\n";
    for (size_t i = 0; i < a.size(); ++i) {
      out << inner;
      pretty(out, a[i], indent + 1);
      out << (i + 1 < a.size() ? ",\n" : "\n");
    }
    out << pad << ']';
  } else if (v.is<object>()) {
    const auto& o = v.get<object>();
    if (o.empty()) {
      out << "{}";
      return;
    }
    out << "{\n";
    size_t i = 0;
    // The map iterator has no index, so i counts along to leave out the comma after the last
    // member. Serializing the key as a value gives it its quotes and escapes.
    for (const auto& [k, e] : o) {
      out << inner << value(k).serialize() << ": ";
      pretty(out, e, indent + 1);
      out << (++i < o.size() ? ",\n" : "\n");
    }
    out << pad << '}';
  } else {
    out << v.serialize();
  }
}

void print(std::ostream& out, const value& v) {
  pretty(out, v, 0);
  out << "\n";
}

// Reads a comma-separated list of integers and appends them to out, which is not cleared and may
// hold the leading numbers when the call fails. Blanks around a number are accepted, so "3, 4"
// gives 3 and 4, while "4x", an empty part as in "1,,2" and a number too large for int are
// refused. Empty text succeeds with nothing added, which is why callers also check the size.
bool parseInts(const std::string& s, std::vector<int>& out) {
  std::stringstream ss(s);
  std::string part;
  while (std::getline(ss, part, ',')) {
    try {
      size_t used = 0;
      const int v = std::stoi(part, &used);
      // stoi stops quietly at the first character that is not a digit, so the remainder has to be
      // looked at: for "4x" used is 1 and the x makes the whole list fail.
      if (part.find_first_not_of(" \t", used) != std::string::npos) return false;
      out.push_back(v);
    } catch (...) {
      return false;
    }
  }
  return true;
}

// "x,z;x,z" (tray order), "x,y,z;..." (tray order, landing level checked) or
// "i:x,y,z;..." (tray block i, in the order listed).
bool parseDrops(const std::string& text, bool columnsOnly, std::vector<DropRequest>& drops, std::string* error) {
  // Fills drops from the text and stops at the first bad item with a message in error, which must
  // not be null. Drops parsed before that item stay in the list, so callers should use it only
  // after a true result.
  std::stringstream ss(text);
  std::string item;
  int next = 0;
  while (std::getline(ss, item, ';')) {
    // Blank items are skipped without advancing next, so a closing semicolon does no harm and
    // "1,2;;3,4" still means tray blocks 0 and 1.
    if (item.find_first_not_of(" \t") == std::string::npos) continue;
    DropRequest d;
    d.trayIndex = next;
    const auto colon = item.find(':');
    if (colon != std::string::npos) {
      std::vector<int> idx;
      // An index prefix belongs to the three-number form only. With columnsOnly set, any colon
      // makes the item bad, and otherwise exactly one integer must stand before it.
      if (columnsOnly || !parseInts(item.substr(0, colon), idx) || idx.size() != 1) {
        *error = "bad drop \"" + item + "\"";
        return false;
      }
      d.trayIndex = idx[0];
      item = item.substr(colon + 1);
    }
    std::vector<int> v;
    // After the prefix is cut off, the item must hold two numbers (x, z) or three (x, level, z).
    // In the short form d.level keeps its default, so no landing level is asked for.
    if (!parseInts(item, v) || v.size() != (columnsOnly ? 2u : 3u)) {
      *error = "bad drop \"" + item + "\": expected " + (columnsOnly ? "x,z" : "x,y,z");
      return false;
    }
    d.x = v[0];
    if (columnsOnly) {
      d.z = v[1];
    } else {
      d.level = v[1];
      d.z = v[2];
    }
    drops.push_back(d);
    // next counts items, not unused blocks, so it moves on after an item with its own index too.
    // In "2:0,1,0;3,1,0" the first item takes tray block 2 and the second takes block 1.
    ++next;
  }
  return true;
}

// Reports a solve. The totals describe the whole search either way; all only decides how many
// solutions are listed and under which key.
value solveJson(const SolveResult& s, bool all) {
  object o;
  o["solvable"] = value(s.solvable);
  o["complete"] = value(s.complete);
  o["best_steps"] = num(s.bestSteps);
  o["solution_count"] = num(s.solutionCount);
  o["nodes"] = num(double(s.nodes));
  o["walks"] = num(double(s.walks));
  o["dead_ends"] = num(double(s.deadEnds));
  o["dead_end_rate"] = num(s.deadEndRate());
  array sols;
  for (const auto& sol : s.solutions) {
    object so;
    so["steps"] = num(sol.steps);
    so["stars"] = num(sol.stars);
    so["free_blocks"] = num(sol.freeBlocks);
    so["placements"] = placementsJson(sol.placements);
    sols.push_back(value(so));
    if (!all) break;
  }
  // With all set, "solutions" is an array and may be empty. Otherwise "best" is a single object
  // taken from the front of s.solutions, or null when there is none, so readers must allow for
  // null.
  o[all ? "solutions" : "best"] = all ? value(sols) : (sols.empty() ? value() : sols.front());
  return value(o);
}

// Names the mechanics found on the board and in the tray. The set drops repeats and sorts the
// names. Ids are matched by range, so this relies on the block ids of one family being
// consecutive, and where ranges meet the earlier branch wins.
std::vector<std::string> mechanics(const StageData& s) {
  std::set<std::string> m;
  auto add = [&](int id) {
    if (isStairs(id)) m.insert("stairs");
    else if (id >= ARROW_BACK_LEFT && id <= ARROW_FRONT_LEFT) m.insert("arrow");
    else if (id == SEAT) m.insert("seat");
    else if (id == JUMP_PAD) m.insert("jump_pad");
    else if (id >= RED_SWITCH && id <= RED_BLOCK_DOWN) m.insert("red_switch");
    else if (id >= BLUE_SWITCH && id <= BLUE_BLOCK_DOWN) m.insert("blue_switch");
    else if (isSnow(id)) m.insert("snow");
    else if (id >= RED_ARROW_BACK_LEFT && id <= RED_ARROW_FRONT_LEFT) m.insert("red_arrow");
    else if (id >= BLUE_ARROW_BACK_LEFT && id <= BLUE_ARROW_FRONT_LEFT) m.insert("blue_arrow");
  };
  for (int id : s.board.cells()) add(id);
  for (int id : s.haveBlock) add(id);
  return {m.begin(), m.end()};
}

// Prints the reason, if there is one, and then the usage text. It returns 2 so that callers can
// write return usage(...) and leave with the code for a wrong command line.
int usage(std::ostream& err, const std::string& why) {
  if (!why.empty()) err << "nekomichi-stage: " << why << "\n";
  err << kUsage;
  return 2;
}

int runGenerate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  GenerateOptions o;
  int count = 1;
  std::string outDir;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      out << kUsage;
      return 0;
    }
    // Past the help flags, every generate option takes a value, so the check is made once here. An
    // option without a value would have to be handled above this line, or it would swallow the
    // next argument.
    if (i + 1 >= args.size()) return usage(err, "option " + a + " needs a value");
    const std::string v = args[++i];
    std::vector<int> n;
    // Accepts v only as a single integer within lo and hi, both included. dst is written only on
    // success, so a refused value leaves the option as it was.
    auto number = [&](int& dst, int lo, int hi) {
      n.clear();
      if (!parseInts(v, n) || n.size() != 1 || n[0] < lo || n[0] > hi) return false;
      dst = n[0];
      return true;
    };
    int seed = 0;
    if (a == "--seed") {
      // The seed is read as an int, so it ends at 2147483647. With at most 100000 stages the
      // largest seed used is 2147483647 + 99999, which still fits the unsigned 32-bit field it is
      // stored in.
      if (!number(seed, 0, INT_MAX)) return usage(err, "--seed needs a number");
      o.seed = uint32_t(seed);
    } else if (a == "--count") {
      if (!number(count, 1, 100000)) return usage(err, "--count needs a positive number");
    } else if (a == "--levels") {
      if (!number(o.levels, 3, 9)) return usage(err, "--levels needs 3 to 9");
    } else if (a == "--tray") {
      if (!number(o.tray, 1, 7)) return usage(err, "--tray needs 1 to 7");
    } else if (a == "--min-steps") {
      if (!number(o.minSteps, 1, 200)) return usage(err, "--min-steps needs a number");
    } else if (a == "--size") {
      const auto xpos = v.find('x');
      std::vector<int> r, c;
      // "5x4" means 5 rows and 4 columns. Rows start at 2 and columns at 1, both ending at
      // kMaxExtent. The size checks also catch "5x", where the part after the x parses
      // successfully into an empty list.
      if (xpos == std::string::npos || !parseInts(v.substr(0, xpos), r) || !parseInts(v.substr(xpos + 1), c) ||
          r.size() != 1 || c.size() != 1 || r[0] < 2 || c[0] < 1 || r[0] > kMaxExtent || c[0] > kMaxExtent)
        return usage(err, "--size needs RxC within 9x9");
      o.rows = r[0];
      o.cols = c[0];
    } else if (a == "--mechanics") {
      std::stringstream ss(v);
      std::string m;
      static const std::set<std::string> known{"wall", "ledge", "stairs", "arrow", "jump_pad", "seat", "red_switch",
                                               "blue_switch", "red_arrow", "blue_arrow", "snow"};
      while (std::getline(ss, m, ','))
        if (!m.empty()) {
          if (!known.count(m)) return usage(err, "unknown mechanic " + m);
          o.mechanics.push_back(m);
        }
    } else if (a == "--extras") {
      std::stringstream ss(v);
      std::string m;
      while (std::getline(ss, m, ','))
        if (!m.empty()) o.extras.push_back(m);
    } else if (a == "--attempts") {
      if (!number(o.attempts, 1, 1000000)) return usage(err, "--attempts needs a number");
    } else if (a == "--out") {
      outDir = v;
    } else if (a == "--insight") {
      o.insight = v == "1";
    } else if (a == "--non-trivial") {
      o.nonTrivial = v == "1";
    } else {
      return usage(err, "unknown option " + a + " for generate");
    }
  }
  // Without a folder the stage text goes straight to the output stream, where a second stage would
  // run into the first, so several stages need files.
  if (outDir.empty() && count != 1) return usage(err, "--count above 1 needs --out");
  array made;
  int rc = 0;
  const uint32_t first = o.seed;
  for (int i = 0; i < count; ++i) {
    // Stage i uses the starting seed plus i: seed 40 with count 3 tries 40, 41 and 42. A seed that
    // yields nothing is reported and sets the exit code to 1, but the later seeds are still tried.
    o.seed = first + uint32_t(i);
    GenerateStats st;
    const StageData s = generateStage(o, &st);
    if (s.isEmpty()) {
      err << "seed " << o.seed << ": no stage passed after " << st.attempts << " candidates (unbuilt " << st.unbuilt
          << ", plugged " << st.plugged << ", unproven " << st.unproven << ", too many ways " << st.tooMany
          << ", spare blocks " << st.spare << ", short " << st.tooShort << ", unneeded " << st.unneeded << ", hint " << st.badHint << ", hidden "
          << st.hidden << ", unmet " << st.unmet << ", dummy " << st.dummy << ", no wall " << st.noWall
          << ", idle seat " << st.idleSeat << ")\n";
      rc = 1;
      continue;
    }
    const std::string text = writeStage(s);
    // Only a count of 1 can get here without a folder, so returning inside the loop loses no
    // stage. It also keeps the JSON summary out of the output, which then holds nothing but the
    // stage file.
    if (outDir.empty()) {
      out << text;
      return 0;
    }
    std::error_code ec;
    // The error code is not examined here: if the folder could not be made, opening the file
    // inside it fails and the check after the write reports the path.
    std::filesystem::create_directories(outDir, ec);
    const std::string path = outDir + "/stage_" + std::to_string(o.seed) + ".json";
    std::ofstream f(path, std::ios::binary);
    f << text;
    if (!f) {
      err << path << ": cannot write\n";
      return 1;
    }
    object e;
    e["file"] = value(path);
    e["seed"] = num(o.seed);
    e["best_steps"] = num(s.starRank[0]);
    e["tray"] = num(double(s.haveBlock.size()));
    e["candidates"] = num(st.attempts);
    e["solver_nodes"] = num(double(st.solverNodes));
    e["rung"] = num(climbLadder(s).rung);
    made.push_back(value(e));
  }
  object top;
  top["stages"] = value(made);
  print(out, value(top));
  return rc;
}

// A table per folder (one folder holds one level) and, when asked, one
// picture of its boards; with --table, the set's figures after the tables.
int reportSet(const std::vector<std::string>& files, bool table, const std::string& pngDir,
              const std::string& resources, std::ostream& out, std::ostream& err) {
  // Groups are keyed by the name of the folder directly above each file, not by its full path, so
  // files from two folders of the same name end up in one table. The map sorts names as text,
  // which puts "10" before "2".
  std::map<std::string, std::vector<std::string>> groups;
  for (const auto& f : files) groups[std::filesystem::path(f).parent_path().filename().string()].push_back(f);
  int rc = 0;
  std::vector<std::vector<StageData>> levels;
  std::vector<std::vector<std::string>> stems;
  std::vector<std::string> names;
  for (auto& [name, list] : groups) {
    std::sort(list.begin(), list.end());
    // levels, stems and names grow together and share the index g, which also indexes
    // figures.stages. The entry is added before any file is read, so a folder whose files all fail
    // still has its place, with no stages in it.
    levels.emplace_back();
    stems.emplace_back();
    names.push_back(name.empty() ? "." : name);
    for (const auto& f : list) {
      StageData s;
      std::string why;
      // A file that cannot be loaded is left out of both levels and stems, which keeps index i
      // pointing at the same stage in each. The report carries on with the others and ends with
      // exit code 1.
      if (!loadStage(f, s, &why)) {
        err << f << ": " << why << "\n";
        rc = 1;
        continue;
      }
      levels.back().push_back(std::move(s));
      stems.back().push_back(std::filesystem::path(f).stem().string());
    }
  }
  // hardware_concurrency may return 0 when the count is unknown, so at least one thread is asked
  // for.
  const int threads = int(std::max(1u, std::thread::hardware_concurrency()));
  // The whole set is measured before anything is printed, since the closing figures span all
  // folders. The loop below only picks its rows out of the result.
  const SetFigures figures = measureSet(levels, names, threads);
  std::string curve;  // one line a level: the curve across the set
  for (size_t g = 0; g < levels.size(); ++g) {
    std::set<std::string> met;
    std::vector<std::string> captions;
    if (table) {
      out << "== " << names[g] << " ==\n";
      char head[200];
      // These column widths are repeated in the row format below and have to be changed together
      // with it, or the headings no longer stand over their figures.
      std::snprintf(head, sizeof head, "%-16s %-7s %4s %5s %8s %6s %4s %6s %-9s %7s  %s\n", "stage", "size", "tray",
                    "steps", "nodes", "dead%", "sols", "score", "rung", "ladder", "mechanics met / insight");
      out << head;
    }
    double sum = 0;
    int trayMin = 99, trayMax = 0;
    for (size_t i = 0; i < levels[g].size(); ++i) {
      const StageData& s = levels[g][i];
      const StageFigures& sf = figures.stages[g][i];
      const Difficulty d = measureDifficulty(s);
      sum += d.score;
      trayMin = std::min(trayMin, d.tray);
      trayMax = std::max(trayMax, d.tray);
      std::string mech;
      for (const auto& m : sf.met) mech += (mech.empty() ? "" : ",") + m;
      met.insert(sf.met.begin(), sf.met.end());
      std::string insight;
      for (const auto& m : sf.roles.insights()) insight += (insight.empty() ? "" : ",") + m;
      if (table) {
        char line[400];
        const std::string size = std::to_string(s.board.getRows()) + "x" + std::to_string(s.board.getCols()) + "x" +
                                 std::to_string(s.board.getLevels());
        // The 64-bit counts are cast to long long because the printf specifier for int64_t differs
        // between platforms. The dead-end rate is a fraction shown as a percentage: 0.25 prints as
        // 25.0. snprintf cuts a row that is too long for the buffer instead of writing past it.
        std::snprintf(line, sizeof line, "%-16s %-7s %4d %5d %8lld %6.1f %4d %6.2f %-9s %7lld  %s / %s\n",
                      stems[g][i].c_str(), size.c_str(), d.tray, d.steps, (long long)d.nodes, 100.0 * d.deadEndRate,
                      d.solutions, d.score, rungName(sf.rung), (long long)sf.nodes, mech.empty() ? "-" : mech.c_str(),
                      insight.empty() ? "-" : insight.c_str());
        out << line;
      }
      captions.push_back(stems[g][i] + "  tray " + std::to_string(d.tray) + "  steps " + std::to_string(d.steps) +
                         "  " + rungName(sf.rung));
    }
    // A folder with no loaded stage has to be skipped here: the mean would divide by zero and the
    // tray range would show its starting values, 99 to 0.
    if (table && !levels[g].empty()) {
      char line[300];
      std::snprintf(line, sizeof line, "   %zu stages, tray %d..%d, mean score %.2f\n\n", levels[g].size(), trayMin,
                    trayMax, sum / double(levels[g].size()));
      out << line;
      std::string all;
      for (const auto& m : met) all += (all.empty() ? "" : ",") + m;
      // The buffer is used again for the folder's line in the curve. That line is only collected
      // here and printed after the last folder, so the levels can be compared one under the other.
      std::snprintf(line, sizeof line, "%-12s tray %d..%d  mean score %6.2f  %s\n", names[g].c_str(), trayMin,
                    trayMax, sum / double(levels[g].size()), all.c_str());
      curve += line;
    }
    if (!pngDir.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(pngDir, ec);
      // Files given without a folder are grouped under ".", which would make a poor file name, so
      // their picture is called stages.png.
      const std::string png = (std::filesystem::path(pngDir) / ((names[g] == "." ? "stages" : names[g]) + ".png")).string();
      std::string why;
      if (!renderStrip(levels[g], captions, resources, png, &why)) {
        err << why << "\n";
        rc = 1;
      }
    }
  }
  // With a single folder the curve would only repeat the summary under its table, so it is left
  // out.
  if (table && groups.size() > 1) out << "== curve ==\n" << curve;
  if (table) {
    out << "== strategy ==\n";
    printFigures(out, figures);
  }
  return rc;
}

}  // namespace

// Reads and parses one stage file; a false result comes with a reason in error, which may be null.
// The scramble key and the ".dat" extension are set on the shared FileUtils instance and must be
// in place before getDataFromFile is called.
bool loadStage(const std::string& path, StageData& stage, std::string* error) {
  auto* fu = engine::FileUtils::getInstance();
  fu->setEncryptKey(neko::deployment::kSCRAMBLE_KEY);
  fu->setEncryptExtension(".dat");
  std::error_code ec;
  const std::string full = std::filesystem::absolute(path, ec).string();
  // Missing paths and folders are both refused here, ahead of the read. The stage is reset so that
  // a caller reusing the object does not go on with the previous file's data.
  if (ec || !std::filesystem::is_regular_file(full, ec)) {
    if (error) *error = "cannot read file";
    stage = StageData{};
    return false;
  }
  const auto bytes = fu->getDataFromFile(full);
  return parseStage(std::string(bytes.begin(), bytes.end()), stage, error);
}

// Gathers every problem instead of stopping at the first, so one run shows all there is to repair.
// An empty list means the stage passed.
std::vector<std::string> checkStage(const StageData& s) {
  std::vector<std::string> problems;
  // Stairs under something solid (or a coloured block that can become solid)
  // would put the climbing cat inside that block.
  for (const Cell& c : stairsUnderBlocks(s.board))
    problems.push_back("stairs at " + std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.z) +
                       " have a block above them");
  if (s.haveBlock.size() > 7) problems.push_back("tray holds " + std::to_string(s.haveBlock.size()) + " blocks, at most 7 fit");
  const auto& r = s.starRank;
  // Equal limits are allowed: 12, 12, 15 passes, while 12, 10, 15 and anything starting with 0 is
  // reported.
  if (!(r[0] >= 1 && r[0] <= r[1] && r[1] <= r[2]))
    problems.push_back("star limits " + std::to_string(r[0]) + ", " + std::to_string(r[1]) + ", " +
                       std::to_string(r[2]) + " are not rising");

  const SolveResult sol = solve(s);
  // Reported apart from solvability because a search that gave up proves nothing about the boards
  // it did not reach. When both messages appear, the second only means that no solution was found
  // before the search ended.
  if (!sol.complete) problems.push_back("search gave up after " + std::to_string(sol.nodes) + " boards");
  if (!sol.solvable) {
    problems.push_back("no drop sequence clears the stage");
  } else if (sol.bestSteps > r[0]) {
    problems.push_back("best solution takes " + std::to_string(sol.bestSteps) + " steps, above the three-star limit " +
                       std::to_string(r[0]));
  }

  // The hint is played only when it has one entry for each tray block; with a different number the
  // simulation is skipped and the count itself is the problem.
  if (s.hints.size() != s.haveBlock.size()) {
    problems.push_back("hint has " + std::to_string(s.hints.size()) + " usable entries for " +
                       std::to_string(s.haveBlock.size()) + " tray blocks");
  } else {
    const SimResult h = simulate(s, hintDrops(s));
    // The order of the tests matters: whether the walk cleared is asked only once the drops were
    // accepted, and the stars only once it cleared. One hint therefore gives one message at most.
    if (!h.ok) problems.push_back("hint: " + h.error);
    else if (!h.cleared()) problems.push_back(std::string("hint does not clear (") + failureName(h.failure) + ")");
    else if (h.stars < 3) problems.push_back("hint clears with " + std::to_string(h.stars) + " stars, not 3");
  }
  // The player must see every cell the puzzle is read from.
  for (const HiddenCell& hc : findHiddenCells(s)) problems.push_back("hidden: " + describe(hc));
  return problems;
}

namespace {

// encode FILE, decode CODE, daily YYYY-MM-DD.
int runCode(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // run() calls this only with a command name in args[0], so the access needs no check. Each of
  // the three commands takes exactly one argument after it.
  const std::string& cmd = args[0];
  if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) {
    out << kUsage;
    return 0;
  }
  const char* what = cmd == "encode" ? "FILE" : cmd == "decode" ? "CODE" : "YYYY-MM-DD";
  if (args.size() != 2) return usage(err, cmd + " takes one " + what);
  const std::string& arg = args[1];
  std::string why;
  if (cmd == "encode") {
    StageData s;
    std::string code;
    // Loading and encoding share why and the exit path. The second call runs only if the first
    // succeeded, so the message belongs to the step that failed.
    if (!loadStage(arg, s, &why) || !encodeStageCode(s, code, &why)) {
      err << arg << ": " << why << "\n";
      return 1;
    }
    out << code << "\n";
    return 0;
  }
  if (cmd == "decode") {
    StageData s;
    if (!decodeStageCode(arg, s, &why)) {
      err << "nekomichi-stage: " << why << "\n";
      return 1;
    }
    out << writeStage(s);
    return 0;
  }
  CivilDate date;
  // A date that does not parse is a mistake in the command line and gives 2; a valid date for
  // which no stage was made gives 1 below.
  if (!parseDate(arg, date)) return usage(err, "daily needs a date YYYY-MM-DD that exists, not \"" + arg + "\"");
  DailyStats st;
  const StageData s = dailyStage(date, &st);
  if (s.isEmpty()) {
    err << formatDate(date) << ": no stage passed within the budget (" << st.attempts << " attempts)\n";
    return 1;
  }
  out << writeStage(s);
  return 0;
}

}  // namespace

// Entry point of the tool. args starts with the command, without the program name. The branches
// are tried in order, and a name that matches none of them reaches the last line.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return usage(err, "no command");
  const std::string& cmd = args[0];
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    out << kUsage;
    return 0;
  }
  if (cmd == "generate") return runGenerate(args, out, err);
  if (cmd == "encode" || cmd == "decode" || cmd == "daily") return runCode(args, out, err);
  if (cmd == "build-set" || cmd == "pack") {
    // pack starts with an empty output folder so that leaving out --out can be noticed, whereas
    // build-set falls back on the content folders named in the usage text.
    std::string plan = "content/lists/levels.json", outDir = cmd == "pack" ? "" : "content/stages", content;
    int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    std::set<int> only;
    bool remakeHidden = false;
    std::vector<std::pair<int, int>> remake;
    for (size_t i = 1; i < args.size(); ++i) {
      const std::string& a = args[i];
      // Handled before the test for a following value because this flag has none; further down it
      // would take the next argument as its own.
      if (a == "--remake-hidden" && cmd == "build-set") {
        remakeHidden = true;
        continue;
      }
      if (i + 1 >= args.size()) return usage(err, "option " + a + " needs a value");
      const std::string& v = args[++i];
      if (a == "--plan" && cmd == "build-set") plan = v;
      else if (a == "--remake" && cmd == "build-set") {
        std::vector<int> n;
        // The numbers come in pairs, so "1,3,2" is refused. Both count from 1 on the command line
        // and from 0 inside: "2,5" is stored as level 1, stage 4.
        if (!parseInts(v, n) || n.empty() || n.size() % 2) return usage(err, "--remake needs LEVEL,STAGE pairs");
        for (size_t k = 0; k < n.size(); k += 2) {
          if (n[k] < 1 || n[k + 1] < 1) return usage(err, "--remake needs numbers from 1");
          remake.push_back({n[k] - 1, n[k + 1] - 1});
        }
      }
      else if (a == "--out") outDir = v;
      else if (a == "--content" && cmd == "pack") content = v;
      else if (a == "--levels" && cmd == "build-set") {
        std::vector<int> n;
        if (!parseInts(v, n)) return usage(err, "--levels needs numbers from 1");
        for (int l : n) {
          if (l < 1) return usage(err, "--levels needs numbers from 1");
          only.insert(l - 1);
        }
      }
      else if (a == "--threads" && cmd == "build-set") {
        std::vector<int> n;
        if (!parseInts(v, n) || n.size() != 1 || n[0] < 1) return usage(err, "--threads needs a number");
        threads = n[0];
      } else {
        return usage(err, "unknown option " + a + " for " + cmd);
      }
    }
    if (cmd == "pack") {
      if (content.empty() || outDir.empty()) return usage(err, "pack needs --content and --out");
      return packContent(content, outDir, err) ? 0 : 1;
    }
    // remakeStages takes single stages and buildSet takes whole levels. Only one of them runs, so
    // a level filter beside the remake options would have no effect and is refused instead.
    if ((remakeHidden || !remake.empty()) && !only.empty())
      return usage(err, "--remake and --remake-hidden take no --levels");
    SetPlan p;
    std::string why;
    if (!loadPlan(plan, p, &why)) {
      err << plan << ": " << why << "\n";
      return 1;
    }
    if (remakeHidden || !remake.empty()) {
      if (remakeHidden) {
        // The stages found in the output folder are added to those named with --remake, so both
        // options can be used in one run.
        const auto hidden = findHiddenStages(p, outDir, err);
        err << hidden.size() << " stages hide a cell the player needs" << std::endl;
        remake.insert(remake.end(), hidden.begin(), hidden.end());
      }
      return remakeStages(p, outDir, remake, threads, err) ? 0 : 1;
    }
    return buildSet(p, outDir, threads, err, only) ? 0 : 1;
  }
  std::vector<std::string> files;
  std::string placements, place;
  bool all = false, useHint = false, havePlacements = false, havePlace = false, table = false;
  std::string pngDir, resources;
  // The default is taken from SolveOptions, so the tool follows the solver's own limit unless
  // --max-nodes is given.
  int64_t maxNodes = SolveOptions{}.maxNodes;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the value and moves i past it, so the loop does not read it again
    // as an option or a file. It returns false when the option is the last argument.
    auto needValue = [&](std::string& dst) {
      if (i + 1 >= args.size()) return false;
      dst = args[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      out << kUsage;
      return 0;
    } else if (a == "--all" && cmd == "solve") {
      all = true;
    } else if (a == "--max-nodes" && cmd == "solve") {
      std::string v;
      if (!needValue(v)) return usage(err, "--max-nodes needs a number");
      try {
        maxNodes = std::stoll(v);
      } catch (...) {
        return usage(err, "--max-nodes needs a number");
      }
    } else if (a == "--placements" && cmd == "simulate") {
      if (!needValue(placements)) return usage(err, "--placements needs \"x,z;...\"");
      havePlacements = true;
    } else if (a == "--place" && cmd == "simulate") {
      if (!needValue(place)) return usage(err, "--place needs \"x,y,z;...\"");
      havePlace = true;
    } else if (a == "--hint" && cmd == "simulate") {
      useHint = true;
    } else if (a == "--table" && cmd == "report") {
      table = true;
    } else if ((a == "--png" || a == "--resources") && cmd == "report") {
      if (!needValue(a == "--png" ? pngDir : resources)) return usage(err, a + " needs a folder");
    } else if (!a.empty() && a[0] == '-') {
      // Options are matched together with their command, so --all after check lands here as
      // unknown. A file whose name begins with a dash has to be given with a path, such as
      // ./-a.json.
      return usage(err, "unknown option " + a + " for " + cmd);
    } else {
      files.push_back(a);
    }
  }

  if (cmd == "simulate" || cmd == "solve") {
    if (files.size() != 1) return usage(err, cmd + " takes one file");
    // The three ways of naming drops exclude one another, but none is required: simulate without
    // them walks the board with an empty drop list.
    if (int(havePlacements) + int(havePlace) + int(useHint) > 1)
      return usage(err, "use one of --placements, --place and --hint");
    std::vector<DropRequest> drops;
    std::string why;
    // The drop text is parsed before the file is opened, so a typing mistake gives the usage text
    // and 2 even when the file is unreadable too.
    if (havePlacements && !parseDrops(placements, true, drops, &why)) return usage(err, why);
    if (havePlace && !parseDrops(place, false, drops, &why)) return usage(err, why);
    StageData s;
    if (!loadStage(files[0], s, &why)) {
      err << files[0] << ": " << why << "\n";
      return 1;
    }
    if (cmd == "solve") {
      SolveOptions o;
      o.all = all;
      o.maxNodes = maxNodes;
      value v = solveJson(solve(s, o), all);
      // get returns a reference into v, so the file name is added to the finished object without
      // building it again.
      v.get<object>()["file"] = value(files[0]);
      print(out, v);
      return 0;
    }
    // The hint is part of the stage, so these drops can be filled in only after loading, unlike
    // those from the command line.
    if (useHint) drops = hintDrops(s);
    const SimResult r = simulate(s, drops, true);
    object o;
    o["file"] = value(files[0]);
    // Drops that could not be carried out are an error with exit code 1. A walk that ran and
    // missed the goal is a valid result: it is printed with outcome "fail" and returns 0, so a
    // script has to read the outcome.
    if (!r.ok) {
      o["error"] = value(r.error);
      o["placements"] = placementsJson(r.placements);
      print(out, value(o));
      err << files[0] << ": " << r.error << "\n";
      return 1;
    }
    o["outcome"] = value(r.cleared() ? "clear" : "fail");
    o["reason"] = value(r.cleared() ? "goal" : failureName(r.failure));
    o["steps"] = num(r.steps);
    o["stars"] = num(r.stars);
    o["unplaced"] = num(r.unplaced);
    o["placements"] = placementsJson(r.placements);
    array path;
    for (const auto& p : r.path) path.push_back(vecJson(p));
    o["path"] = value(path);
    array trace;
    for (const auto& st : r.trace) trace.push_back(stepJson(st));
    o["trace"] = value(trace);
    print(out, value(o));
    return 0;
  }

  // This form of report has to be caught before the JSON form below, which answers to the same
  // command name. --resources alone does not lead here.
  if (cmd == "report" && (table || !pngDir.empty())) {
    if (files.empty()) return usage(err, "report needs at least one file");
    if (!pngDir.empty() && resources.empty()) return usage(err, "--png needs --resources");
    return reportSet(files, table, pngDir, resources, out, err);
  }
  if (cmd == "check" || cmd == "report") {
    if (files.empty()) return usage(err, cmd + " needs at least one file");
    int rc = 0;
    array results;
    for (const auto& f : files) {
      StageData s;
      std::string why;
      object o;
      o["file"] = value(f);
      // An unreadable file still gets its entry in the results, with ok false and the reason as
      // its one problem, so each file on the command line can be found in the output.
      if (!loadStage(f, s, &why)) {
        err << f << ": " << why << "\n";
        o["ok"] = value(false);
        o["problems"] = value(array{value(why)});
        results.push_back(value(o));
        rc = 1;
        continue;
      }
      if (cmd == "check") {
        const auto problems = checkStage(s);
        array pa;
        for (const auto& p : problems) {
          err << f << ": " << p << "\n";
          pa.push_back(value(p));
        }
        o["ok"] = value(problems.empty());
        o["problems"] = value(pa);
        if (!problems.empty()) rc = 1;
      } else {
        const SolveResult sol = solve(s);
        o["levels"] = num(s.board.getLevels());
        o["rows"] = num(s.board.getRows());
        o["cols"] = num(s.board.getCols());
        o["tray"] = num(double(s.haveBlock.size()));
        array ids;
        for (int id : s.haveBlock) ids.push_back(num(id));
        o["tray_ids"] = value(ids);
        array sr;
        for (int v : s.starRank) sr.push_back(num(v));
        o["star_rank"] = value(sr);
        array mech;
        for (const auto& m : mechanics(s)) mech.push_back(value(m));
        o["mechanics"] = value(mech);
        o["solvable"] = value(sol.solvable);
        o["complete"] = value(sol.complete);
        o["best_steps"] = num(sol.bestSteps);
        o["solution_count"] = num(sol.solutionCount);
        o["nodes"] = num(double(sol.nodes));
        o["walks"] = num(double(sol.walks));
        o["dead_ends"] = num(double(sol.deadEnds));
        o["dead_end_rate"] = num(sol.deadEndRate());
        const SimResult h = simulate(s, hintDrops(s));
        // -1 stands for a hint that could not be played or did not clear, which keeps it apart
        // from a real step count. It does not affect the exit code.
        o["hint_steps"] = num(h.ok && h.cleared() ? h.steps : -1);
        const LadderResult ladder = climbLadder(s);
        o["rung"] = num(ladder.rung);
        o["rung_name"] = value(rungName(ladder.rung));
        o["ladder_nodes"] = num(double(ladder.totalNodes()));
        array insight;
        // The roles are worked out from where the hint puts the blocks, so the insight listed
        // describes that solution and not every way through the stage.
        for (const auto& m : blockRoles(s, hintPlacements(s)).insights()) insight.push_back(value(m));
        o["insight"] = value(insight);
        // In a report only a stage without a solution, or a file that fails to load, turns the
        // exit code to 1; check does so for any problem it finds.
        if (!sol.solvable) rc = 1;
      }
      results.push_back(value(o));
    }
    object top;
    top["files"] = value(results);
    print(out, value(top));
    return rc;
  }
  return usage(err, "unknown command " + cmd);
}

}  // namespace stagetool
