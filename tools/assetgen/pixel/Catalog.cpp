/*
 * Turns the catalogue's JSON text into checked lists of themes and cats, and stops at the first
 * fault with a SourceError. loadCatalog reads the bytes and hands them to parseCatalog, which lets
 * picojson build the values and has objectLines scan the same text again, so that the n-th entry
 * can be paired with its line for messages. The texture array is checked before the character
 * array, and both feed one set of thumbnail names.
 */
#include "Catalog.h"

#include <picojson.h>

#include <fstream>
#include <set>
#include <sstream>

#include "Template.h"

namespace pixel {

namespace {

// picojson keeps no positions, so entries are found again in the text: the
// n-th object of an array starts at the n-th '{' after the array's key.
std::vector<int> objectLines(const std::string& text, const std::string& key) {
  std::vector<int> lines;
  size_t at = text.find("\"" + key + "\"");
  if (at == std::string::npos) return lines;
  at = text.find('[', at);
  int depth = 0, line = 1;
  // Counts the newlines before the bracket, so `line` is the 1-based line of the '[' when the scan
  // below starts there.
  for (size_t i = 0; i < at && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  bool inString = false;
  // The scan starts on the '[' itself, at depth 0. A ']' ends it only at that depth, so a list
  // nested inside an entry does not cut the result short.
  for (size_t i = at; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') ++line;
    if (inString) {
      // Steps over the escaped character, so \" does not end the string. Braces inside strings are
      // never counted.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '{') {
      if (depth == 0) lines.push_back(line);
      ++depth;
    } else if (c == '}') --depth;
    else if (c == ']' && depth == 0) break;
  }
  return lines;
}

int numberIn(const std::string& file, const std::string& prefix) {
  // Six is two digits plus ".dat". Shorter names must leave here, or the length computed below
  // would wrap round. "cat/cat_07.dat" has 14 characters and a prefix of 8, so digits takes 14 - 8
  // - 4 = 2 of them, "07", and gives 7.
  if (file.rfind(prefix, 0) != 0 || file.size() < prefix.size() + 6) return -1;
  std::string digits = file.substr(prefix.size(), file.size() - prefix.size() - 4);
  if (file.substr(file.size() - 4) != ".dat" || digits.size() != 2 || !isdigit(static_cast<unsigned char>(digits[0])) ||
      !isdigit(static_cast<unsigned char>(digits[1])))
    return -1;
  return std::stoi(digits);
}

}  // namespace

int catFileNumber(const std::string& file) { return numberIn(file, "cat/cat_"); }
int themeFileNumber(const std::string& file) { return numberIn(file, "texture/tp_textureset_"); }

Catalog parseCatalog(const std::string& text, const std::string& path) {
  picojson::value root;
  std::string err = picojson::parse(root, text);
  if (!err.empty()) {
    // picojson reports "syntax error at line N near: ...".
    int line = 0;
    size_t at = err.find("line ");
    // Skips the five characters of "line "; atoi then stops at the first character that is not a
    // digit. Without that phrase the line stays 0.
    if (at != std::string::npos) line = std::atoi(err.c_str() + at + 5);
    throw SourceError(path, line, "not valid JSON: " + err);
  }
  if (!root.is<picojson::object>()) throw SourceError(path, 1, "the catalogue must be a JSON object");
  Catalog cat;
  cat.path = path;
  std::set<std::string> thumbs;
  for (const char* key : {"texture", "character"}) {
    const bool cats = std::string(key) == "character";
    const auto& obj = root.get<picojson::object>();
    auto it = obj.find(key);
    if (it == obj.end() || !it->second.is<picojson::array>())
      throw SourceError(path, 1, std::string("missing the array \"") + key + "\"");
    const auto lines = objectLines(text, key);
    const auto& arr = it->second.get<picojson::array>();
    std::set<int> indices;
    for (size_t i = 0; i < arr.size(); ++i) {
      // Falls back to 0 when the text scan found fewer objects than picojson did values.
      const int line = i < lines.size() ? lines[i] : 0;
      Where at{path, line};
      if (!arr[i].is<picojson::object>()) at.fail(std::string(key) + " entry " + std::to_string(i) + " is not an object");
      const auto& o = arr[i].get<picojson::object>();
      auto str = [&](const char* k) {
        auto f = o.find(k);
        if (f == o.end() || !f->second.is<std::string>() || f->second.get<std::string>().empty())
          at.fail(std::string("entry needs a non-empty string \"") + k + "\"");
        return f->second.get<std::string>();
      };
      auto num = [&](const char* k) {
        auto f = o.find(k);
        if (f == o.end() || !f->second.is<double>()) at.fail(std::string("entry needs a number \"") + k + "\"");
        // The cast drops any fraction: 2.9 is stored as 2.
        return static_cast<int>(f->second.get<double>());
      };
      CatalogItem item;
      item.line = line;
      item.name = str("name");
      item.nameEn = str("nameEn");
      item.nameSp = str("nameSp");
      item.index = num("index");
      item.file = str("file");
      item.thumb = str("thumb");
      item.price = num("price");
      if (cats) {
        item.offset = num("offset");
        auto f = o.find("anime");
        if (f == o.end() || !f->second.is<bool>()) at.fail("entry needs a boolean \"anime\"");
        item.anime = f->second.get<bool>();
        if (catFileNumber(item.file) < 1) at.fail("a cat's file must be \"cat/cat_NN.dat\"");
        if (item.index < 0) at.fail("a cat's index must not be negative");
        if (!indices.insert(item.index).second) at.fail("index " + std::to_string(item.index) + " used twice");
      } else {
        // A theme is tied to its position: entry 3 must name "texture/tp_textureset_03.dat".
        // Inserting or reordering themes therefore means renumbering their files too.
        if (themeFileNumber(item.file) != static_cast<int>(i))
          at.fail("theme " + std::to_string(i) + " must use \"texture/tp_textureset_" + (i < 10 ? "0" : "") +
                  std::to_string(i) + ".dat\"");
      }
      if (item.thumb.size() < 5 || item.thumb.substr(item.thumb.size() - 4) != ".png")
        at.fail("a thumbnail frame name ends in \".png\"");
      // The set lives outside the loop over the two arrays, so a cat cannot reuse a theme's
      // thumbnail either.
      if (!thumbs.insert(item.thumb).second) at.fail("thumbnail \"" + item.thumb + "\" used twice");
      (cats ? cat.characters : cat.textures).push_back(item);
    }
  }
  // Must come before the price check, which reads the first element of both lists.
  if (cat.textures.empty() || cat.characters.empty()) throw SourceError(path, 1, "the catalogue needs themes and cats");
  if (cat.textures[0].price >= 1 || cat.characters[0].price >= 1)
    throw SourceError(path, cat.textures[0].price >= 1 ? cat.textures[0].line : cat.characters[0].line,
                      "the first theme and the first cat must be free (price 0): they are the defaults");
  return cat;
}

Catalog loadCatalog(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw SourceError(path, 0, "cannot read the file");
  std::stringstream ss;
  ss << f.rdbuf();
  return parseCatalog(ss.str(), path);
}

}  // namespace pixel
