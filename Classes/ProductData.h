// The shop list "stage/shop_list.dat": the board themes (texture sets) and the
// cats (characters) with their names in three languages, files, thumbnails,
// prices and animation settings. The shop screen owns one reader and answers
// every other screen's lookups through it.
#pragma once

#include <climits>
#include <functional>
#include <utility>
#include <string>
#include <vector>

struct ProductData {
  std::string name;    // Japanese
  std::string nameEn;  // English
  std::string nameSp;  // Spanish
  int index = 0;       // characters: cell of the thumbnail in the gauge's sheet
  std::string file;    // texture sets: atlas; characters: animation file
  std::string thumb;   // sprite-frame name of the picture
  int price = 0;       // below 1: free, owned from the first start
  int offset = 0;      // characters: vertical sprite offset in 3.375 units
  bool anime = false;  // characters: own walk-animation layout
};

class ShopListReader {
 public:
  static constexpr const char* kFileName = "stage/shop_list.dat";
  static constexpr const char* kDefaultTextureSetFile = "texture/tp_textureset_00.dat";
  // The engine's language codes that choose a name; every other code is English.
  static constexpr int kLanguageEnglish = 0;
  static constexpr int kLanguageSpanish = 5;
  static constexpr int kLanguageJapanese = 9;
  // Price given to an entry without one: such an item is never handed out free.
  static constexpr int kMissingPrice = INT_MAX;

  // Reads and parses the file, tells the save model the list sizes and grants
  // the free items and the current selections (saved once). False (with a log
  // line) when the file is missing or is not a shop list; the reader is then
  // empty and nothing is granted.
  bool load(const std::string& file = kFileName);
  // Parses the JSON text only.
  bool parse(const std::string& json);
  // Owns the selected theme and cat and every free item, then saves.
  void grantFreeItems();

  // The current language code; English until the shell connects the engine's.
  void setLanguageFunc(std::function<int()> func) { languageFunc_ = std::move(func); }
  int getLanguage() const { return languageFunc_ ? languageFunc_() : kLanguageEnglish; }
  static const std::string& nameForLanguage(const ProductData& item, int language);

  // An index below 0 means the current selection.
  std::string getTextureSetFileName(int index) const;
  std::string getTextureSetThumbnailName(int index) const;
  std::string getTextureSetName(int index) const;
  std::string getCharacterFileName(int index) const;
  std::string getCharacterThumbnailName(int index) const;
  std::string getCharacterName(int index) const;
  int getCharacterOffset(int index) const;
  bool isCharacterUniqueAnime(int index) const;
  int getCharacterIndex(int index) const;
  std::vector<int> getLockedTexturesetArray() const;
  std::vector<int> getLockedCharacterArray() const;
  std::vector<int> getUnlockedCharacterArray() const;

  int getTextureSetCount() const { return static_cast<int>(textureSets_.size()); }
  int getCharacterCount() const { return static_cast<int>(characters_.size()); }
  const std::vector<ProductData>& getTextureSets() const { return textureSets_; }
  const std::vector<ProductData>& getCharacters() const { return characters_; }
  // Null outside the lists (after resolving a negative index to the selection).
  const ProductData* getTextureSet(int index) const;
  const ProductData* getCharacter(int index) const;

 private:
  std::vector<ProductData> textureSets_;
  std::vector<ProductData> characters_;
  std::function<int()> languageFunc_;
};
