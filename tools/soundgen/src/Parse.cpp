/*
 * Turns the words of a text file into checked values: numbers, MIDI notes, chord intervals and
 * instrument parameters. splitLines keeps each line's number with its words, so that later stages
 * can report where a problem is. The small parsers return false and leave the wording of the error
 * to their caller, while parseParams builds on them and throws ParseError itself.
 */
#include "Parse.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace soundgen {

ParseError::ParseError(const std::string& file, int line, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message), file_(file), line_(line) {}

std::vector<Line> splitLines(const std::string& text) {
  std::vector<Line> lines;
  std::istringstream in(text);
  std::string raw;
  int n = 0;
  while (std::getline(in, raw)) {
    // Blank lines are counted too, although they are not returned, so the numbers match what an
    // editor shows.
    ++n;
    auto hash = raw.find('#');
    if (hash != std::string::npos) raw.erase(hash);
    std::istringstream ws(raw);
    Line l;
    l.number = n;
    std::string w;
    while (ws >> w) l.words.push_back(w);
    if (!l.words.empty()) lines.push_back(std::move(l));
  }
  return lines;
}

std::string readTextFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw ParseError(path, 0, "cannot open file");
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

namespace {
bool parsePlain(const std::string& s, double& out) {
  // Without this test an empty string would pass, since strtod stops at its start, which is also
  // its end.
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // The whole string must be consumed, so "3x" fails. The last two tests reject NaN, which differs
  // from itself, and infinity, whose difference with itself is not zero.
  return errno == 0 && end == s.c_str() + s.size() && out == out && out - out == 0.0;
}
}  // namespace

bool parseNumber(const std::string& s, double& out) {
  auto slash = s.find('/');
  if (slash == std::string::npos) return parsePlain(s, out);
  double a, b;
  // Both halves must be plain numbers, so "1/2/3" fails on "2/3". `out` is written only on success
  // here.
  if (!parsePlain(s.substr(0, slash), a) || !parsePlain(s.substr(slash + 1), b) || b == 0) return false;
  out = a / b;
  return true;
}

namespace {
// Letter plus accidentals at the start of s; returns characters consumed or 0.
size_t parsePitchClass(const std::string& s, int& pc) {
  static const int kBase[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  if (s.empty() || s[0] < 'A' || s[0] > 'G') return 0;
  pc = kBase[s[0] - 'A'];
  size_t i = 1;
  while (i < s.size() && (s[i] == '#' || s[i] == 'b')) {
    pc += s[i] == '#' ? 1 : -1;
    ++i;
  }
  // The remainder of a negative number is negative in C++, hence the second step: Cb gives -1,
  // which becomes 11.
  pc = (pc % 12 + 12) % 12;
  return i;
}
}  // namespace

bool parseNote(const std::string& s, int& midi) {
  int pc;
  size_t i = parsePitchClass(s, pc);
  if (i == 0 || i >= s.size()) return false;
  // Octave is computed from the letter alone so "Cb4" is B3 and "B#3" is C4.
  int letterPc;
  parsePitchClass(s.substr(0, 1), letterPc);
  int accidental = 0;
  for (size_t k = 1; k < i; ++k) accidental += s[k] == '#' ? 1 : -1;
  std::string oct = s.substr(i);
  if (oct.empty() || oct.size() > 2) return false;
  for (size_t k = 0; k < oct.size(); ++k)
    if (!(std::isdigit(static_cast<unsigned char>(oct[k])) || (k == 0 && oct[k] == '-'))) return false;
  int o = std::atoi(oct.c_str());
  // "Cb4" gives 5 * 12 + 0 - 1 = 59; the wrapped class 11 would have given 71, an octave too high.
  // The accepted range runs from C-1 (0) to G9 (127).
  midi = (o + 1) * 12 + letterPc + accidental;
  return midi >= 0 && midi <= 127;
}

bool parseChord(const std::string& s, int& rootPc, std::vector<int>& intervals) {
  size_t i = parsePitchClass(s, rootPc);
  if (i == 0) return false;
  static const std::pair<const char*, std::vector<int>> kQualities[] = {
      {"", {0, 4, 7}},          {"m", {0, 3, 7}},          {"7", {0, 4, 7, 10}},
      {"maj7", {0, 4, 7, 11}},  {"m7", {0, 3, 7, 10}},     {"6", {0, 4, 7, 9}},
      {"m6", {0, 3, 7, 9}},     {"sus2", {0, 2, 7}},       {"sus4", {0, 5, 7}},
      {"add9", {0, 4, 7, 14}},  {"dim", {0, 3, 6}},        {"aug", {0, 4, 8}},
      {"7sus4", {0, 5, 7, 10}}, {"maj9", {0, 4, 7, 11, 14}}, {"m9", {0, 3, 7, 10, 14}},
  };
  // The rest of the symbol must equal a table entry exactly, so the order of the table does not
  // matter and "m" cannot swallow "m7". Ninths are stored as 14, an octave above the second, so
  // intervals can exceed 11.
  std::string q = s.substr(i);
  for (const auto& [name, iv] : kQualities) {
    if (q == name) {
      intervals = iv;
      return true;
    }
  }
  return false;
}

namespace {
// Sane limits per parameter, so a slip such as len=1e9 fails with its line
// instead of asking for terabytes of samples.
struct Range {
  const char* key;
  double lo, hi;
};
const Range kRanges[] = {
    {"decay", 0, 30},     {"release", 0, 30},   {"attack", 0, 30},     {"glide", 0, 30},
    {"len", 0, 30},       {"at", 0, 30},        {"vibdecay", 0, 30},   {"sweep", 0, 30},
    {"freq", 20, 20000},  {"to", 0, 20000},     {"lp", 0, 22050},      {"lpto", 0, 22050},
    {"hp", 0, 22050},     {"hpto", 0, 22050},   {"high", 20, 20000},   {"low", 20, 20000},
    {"cutoff", 20, 22050}, {"vib", 0, 100},     {"flutter", 0, 1000},  {"flutterdepth", 0, 1},
    {"bright", 0, 1},     {"hardness", 0, 2},   {"click", 0, 2},       {"curve", 0, 2},
    {"q", 0.05, 20},      {"vibdepth", 0, 24},  {"detune", 0, 100},    {"gain", 0, 4},
    {"pan", -1, 1},       {"rev", 0, 1},        {"width", 0, 1},
};
}  // namespace

void parseParams(const std::string& file, const Line& line, size_t first, Kind kind,
                 const std::vector<std::string>& extra, Params& out) {
  const Params& defs = defaultParams(kind);
  for (size_t i = first; i < line.words.size(); ++i) {
    const std::string& w = line.words[i];
    auto eq = w.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == w.size())
      throw ParseError(file, line.number, "expected key=value, got '" + w + "'");
    std::string key = w.substr(0, eq), val = w.substr(eq + 1);
    bool known = defs.count(key) || std::find(extra.begin(), extra.end(), key) != extra.end();
    if (!known)
      throw ParseError(file, line.number, std::string("unknown parameter '") + key + "' for " + kindName(kind));
    double v;
    int midi;
    if (key == "wave") {
      static const char* kWaves[] = {"sine", "tri", "square", "saw"};
      auto it = std::find_if(std::begin(kWaves), std::end(kWaves), [&](const char* n) { return val == n; });
      if (it == std::end(kWaves)) throw ParseError(file, line.number, "unknown wave '" + val + "'");
      // The wave is stored as its position in kWaves, so "saw" becomes 3; reordering the list
      // would change the meaning of stored values.
      v = static_cast<double>(it - std::begin(kWaves));
    } else if ((key == "freq" || key == "to") && parseNote(val, midi)) {
      // Note names are tried before numbers. A value such as 440 does not start with a letter from
      // A to G, so it falls through to parseNumber.
      v = midiToHz(midi);
    } else if (!parseNumber(val, v)) {
      throw ParseError(file, line.number, "bad value for '" + key + "': '" + val + "'");
    }
    // Checked after conversion, so a note name given for `freq` must also land between 20 and
    // 20000 Hz.
    for (const auto& r : kRanges) {
      if (key == r.key && (v < r.lo || v > r.hi))
        throw ParseError(file, line.number,
                         "'" + key + "' is " + val + ", expected " + std::to_string(r.lo) + " to " + std::to_string(r.hi));
    }
    // A repeated key overwrites the earlier value.
    out[key] = v;
  }
}

}  // namespace soundgen
