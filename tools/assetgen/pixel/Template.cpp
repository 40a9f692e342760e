/*
 * Reads line-based text into palettes, grids and records, and reports malformed input as a
 * SourceError with path and line. parseTemplate walks the lines with one index, which the palette
 * and grid branches advance themselves up to their 'end', so a block is used up before the outer
 * loop goes on. Later lookups take the place of the asking line, so an unknown name is reported
 * where it is used.
 */
#include "Template.h"

#include <fstream>
#include <sstream>

namespace pixel {

SourceError::SourceError(const std::string& file, int line, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message), file_(file), line_(line) {}

void Where::fail(const std::string& message) const { throw SourceError(file, line, message); }

Rgba Palette::get(char c, const Where& at) const {
  auto it = colours.find(c);
  if (it == colours.end()) at.fail(std::string("character '") + c + "' is not in the palette");
  return it->second;
}

const std::string& Record::arg(size_t i) const {
  if (i >= args.size()) where.fail("'" + keyword + "' needs at least " + std::to_string(i + 1) + " arguments");
  return args[i];
}

// `used` is the number of characters the conversion took, so "12px" stops at 2 of 4 and is
// refused. A thrown conversion resets it to 0, which no filled string can match; the empty string
// needs its own test because there 0 equals 0.
int Record::intArg(size_t i) const {
  const std::string& s = arg(i);
  size_t used = 0;
  int v = 0;
  try {
    v = std::stoi(s, &used);
  } catch (...) {
    used = 0;
  }
  if (used != s.size() || s.empty()) where.fail("'" + s + "' is not a whole number");
  return v;
}

double Record::numArg(size_t i) const {
  const std::string& s = arg(i);
  size_t used = 0;
  double v = 0;
  try {
    v = std::stod(s, &used);
  } catch (...) {
    used = 0;
  }
  if (used != s.size() || s.empty()) where.fail("'" + s + "' is not a number");
  return v;
}

const Palette& TemplateFile::palette(const std::string& name, const Where& at) const {
  auto it = palettes.find(name);
  if (it == palettes.end()) at.fail("no palette named '" + name + "'");
  return it->second;
}

const Grid& TemplateFile::grid(const std::string& name, const Where& at) const {
  auto it = grids.find(name);
  if (it == grids.end()) at.fail("no grid named '" + name + "'");
  return it->second;
}

// The pointers lead into `records`, in file order. They hold only while this TemplateFile lives
// and its records are neither added to nor moved.
std::vector<const Record*> TemplateFile::find(const std::string& keyword) const {
  std::vector<const Record*> out;
  for (const auto& r : records)
    if (r.keyword == keyword) out.push_back(&r);
  return out;
}

static int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool parseColour(const std::string& text, Rgba& out) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  uint8_t v[4] = {0, 0, 0, 255};
  // The digits of a pair sit at i + 1 and i + 2, past the '#'. Seven characters give i = 0, 2, 4
  // and leave alpha at its preset 255; nine add i = 6, which fills alpha. `out` is written only
  // after all pairs have passed.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    int hi = hexDigit(text[i + 1]);
    int lo = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
    if (hi < 0 || lo < 0) return false;
    v[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
  }
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

static std::vector<std::string> splitWords(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

static std::string stripComment(const std::string& line) {
  // '#' starts a comment only at the start of a word, so "#a0b0c0" colours survive
  // as values: colours are recognised first by the callers that expect them.
  auto words = splitWords(line);
  if (!words.empty() && words[0][0] == '#') return "";
  return line;
}

TemplateFile parseTemplate(const std::string& text, const std::string& path) {
  TemplateFile tf;
  tf.path = path;
  std::vector<std::string> lines;
  {
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) {
      // loadTemplate opens the file in binary mode, so a carriage return can arrive here; left in
      // place it would make a grid row one character too wide.
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    Where here{path, static_cast<int>(i + 1)};
    auto words = splitWords(stripComment(lines[i]));
    if (words.empty()) continue;
    if (words[0] == "palette") {
      if (words.size() != 2) here.fail("expected 'palette NAME'");
      if (tf.palettes.count(words[1])) here.fail("palette '" + words[1] + "' defined twice");
      Palette p;
      p.where = here;
      bool closed = false;
      // This advances the outer index. Lines are split without stripping comments, because '#' may
      // itself be the character that a palette line defines.
      for (++i; i < lines.size(); ++i) {
        Where at{path, static_cast<int>(i + 1)};
        auto w = splitWords(lines[i]);
        if (w.empty()) continue;
        if (w[0] == "end") {
          closed = true;
          break;
        }
        if (w.size() != 2 || w[0].size() != 1) at.fail("expected 'CHAR #rrggbb[aa]' in palette '" + words[1] + "'");
        Rgba c;
        if (!parseColour(w[1], c)) at.fail("'" + w[1] + "' is not a colour (#rrggbb or #rrggbbaa)");
        if (p.colours.count(w[0][0])) at.fail(std::string("character '") + w[0][0] + "' defined twice");
        p.colours[w[0][0]] = c;
      }
      if (!closed) here.fail("palette '" + words[1] + "' has no 'end'");
      tf.palettes[words[1]] = std::move(p);
    } else if (words[0] == "grid") {
      if (words.size() != 4) here.fail("expected 'grid NAME WIDTH HEIGHT'");
      if (tf.grids.count(words[1])) here.fail("grid '" + words[1] + "' defined twice");
      Grid g;
      g.where = here;
      try {
        g.width = std::stoi(words[2]);
        g.height = std::stoi(words[3]);
      } catch (...) {
        here.fail("grid size must be two whole numbers");
      }
      if (g.width <= 0 || g.height <= 0 || g.width > 512 || g.height > 512) here.fail("grid size out of range");
      for (++i; i < lines.size(); ++i) {
        Where at{path, static_cast<int>(i + 1)};
        const std::string& row = lines[i];
        // A bare 'end' closes the grid at once, so a row of width 3 cannot spell it. With blanks
        // around it, the word counts as the close only after the last expected row, since earlier
        // it may be a row of art.
        if (row == "end" || (splitWords(row).size() == 1 && splitWords(row)[0] == "end" &&
                             static_cast<int>(g.rows.size()) == g.height)) {
          if (static_cast<int>(g.rows.size()) != g.height)
            at.fail("grid '" + words[1] + "' has " + std::to_string(g.rows.size()) + " rows, expected " +
                    std::to_string(g.height));
          break;
        }
        if (static_cast<int>(g.rows.size()) == g.height) at.fail("grid '" + words[1] + "' has too many rows (missing 'end'?)");
        // Rows are measured and kept raw: blanks are characters of the grid, including those at
        // the end of a line.
        if (static_cast<int>(row.size()) != g.width)
          at.fail("grid '" + words[1] + "' row is " + std::to_string(row.size()) + " characters wide, expected " +
                  std::to_string(g.width));
        g.rows.push_back(row);
      }
      // The index reaches the end only when the loop ran out without meeting 'end'.
      if (i >= lines.size()) here.fail("grid '" + words[1] + "' has no 'end'");
      tf.grids[words[1]] = std::move(g);
    } else if (words[0] == "end") {
      here.fail("'end' without a palette or grid");
    } else {
      Record r;
      r.where = here;
      r.keyword = words[0];
      r.args.assign(words.begin() + 1, words.end());
      tf.records.push_back(std::move(r));
    }
  }
  return tf;
}

TemplateFile loadTemplate(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw SourceError(path, 0, "cannot read the file");
  std::stringstream ss;
  ss << f.rdbuf();
  return parseTemplate(ss.str(), path);
}

}  // namespace pixel
