/*
 * Checks the two content readers, one for levels and their stages, one for the shop's texture sets
 * and characters, and their effect on the save model. JSON goes in as plain text through parse()
 * or as a scrambled file through load(). Lookups then take 0-based positions, and a position
 * outside the list has to give a fixed fallback value. Loading also reaches into SaveData: the
 * stage list bounds what gameover() records, and the shop list grants free items and resets a
 * selection it does not hold. That is why the fixture loads the save model before a test touches a
 * reader.
 */
#include "ProductData.h"
#include "StageListData.h"

#include "SaveTestSupport.h"

using savetest::scramble;

namespace {

class ContentListsTest : public savetest::SaveFixture {
 protected:
  void SetUp() override {
    SaveFixture::SetUp();
    SaveData::load();
  }
  // load() expects scrambled content, so plain JSON is scrambled on its way to disk; parse() takes
  // the plain text directly.
  void writeContent(const char* name, const std::string& json) { writeRaw(dir / name, scramble(json)); }
};

// The "level" numbers count from 1 while lookups count from 0, so position 1 is "Noon". "Night"
// has no stages, which gives a level that exists but has nothing to play.
const char* kStageList = R"({"list":[
  {"level":1,"name":"Morning","unlock":0,"stage_file":["stage/s_01_01.json","stage/s_01_02.json"]},
  {"level":2,"name":"Noon","unlock":12,"stage_file":["stage/s_02_01.json"]},
  {"level":3,"name":"Night","unlock":30,"stage_file":[]}]})";

// Builds one shop entry whose values derive from i, so a lookup that picks the wrong entry or
// field shows up. For i = 3 that is Cat3, f3.dat, t3.png and index 23; a character also gets
// offset 3 and, i being odd, its own animation. The 20 added to the index keeps it distinct from
// the position in the list.
std::string item(int i, int price, bool character) {
  std::string s = "{\"name\":\"猫" + std::to_string(i) + "\",\"nameEn\":\"Cat" + std::to_string(i) +
                  "\",\"nameSp\":\"Gato" + std::to_string(i) + "\",\"index\":" + std::to_string(i + 20) +
                  ",\"file\":\"f" + std::to_string(i) + ".dat\",\"thumb\":\"t" + std::to_string(i) +
                  ".png\",\"price\":" + std::to_string(price);
  if (character) s += ",\"offset\":" + std::to_string(i) + ",\"anime\":" + (i % 2 ? "true" : "false");
  return s + "}";
}

// 8 texture sets (index 4 free) and 6 characters (index 0 free).
std::string shopList() {
  std::string t, c;
  for (int i = 0; i < 8; ++i) t += (i ? "," : "") + item(i, i == 4 ? 0 : 300, false);
  for (int i = 0; i < 6; ++i) c += (i ? "," : "") + item(i, i == 0 ? 0 : 300, true);
  return "{\"texture\":[" + t + "],\"character\":[" + c + "]}";
}

// ---- stage list ----

TEST_F(ContentListsTest, StageListIsReadThroughTheFileLayerAndAnswersLookups) {
  writeContent("stage/stage_list.dat", kStageList);
  StageListReader r;
  ASSERT_TRUE(r.load());
  EXPECT_EQ(r.getMaxLevel(), 3);
  EXPECT_EQ(r.getLevelName(1), "Noon");
  EXPECT_EQ(r.getStageName(0, 1), "stage/s_01_02.json");
  EXPECT_EQ(r.getStageNameArray(0).size(), 2u);
  EXPECT_EQ(r.getUnlock(0), 0);  // playable from the start
  EXPECT_EQ(r.getUnlock(2), 30);
  EXPECT_EQ(r.getLevelData(1)->level, 2);
  EXPECT_TRUE(warnings.empty());

  // Covers both sides of each bound: {0, 2} is one past the two stages of level 0, {3, 0} one past
  // the last level, and {2, 0} a valid level with an empty stage list.
  struct Outside {
    int level, stage;
  } outside[] = {{-1, 0}, {3, 0}, {0, 2}, {0, -1}, {2, 0}, {1000000, 0}};
  for (const auto& o : outside) {
    EXPECT_EQ(r.getStageName(o.level, o.stage), "") << o.level << "," << o.stage;
  }
  EXPECT_EQ(r.getLevelName(-1), "");
  EXPECT_EQ(r.getLevelName(3), "");
  EXPECT_TRUE(r.getStageNameArray(3).empty());
  EXPECT_TRUE(r.getStageNameArray(-2).empty());
  // An unknown level must not answer 0, since 0 is the value of a level that is open from the
  // start.
  EXPECT_EQ(r.getUnlock(3), StageListReader::kUnreachable);
  EXPECT_EQ(r.getLevelData(-1), nullptr);

  // The save model now knows the sizes: no record beyond them.
  SaveData::gameover(1, 1);
  // Position 1 has a single stage and position 3 does not exist, so neither call leaves a record.
  // The valid call that follows grows the list to 2, because level 1 needs a place for level 0
  // before it.
  SaveData::gameover(3, 0);
  EXPECT_EQ(SaveData::getRecord().leveldata.size(), 0u);
  SaveData::gameover(1, 0);
  EXPECT_EQ(SaveData::getRecord().leveldata.size(), 2u);
}

// Bad entries are kept as blanks, not dropped, because stages and levels are addressed by
// position. The 7 becomes an empty name so that "c" stays at 2, and "junk" still counts as level 2
// so that the unlock value 40 stays at 3. A missing unlock reads as 0.
TEST_F(ContentListsTest, StageListEntriesMissingMembersKeepTheirPlaces) {
  StageListReader r;
  ASSERT_TRUE(r.parse(R"({"list":[{"level":1,"name":"A","unlock":0,"stage_file":["a"]},
                                  {"level":2,"name":"B","stage_file":["b",7,"c"]},
                                  "junk",
                                  {"level":4,"unlock":40}]})"));
  ASSERT_EQ(r.getMaxLevel(), 4);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(r.getUnlock(1), 0);
  EXPECT_EQ(r.getStageName(1, 1), "");
  EXPECT_EQ(r.getStageName(1, 2), "c");
  EXPECT_TRUE(r.getStageNameArray(2).empty());
  EXPECT_EQ(r.getUnlock(3), 40);
  EXPECT_TRUE(r.getStageNameArray(3).empty());
}

// An empty list is valid and silent, while a missing, mistyped or truncated one fails with exactly
// one warning. Both leave the reader empty.
TEST_F(ContentListsTest, EmptyOrBrokenStageListsGiveEmptyLookups) {
  struct Case {
    const char* what;
    const char* json;
    bool ok;
  } cases[] = {
      {"empty list", R"({"list":[]})", true},
      {"no list member", R"({"levels":[]})", false},
      {"list of another kind", R"({"list":{}})", false},
      {"not an object", R"([1,2])", false},
      {"truncated", R"({"list":[{"level":1)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StageListReader r;
    warnings.clear();
    EXPECT_EQ(r.parse(c.json), c.ok);
    EXPECT_EQ(r.getMaxLevel(), 0);
    EXPECT_EQ(r.getLevelName(0), "");
    EXPECT_EQ(r.getStageName(0, 0), "");
    EXPECT_TRUE(r.getStageCounts().empty());
    EXPECT_EQ(warnings.size(), c.ok ? 0u : 1u);
  }
  StageListReader missing;
  EXPECT_FALSE(missing.load("stage/none.dat"));
  EXPECT_EQ(missing.getMaxLevel(), 0);
}

// ---- shop list ----

TEST_F(ContentListsTest, ShopLookupsAnswerInsideAndOutsideTheLists) {
  ShopListReader r;
  ASSERT_TRUE(r.parse(shopList()));
  ASSERT_EQ(r.getTextureSetCount(), 8);
  ASSERT_EQ(r.getCharacterCount(), 6);
  EXPECT_EQ(r.getTextureSetFileName(3), "f3.dat");
  EXPECT_EQ(r.getTextureSetThumbnailName(3), "t3.png");
  EXPECT_EQ(r.getCharacterFileName(5), "f5.dat");
  EXPECT_EQ(r.getCharacterThumbnailName(5), "t5.png");
  EXPECT_EQ(r.getCharacterOffset(5), 5);
  EXPECT_TRUE(r.isCharacterUniqueAnime(5));
  EXPECT_FALSE(r.isCharacterUniqueAnime(4));
  EXPECT_EQ(r.getCharacterIndex(3), 23);
  EXPECT_EQ(r.getTextureSets()[3].offset, 0);  // texture sets have no offset or animation
  EXPECT_FALSE(r.getTextureSets()[3].anime);

  // Texture sets fall back to a default file, whereas characters below fall back to an empty name.
  // Position 8 is the first one past the end.
  for (int outside : {8, 99, 1000000}) {
    EXPECT_EQ(r.getTextureSetFileName(outside), "texture/tp_textureset_00.dat");
    EXPECT_EQ(r.getTextureSetThumbnailName(outside), "");
    EXPECT_EQ(r.getTextureSetName(outside), "");
  }
  for (int outside : {6, 99}) {
    EXPECT_EQ(r.getCharacterFileName(outside), "");
    EXPECT_EQ(r.getCharacterThumbnailName(outside), "");
    EXPECT_EQ(r.getCharacterName(outside), "");
    EXPECT_EQ(r.getCharacterOffset(outside), 0);
    EXPECT_FALSE(r.isCharacterUniqueAnime(outside));
    EXPECT_EQ(r.getCharacterIndex(outside), 0);
  }
}

TEST_F(ContentListsTest, NamesFollowTheLanguageAndNegativeIndexMeansTheSelection) {
  ShopListReader r;
  ASSERT_TRUE(r.parse(shopList()));
  SaveData::unlockCharacter(3, false);
  SaveData::setCharacter(3);
  SaveData::unlockTextureSet(2, false);
  SaveData::setTextureSet(2);
  EXPECT_EQ(r.getCharacterName(-1), "Cat3");  // English until the shell says otherwise
  struct Case {
    int language;
    const char* cat;
    const char* theme;
  } cases[] = {{ShopListReader::kLanguageSpanish, "Gato3", "Gato2"},
               {ShopListReader::kLanguageJapanese, "猫3", "猫2"},
               {2 /* French */, "Cat3", "Cat2"},
               {ShopListReader::kLanguageEnglish, "Cat3", "Cat2"}};
  for (const auto& c : cases) {
    // The language is set after parsing, so names have to be chosen at lookup from the parsed
    // entry; no second parse is needed to switch.
    r.setLanguageFunc([&c] { return c.language; });
    EXPECT_EQ(r.getCharacterName(-1), c.cat) << c.language;
    EXPECT_EQ(r.getTextureSetName(-5), c.theme) << c.language;
  }
  EXPECT_EQ(r.getCharacterFileName(-1), "f3.dat");
  EXPECT_EQ(r.getTextureSetFileName(-1), "f2.dat");
}

TEST_F(ContentListsTest, FirstStartOwnsAndStoresTheFreeItemsAndTheSelections) {
  writeContent("stage/shop_list.dat", shopList());
  ShopListReader r;
  ASSERT_TRUE(r.load());
  EXPECT_FALSE(SaveData::isLockTextureSet(0));  // the selection
  EXPECT_FALSE(SaveData::isLockTextureSet(4));  // free
  EXPECT_TRUE(SaveData::isLockTextureSet(1));
  EXPECT_FALSE(SaveData::isLockCharacter(0));
  // Position 0 is missing here although its price is 300, because the selected set is granted too;
  // 4 is missing because it is free.
  EXPECT_EQ(r.getLockedTexturesetArray(), (std::vector<int>{1, 2, 3, 5, 6, 7}));
  EXPECT_EQ(r.getLockedCharacterArray(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(r.getUnlockedCharacterArray(), (std::vector<int>{0}));

  restart();
  SaveData::load();
  EXPECT_FALSE(SaveData::isLockTextureSet(4));  // it was saved
  EXPECT_FALSE(SaveData::isLockCharacter(0));
}

// SetUp has already loaded a save, so the one written here needs a second load, and that must come
// before the shop list is read, which does the reset.
TEST_F(ContentListsTest, ASelectionOutsideTheShopIsNotGrantedButReset) {
  writeSave(R"({"textureset":2000000000,"character":40})");
  restart();
  SaveData::load();
  writeContent("stage/shop_list.dat", shopList());
  ShopListReader r;
  ASSERT_TRUE(r.load());
  EXPECT_EQ(SaveData::getTextureSet(), 0);
  EXPECT_EQ(SaveData::getCharacter(), 0);
  // The unlock list reaches as far as its highest granted position: free set 4 makes 5 entries.
  // Granting the stored selection would have needed two billion.
  EXPECT_EQ(SaveData::getRecord().textureset_unlock.size(), 5u);
  EXPECT_EQ(SaveData::getRecord().character_unlock.size(), 1u);
}

TEST_F(ContentListsTest, ShopListWithAnEmptyOrBrokenPartGivesEmptyLookups) {
  ShopListReader r;
  ASSERT_TRUE(r.parse("{\"texture\":[],\"character\":[" + item(0, 0, true) + "]}"));
  EXPECT_EQ(r.getTextureSetCount(), 0);
  EXPECT_TRUE(r.getLockedTexturesetArray().empty());
  EXPECT_EQ(r.getTextureSetFileName(-1), "texture/tp_textureset_00.dat");
  EXPECT_EQ(r.getTextureSetName(0), "");
  // parse() is used here in place of load(), so the grant is called directly. With no texture
  // sets, the selection has no entry to grant and the unlock list stays empty.
  r.grantFreeItems();
  EXPECT_TRUE(SaveData::getRecord().textureset_unlock.empty());
  EXPECT_FALSE(SaveData::isLockCharacter(0));

  warnings.clear();
  // One usable part is enough for success: the mistyped character part reads as empty, and the 7
  // keeps its place as a texture set without a price.
  ASSERT_TRUE(r.parse(R"({"texture":[{"name":"x","price":0},7],"character":"none"})"));
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_EQ(r.getTextureSetCount(), 2);
  EXPECT_EQ(r.getCharacterCount(), 0);
  EXPECT_EQ(r.getTextureSetFileName(0), "texture/tp_textureset_00.dat");  // entry without a file
  EXPECT_EQ(r.getTextureSets()[1].price, ShopListReader::kMissingPrice);  // never free by accident
  // The result is bounded by the shop list, not by the save, where character 0 was unlocked above.
  EXPECT_TRUE(r.getUnlockedCharacterArray().empty());

  // The same reader is reused on purpose: it still holds two texture sets when the first bad text
  // arrives, so a count of 0 shows that a failed parse also clears earlier content.
  for (const char* bad : {"[]", "{}", "{\"texture\":", ""}) {
    warnings.clear();
    EXPECT_FALSE(r.parse(bad)) << bad;
    EXPECT_EQ(r.getTextureSetCount(), 0);
    EXPECT_EQ(r.getCharacterCount(), 0);
    EXPECT_EQ(warnings.size(), 1u) << bad;
  }
  EXPECT_FALSE(r.load("stage/missing_shop.dat"));
}

}  // namespace
