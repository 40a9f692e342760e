// The frame manifest (content/ui/frames.txt) and the text table
// (content/ui/texts.txt) that the UI atlases are drawn from.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace assetgen::ui {

inline const std::vector<std::string>& languages() {
  static const std::vector<std::string> l = {"ja", "en", "es"};
  return l;
}

// The seven atlases of a language, in load order, as file base names.
std::vector<std::string> atlasNames(const std::string& lang);
// Short atlas keys used in the manifest: main game stage option shop gacha other.
const std::vector<std::string>& atlasKeys();
std::string atlasFileName(const std::string& key, const std::string& lang);  // "tp_en_main"

struct FrameSpec {
  std::string name;   // expanded, e.g. "ui_stage_on03.png"
  std::string atlas;  // key: main, game, ...
  std::map<std::string, std::pair<int, int>> sizes;  // per language ("*" = the rest)
  bool localised = false;
  std::string kind;
  std::map<std::string, std::string> params;
  int index = -1;  // the number a {a-b} range gave, or -1
  std::string source;  // "file:line", for messages

  std::pair<int, int> sizeFor(const std::string& lang) const;
  std::string param(const std::string& key, const std::string& fallback = "") const;
};

class TextTable {
 public:
  // Returns false and fills `error` ("file:line: why") on malformed input.
  bool load(const std::string& path, std::string* error);
  bool parse(const std::string& text, const std::string& fileName, std::string* error);
  std::optional<std::string> get(const std::string& key, const std::string& lang) const;
  bool has(const std::string& key) const { return entries_.count(key) != 0; }

 private:
  std::map<std::string, std::map<std::string, std::string>> entries_;
};

// Parses the manifest; every text reference ("@key") must exist in `texts`
// for every language. Returns false and fills `error` with "file:line: why".
bool parseManifest(const std::string& text, const std::string& fileName, const TextTable& texts,
                   std::vector<FrameSpec>* out, std::string* error);
bool loadManifest(const std::string& path, const TextTable& texts, std::vector<FrameSpec>* out, std::string* error);

// Resolves a parameter value for a language: "@key" looks the text up,
// anything else is returned as it is.
std::string resolveText(const std::string& value, const TextTable& texts, const std::string& lang);

}  // namespace assetgen::ui
