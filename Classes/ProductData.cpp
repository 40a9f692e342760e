/*
 * Reads the shop list of texture sets and characters from JSON and answers questions about its
 * entries. load() fetches the file, parse() fills both lists through readItems(), and then
 * SaveData is told the counts before the free items are unlocked. An entry's place in its list is
 * its index in SaveData, so broken entries are kept with defaults instead of being dropped. In the
 * lookups a negative index means the current selection, and an index outside the list gives a
 * default value rather than an error.
 */
#include "ProductData.h"

#include "Extension/ExSaveData.h"
#include "ListEntryReader.h"
#include "SaveData.h"
#include "engine/asset/FileUtils.h"
#include "engine/base/Log.h"

namespace {

// Returns whether the member was an array; entries keep their places even
// when broken, since positions are the indices the save model uses.
bool readItems(const picojson::object& root, const char* key, bool character, std::vector<ProductData>& out,
               int& problems, std::string& first) {
  out.clear();
  auto it = root.find(key);
  if (it == root.end() || !it->second.is<picojson::array>()) {
    // Problems are all counted but only the first is named, which keeps the log to one line.
    if (problems++ == 0) first = key;
    return false;
  }
  const picojson::array& arr = it->second.get<picojson::array>();
  out.reserve(arr.size());
  for (size_t i = 0; i < arr.size(); ++i) {
    ProductData d;
    // Names the place for the log, for instance "texture[2]." for the third texture set.
    const std::string where = std::string(key) + "[" + std::to_string(i) + "].";
    if (!arr[i].is<picojson::object>()) {
      if (problems++ == 0) first = where;
      d.price = ShopListReader::kMissingPrice;
      // The placeholder holds the position: if entry 1 of three is broken, the last one is still
      // found at index 2.
      out.push_back(std::move(d));
      continue;
    }
    const EntryReader r{arr[i].get<picojson::object>(), where, problems, first};
    d.name = r.text("name");
    d.nameEn = r.text("nameEn");
    d.nameSp = r.text("nameSp");
    d.index = r.integer("index", 0);
    d.file = r.text("file");
    d.thumb = r.text("thumb");
    d.price = r.integer("price", ShopListReader::kMissingPrice);
    // Offset and animation are read for characters alone; texture sets keep the defaults of
    // ProductData.
    if (character) {
      d.offset = r.integer("offset", 0);
      d.anime = r.boolean("anime", false);
    }
    out.push_back(std::move(d));
  }
  return true;
}

}  // namespace

bool ShopListReader::load(const std::string& file) {
  const std::vector<uint8_t> bytes = engine::FileUtils::getInstance()->getDataFromFile(file);
  if (bytes.empty()) {
    NEKO_LOGE("shop list %s is missing or empty", file.c_str());
    // Entries of an earlier load are dropped too, so after a failure the lookups report no items
    // instead of old ones.
    textureSets_.clear();
    characters_.clear();
    return false;
  }
  // A failed parse leaves both lists empty, and neither the counts nor the unlocks in SaveData are
  // touched.
  if (!parse(std::string(bytes.begin(), bytes.end()))) {
    NEKO_LOGE("shop list %s could not be read", file.c_str());
    return false;
  }
  SaveData::setShopCounts(getTextureSetCount(), getCharacterCount());
  grantFreeItems();
  return true;
}

bool ShopListReader::parse(const std::string& json) {
  textureSets_.clear();
  characters_.clear();
  picojson::object root;
  std::string error;
  if (!ExSaveData::parseObject(json, root, &error)) {
    NEKO_LOGE("shop list: %s", error.c_str());
    return false;
  }
  int problems = 0;
  std::string first;
  const bool hasTextures = readItems(root, "texture", false, textureSets_, problems, first);
  const bool hasCharacters = readItems(root, "character", true, characters_, problems, first);
  // One of the two arrays is enough. A list with only characters still loads, and the absent one
  // counts as a problem in the warning below.
  if (!hasTextures && !hasCharacters) {
    NEKO_LOGE("shop list: neither a \"texture\" nor a \"character\" array");
    return false;
  }
  if (problems > 0)
    NEKO_LOGW("shop list: %d members missing or of the wrong kind (first: %s); defaults used", problems,
              first.c_str());
  return true;
}

void ShopListReader::grantFreeItems() {
  // The selections are owned even before anything is bought, so a fresh
  // install has a theme and a cat from the first start.
  if (!textureSets_.empty()) SaveData::unlockTextureSet(SaveData::getTextureSet(), false);
  // Any price below 1 counts as free, so zero and negative prices both unlock the item. The loop
  // index is the item's number in SaveData.
  for (size_t i = 0; i < textureSets_.size(); ++i)
    if (textureSets_[i].price < 1) SaveData::unlockTextureSet(static_cast<int>(i), false);
  if (!characters_.empty()) SaveData::unlockCharacter(SaveData::getCharacter(), false);
  for (size_t i = 0; i < characters_.size(); ++i)
    if (characters_[i].price < 1) SaveData::unlockCharacter(static_cast<int>(i), false);
  // Written once after both loops, not after each item.
  SaveData::save();
}

// Returns a reference into `item`, so it must not outlive it. Languages other than the two tested
// get the English name, and an empty name is returned as it is.
const std::string& ShopListReader::nameForLanguage(const ProductData& item, int language) {
  if (language == kLanguageJapanese) return item.name;
  if (language == kLanguageSpanish) return item.nameSp;
  return item.nameEn;
}

// With three sets and set 1 selected, -1 gives set 1 and 3 gives null. The selection is checked
// against the list as well, as a saved number may lie beyond a shorter list. The pointer goes into
// the vector and is valid until the next parse().
const ProductData* ShopListReader::getTextureSet(int index) const {
  if (index < 0) index = SaveData::getTextureSet();
  if (index < 0 || index >= getTextureSetCount()) return nullptr;
  return &textureSets_[static_cast<size_t>(index)];
}

// Same rules as getTextureSet(), with the selected cat standing in for a negative index.
const ProductData* ShopListReader::getCharacter(int index) const {
  if (index < 0) index = SaveData::getCharacter();
  if (index < 0 || index >= getCharacterCount()) return nullptr;
  return &characters_[static_cast<size_t>(index)];
}

std::string ShopListReader::getTextureSetFileName(int index) const {
  const ProductData* d = getTextureSet(index);
  // An entry without a file would leave the title screen without a theme.
  return d && !d->file.empty() ? d->file : std::string(kDefaultTextureSetFile);
}

std::string ShopListReader::getTextureSetThumbnailName(int index) const {
  const ProductData* d = getTextureSet(index);
  return d ? d->thumb : std::string();
}

std::string ShopListReader::getTextureSetName(int index) const {
  const ProductData* d = getTextureSet(index);
  return d ? nameForLanguage(*d, getLanguage()) : std::string();
}

// No default file is put in here, unlike for texture sets: an unknown cat or one without a file
// gives an empty string. Player::init() uses its own default sheet when a look's file is empty.
std::string ShopListReader::getCharacterFileName(int index) const {
  const ProductData* d = getCharacter(index);
  return d ? d->file : std::string();
}

std::string ShopListReader::getCharacterThumbnailName(int index) const {
  const ProductData* d = getCharacter(index);
  return d ? d->thumb : std::string();
}

std::string ShopListReader::getCharacterName(int index) const {
  const ProductData* d = getCharacter(index);
  return d ? nameForLanguage(*d, getLanguage()) : std::string();
}

int ShopListReader::getCharacterOffset(int index) const {
  const ProductData* d = getCharacter(index);
  return d ? d->offset : 0;
}

bool ShopListReader::isCharacterUniqueAnime(int index) const {
  const ProductData* d = getCharacter(index);
  return d ? d->anime : false;
}

// The "index" member written in the entry, which need not equal its place in the list. Zero may
// mean a missing member or an unknown cat as well as a real 0.
int ShopListReader::getCharacterIndex(int index) const {
  const ProductData* d = getCharacter(index);
  return d ? d->index : 0;
}

// Built anew from SaveData on each call, in ascending order, so a result kept by the caller does
// not follow later unlocks.
std::vector<int> ShopListReader::getLockedTexturesetArray() const {
  std::vector<int> out;
  for (int i = 0; i < getTextureSetCount(); ++i)
    if (SaveData::isLockTextureSet(i)) out.push_back(i);
  return out;
}

std::vector<int> ShopListReader::getLockedCharacterArray() const {
  std::vector<int> out;
  for (int i = 0; i < getCharacterCount(); ++i)
    if (SaveData::isLockCharacter(i)) out.push_back(i);
  return out;
}

// The complement of getLockedCharacterArray(): as long as the save does not change, each cat of
// the list is in exactly one of the two.
std::vector<int> ShopListReader::getUnlockedCharacterArray() const {
  std::vector<int> out;
  for (int i = 0; i < getCharacterCount(); ++i)
    if (!SaveData::isLockCharacter(i)) out.push_back(i);
  return out;
}
