/*
 * Parses two line-based files, the text table and the frame manifest, and maps atlas keys to file
 * names. Both parsers trim lines, skip blank and # lines, and stop at the first error with a file
 * and line message. The text table must be filled first, since parseManifest() rejects references
 * to texts it does not have. A manifest row is checked as a whole, then copied once for each name
 * its range expands to. Later lookups through sizeFor() and resolveText() rely on these checks and
 * report no errors themselves.
 */
#include "Manifest.h"

#include <fstream>
#include <set>
#include <sstream>

namespace assetgen::ui {

const std::vector<std::string>& atlasKeys() {
  static const std::vector<std::string> k = {"main", "game", "stage", "option", "shop", "gacha", "other"};
  return k;
}

std::string atlasFileName(const std::string& key, const std::string& lang) {
  // Japanese names carry no language tag and Spanish uses "sp"; any other code falls through to
  // the English name.
  if (lang == "ja") return "tp_" + key;
  if (lang == "es") return "tp_sp_" + key;
  return "tp_en_" + key;
}

std::vector<std::string> atlasNames(const std::string& lang) {
  std::vector<std::string> out;
  for (auto& k : atlasKeys()) out.push_back(atlasFileName(k, lang));
  return out;
}

std::pair<int, int> FrameSpec::sizeFor(const std::string& lang) const {
  // An exact language entry wins over "*". With neither, the result is {0, 0}, which cannot be a
  // real size because parseSize() refuses zero; parseManifest() uses this to detect a gap.
  auto it = sizes.find(lang);
  if (it != sizes.end()) return it->second;
  it = sizes.find("*");
  return it != sizes.end() ? it->second : std::pair<int, int>{0, 0};
}

std::string FrameSpec::param(const std::string& key, const std::string& fallback) const {
  auto it = params.find(key);
  return it == params.end() ? fallback : it->second;
}

namespace {
std::string trim(const std::string& s) {
  // The \r matters because files are read in binary mode, so CRLF line ends reach the parsers
  // intact.
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Only a backslash followed by n is converted; a backslash before another character, or at the
    // end, is kept.
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool readFile(const std::string& path, std::string* out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  *out = ss.str();
  return true;
}

bool parseSize(const std::string& s, std::pair<int, int>* out) {
  const auto x = s.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= s.size()) return false;
  try {
    size_t a = 0, b = 0;
    const int w = std::stoi(s.substr(0, x), &a);
    const int h = std::stoi(s.substr(x + 1), &b);
    // Comparing the consumed lengths rejects trailing characters, which stoi would ignore. For
    // "720x1280", x is 3, so a must be 3 and b must be 8 - 3 - 1 = 4; "72ax10" fails because a is
    // 2.
    if (a != x || b != s.size() - x - 1 || w <= 0 || h <= 0 || w > 2000 || h > 2000) return false;
    *out = {w, h};
    return true;
  } catch (...) {
    return false;
  }
}

// Splits on blanks, keeping "quoted values" (quotes removed) together.
bool tokenize(const std::string& line, std::vector<std::string>* out) {
  std::string cur;
  // any records that a token has begun, even if it has no characters, so "" gives an empty token
  // while a run of blanks gives none. Quotes may open in the middle: key="a b" becomes the single
  // token key=a b.
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) out->push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (quoted) return false;
  if (any) out->push_back(cur);
  return true;
}
}  // namespace

bool TextTable::load(const std::string& path, std::string* error) {
  std::string text;
  if (!readFile(path, &text)) {
    *error = path + ": cannot read the file";
    return false;
  }
  return parse(text, path, error);
}

bool TextTable::parse(const std::string& text, const std::string& fileName, std::string* error) {
  // A new parse replaces the old entries instead of adding to them.
  entries_.clear();
  std::istringstream in(text);
  std::string line, section;
  int no = 0;
  auto fail = [&](const std::string& why) {
    *error = fileName + ":" + std::to_string(no) + ": " + why;
    return false;
  };
  std::set<std::string> langs(languages().begin(), languages().end());
  int sectionLine = 0;
  // Runs when a section is complete, at the next header or the end of the file, and requires a
  // line for each language. The error gives the line of the section's own header, since the reader
  // has already moved past it.
  auto checkSection = [&]() {
    if (section.empty()) return true;
    for (auto& l : languages()) {
      if (!entries_[section].count(l)) {
        *error = fileName + ":" + std::to_string(sectionLine) + ": text [" + section + "] has no '" + l + "' line";
        return false;
      }
    }
    return true;
  };
  while (std::getline(in, line)) {
    ++no;
    const std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    if (t.front() == '[') {
      if (t.back() != ']' || t.size() < 3) return fail("malformed section header");
      if (!checkSection()) return false;
      section = t.substr(1, t.size() - 2);
      sectionLine = no;
      if (entries_.count(section)) return fail("text [" + section + "] is defined twice");
      entries_[section];
      continue;
    }
    // The first = splits the line, so the text itself may contain more of them.
    const auto eq = t.find('=');
    if (eq == std::string::npos) return fail("expected 'lang = text'");
    if (section.empty()) return fail("text line outside a [section]");
    const std::string lang = trim(t.substr(0, eq));
    if (!langs.count(lang)) return fail("unknown language '" + lang + "'");
    if (entries_[section].count(lang)) return fail("language '" + lang + "' given twice");
    // Trimming before unescaping keeps line breaks written as \n at either end of the text.
    const std::string value = unescape(trim(t.substr(eq + 1)));
    if (value.empty()) return fail("empty text (write ~ for a deliberately empty one)");
    // A lone ~ is stored as an empty string, so an intended blank still counts as present in
    // checkSection().
    entries_[section][lang] = value == "~" ? std::string() : value;
  }
  // The last section has no following header to trigger its check.
  return checkSection();
}

// An absent key or language gives nullopt, which differs from a text that is present but empty.
std::optional<std::string> TextTable::get(const std::string& key, const std::string& lang) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  auto jt = it->second.find(lang);
  if (jt == it->second.end()) return std::nullopt;
  return jt->second;
}

std::string resolveText(const std::string& value, const TextTable& texts, const std::string& lang) {
  // An unknown key quietly yields an empty string here; parseManifest() has already refused such
  // references in manifest parameters.
  if (!value.empty() && value[0] == '@') return texts.get(value.substr(1), lang).value_or("");
  return value;
}

// Rows are appended as they pass, so after a failure out may hold the frames before the bad row
// and should not be used.
bool parseManifest(const std::string& text, const std::string& fileName, const TextTable& texts,
                   std::vector<FrameSpec>* out, std::string* error) {
  out->clear();
  std::istringstream in(text);
  std::string line;
  int no = 0;
  std::set<std::string> seen;
  std::set<std::string> atlases(atlasKeys().begin(), atlasKeys().end());
  auto fail = [&](const std::string& why) {
    *error = fileName + ":" + std::to_string(no) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++no;
    const std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    std::vector<std::string> tok;
    if (!tokenize(t, &tok)) return fail("unterminated quote");
    if (tok.size() < 5) return fail("expected: name atlas size lang kind [key=value ...]");
    // Collects what all frames of this row share; the name and index are set on copies further
    // down.
    FrameSpec base;
    base.source = fileName + ":" + std::to_string(no);
    base.atlas = tok[1];
    if (!atlases.count(base.atlas)) return fail("unknown atlas '" + base.atlas + "'");
    // Sizes: "WxH" or "ja=WxH,*=WxH".
    std::stringstream ss(tok[2]);
    std::string part;
    while (std::getline(ss, part, ',')) {
      // A size without a language is filed under "*". For example "ja=300x100,*=200x100" gives
      // Japanese 300 wide and the other languages 200.
      std::string lang = "*", sz = part;
      const auto eq = part.find('=');
      if (eq != std::string::npos) {
        lang = part.substr(0, eq);
        sz = part.substr(eq + 1);
        if (lang != "*" && lang != "ja" && lang != "en" && lang != "es") return fail("unknown language in size '" + part + "'");
      }
      std::pair<int, int> wh;
      if (!parseSize(sz, &wh)) return fail("malformed size '" + part + "'");
      base.sizes[lang] = wh;
    }
    // Catches a list that names some languages but has no "*" for the rest, and also an empty size
    // column.
    for (auto& l : languages()) {
      if (base.sizeFor(l).first == 0) return fail("no size for language '" + l + "'");
    }
    if (tok[3] == "L") base.localised = true;
    else if (tok[3] != "-") return fail("language column must be 'L' (differs by language) or '-'");
    base.kind = tok[4];
    for (size_t i = 5; i < tok.size(); ++i) {
      const auto eq = tok[i].find('=');
      if (eq == std::string::npos || eq == 0) return fail("expected key=value, got '" + tok[i] + "'");
      const std::string k = tok[i].substr(0, eq), v = tok[i].substr(eq + 1);
      if (base.params.count(k)) return fail("parameter '" + k + "' given twice");
      if (!v.empty() && v[0] == '@') {
        if (!texts.has(v.substr(1))) return fail("unknown text '" + v + "'");
        // A frame without L is drawn once and reused for all languages, so it would show the text
        // of whichever language was built first.
        if (!base.localised) return fail("frame uses text '" + v + "' but is not marked 'L'");
      }
      base.params[k] = v;
    }
    // For the same reason, one shared drawing cannot have several sizes.
    if (base.sizes.size() > 1 && !base.localised) return fail("per-language sizes need the 'L' column");
    // Name with an optional {a-b} range.
    const std::string& name = tok[0];
    std::vector<std::pair<std::string, int>> names;
    const auto lb = name.find('{');
    if (lb != std::string::npos) {
      const auto rb = name.find('}', lb);
      const auto dash = name.find('-', lb);
      // A dash found after the closing brace belongs to the rest of the name, not to the range.
      if (rb == std::string::npos || dash == std::string::npos || dash > rb) return fail("malformed range in '" + name + "'");
      const std::string a = name.substr(lb + 1, dash - lb - 1), b = name.substr(dash + 1, rb - dash - 1);
      int from = 0, to = 0;
      try {
        from = std::stoi(a);
        to = std::stoi(b);
      } catch (...) {
        return fail("malformed range in '" + name + "'");
      }
      // The bounds are inclusive, so a difference of 99 allows up to 100 frames per row.
      if (from > to || to - from > 99) return fail("bad range in '" + name + "'");
      // Numbers are padded with zeros to the width of the first bound as written: {08-10} gives
      // 08, 09, 10, while {8-10} gives 8, 9, 10.
      for (int i = from; i <= to; ++i) {
        std::string num = std::to_string(i);
        while (num.size() < a.size()) num = "0" + num;
        names.push_back({name.substr(0, lb) + num + name.substr(rb + 1), i});
      }
    } else {
      names.push_back({name, -1});
    }
    for (auto& [n, idx] : names) {
      // Five characters is the least that leaves something before ".png".
      if (n.size() < 5 || n.substr(n.size() - 4) != ".png") return fail("frame name must end in .png: '" + n + "'");
      // Checked on expanded names over the whole file, because the generator keys its surfaces and
      // placements by frame name.
      if (!seen.insert(n).second) return fail("frame '" + n + "' is listed twice");
      FrameSpec f = base;
      f.name = n;
      f.index = idx;
      out->push_back(std::move(f));
    }
  }
  if (out->empty()) {
    *error = fileName + ": no frames";
    return false;
  }
  return true;
}

bool loadManifest(const std::string& path, const TextTable& texts, std::vector<FrameSpec>* out, std::string* error) {
  std::string text;
  if (!readFile(path, &text)) {
    *error = path + ": cannot read the file";
    return false;
  }
  return parseManifest(text, path, texts, out, error);
}

}  // namespace assetgen::ui
