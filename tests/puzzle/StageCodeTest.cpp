// Stage codes: every committed stage survives its code, codes are short and
// one per stage, and a bad code is refused with a reason, never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "puzzle/StageCode.h"

namespace fs = std::filesystem;
using namespace puzzle;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool samePlay(const StageData& a, const StageData& b) {
  return a.board == b.board && a.haveBlock == b.haveBlock && a.hints == b.hints && a.starRank == b.starRank;
}

StageData smallStage() {
  StageData s;
  s.board = Board(3, 3, 4);
  for (int x = 0; x < 3; ++x)
    for (int z = 0; z < 4; ++z) s.board.setId(x, 0, z, 1);
  s.board.setId(1, 0, 2, EMPTY);
  s.board.setId(1, 1, 0, START);
  s.board.setId(1, 1, 3, GOAL);
  s.board.setId(2, 1, 1, ARROW_BACK_RIGHT);  // escaped: no nibble of its own
  s.haveBlock = {1, JUMP_PAD};
  s.hints = {{0, {1, 0, 2}}};
  s.starRank = {3, 40, 999};  // long limits too
  return s;
}

// Bits lowest first, as the code writes them; version byte and checksum
// added, so the checks behind the checksum can be reached by hand.
struct Bits {
  std::string bytes;
  int used = 0;
  Bits& put(uint32_t v, int n) {
    for (int i = 0; i < n; ++i) {
      if (used == 0) bytes.push_back('\0');
      if ((v >> i) & 1u) bytes.back() = char(uint8_t(bytes.back()) | (1u << used));
      used = (used + 1) % 8;
    }
    return *this;
  }
  std::string code(int version = kStageCodeVersion) const {
    std::string all(1, char(version));
    all += bytes;
    uint16_t crc = 0xFFFF;
    for (char c : all) {
      crc ^= uint16_t(uint8_t(c) << 8);
      for (int k = 0; k < 8; ++k) crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    all.push_back(char(crc >> 8));
    all.push_back(char(crc & 0xFF));
    return toBase64Url(all);
  }
};

// A 1 x 1 x 2 board: the cat on level 0, `top` above it, no tray, limits
// 1, 2, 3.
Bits oneColumn(int topNibble, bool topSet = true) {
  Bits b;
  b.put(0, 4).put(0, 4).put(1, 4);      // 1 x 1, two levels
  b.put(1, 1).put(0, 1).put(7, 4);      // level 0: the cat (index 7), not predicted
  b.put(topSet ? 1 : 0, 1);
  if (topSet) b.put(0, 1).put(uint32_t(topNibble), 4);
  b.put(0, 4);                          // no tray
  b.put(1, 5).put(2, 5).put(3, 5);
  return b;
}

// The same column with a second cat above the first (as predicted).
Bits twoCats() {
  Bits b;
  b.put(0, 4).put(0, 4).put(1, 4);
  b.put(1, 1).put(0, 1).put(7, 4);
  b.put(1, 1).put(1, 1);
  b.put(0, 4);
  b.put(1, 5).put(2, 5).put(3, 5);
  return b;
}

}  // namespace

TEST(StageCode, EveryCommittedStageRoundTripsInAShortCode) {
  std::vector<size_t> lengths;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(NEKO_TEST_SOURCE_DIR) / "content/stages")) {
    if (e.path().extension() != ".json" || e.path().parent_path().filename() == "fixtures") continue;
    StageData s, back;
    std::string why, code;
    ASSERT_TRUE(parseStage(readFile(e.path()), s, &why)) << e.path() << ": " << why;
    ASSERT_TRUE(encodeStageCode(s, code, &why)) << e.path() << ": " << why;
    ASSERT_TRUE(decodeStageCode(code, back, &why)) << e.path() << ": " << why;
    EXPECT_TRUE(samePlay(s, back)) << e.path();
    EXPECT_EQ(encodeStageCode(back), code) << e.path();
    lengths.push_back(code.size());
  }
  ASSERT_EQ(lengths.size(), 464u);
  std::sort(lengths.begin(), lengths.end());
  // A typical board well under 100 characters; none far beyond.
  EXPECT_LE(lengths[lengths.size() / 2], 60u);
  EXPECT_LE(lengths.back(), 120u);
}

TEST(StageCode, ARoundTripKeepsEscapedIdsLongLimitsAndTrayWithoutHints) {
  const StageData s = smallStage();
  std::string code, why;
  ASSERT_TRUE(encodeStageCode(s, code, &why)) << why;
  StageData back;
  ASSERT_TRUE(decodeStageCode("  " + code + "\r\n", back, &why)) << why;  // pasted with spaces
  EXPECT_TRUE(samePlay(s, back));
  EXPECT_TRUE(back.extra.empty());
  for (char c : code) EXPECT_TRUE(std::isalnum(uint8_t(c)) || c == '-' || c == '_') << code;
}

TEST(StageCode, EncodingRefusesWhatACodeCannotHoldOrTheReaderRefuses) {
  StageData tall = smallStage();
  tall.board = Board(17, 2, 2);
  tall.board.setId(0, 0, 0, START);
  StageData wideTray = smallStage();
  wideTray.haveBlock.assign(16, 1);
  StageData noCat = smallStage();
  noCat.board.setId(1, 1, 0, EMPTY);
  const std::pair<StageData, const char*> cases[] = {
      {StageData{}, "stage"}, {tall, "17 levels"}, {wideTray, "16 blocks"}, {noCat, "START"}};
  for (const auto& [s, says] : cases) {
    std::string code = "x", why;
    EXPECT_FALSE(encodeStageCode(s, code, &why)) << says;
    EXPECT_TRUE(code.empty());
    EXPECT_NE(why.find(says), std::string::npos) << why;
  }
}

TEST(StageCode, BadCodesAreRefusedWithTheirReason) {
  std::string good;
  ASSERT_TRUE(encodeStageCode(smallStage(), good, nullptr));
  std::string typo = good;
  typo[good.size() / 2] = typo[good.size() / 2] == 'A' ? 'B' : 'A';
  std::string bytes;
  ASSERT_TRUE(fromBase64Url(good, bytes));
  std::string newer = bytes;
  newer[0] = char(kStageCodeVersion + 1);
  std::string zero = bytes;
  zero[0] = 0;

  using K = eCodeRefusal;
  struct Case {
    std::string code;
    const char* says;  // "" for a code that decodes
    K kind;
  };
  const Case cases[] = {
      {"", "empty", K::EMPTY},
      {"   \n", "empty", K::EMPTY},
      {"hello world", "a space", K::NOT_A_CODE},
      {good + "=", "'='", K::NOT_A_CODE},
      {good.substr(0, good.size() - 1), "not a stage code", K::NOT_A_CODE},  // a character dropped
      {good.substr(0, 8), "checksum", K::DAMAGED},                            // cut to a whole length
      {typo, "checksum", K::DAMAGED},
      {toBase64Url(newer), "newer version", K::NEWER_VERSION},
      {toBase64Url(zero), "unknown code version", K::NOT_A_CODE},
      {"AQ", "cut short", K::CUT_SHORT},
      {std::string(5000, 'A'), "far longer", K::NOT_A_CODE},
      {oneColumn(6).code(), "", K::NONE},                                     // control: the can over the cat
      {oneColumn(0).code(), "not written by the game", K::NOT_A_CODE},        // a level of air marked as holding a block
      {twoCats().code(), "START", K::BAD_STAGE},                              // two cats: the reader refuses
      {Bits(oneColumn(6)).put(1, 8).code(), "not written by the game", K::NOT_A_CODE},  // a stray byte
      {Bits().put(9, 4).put(0, 4).put(0, 4).code(), "10 x 1", K::BAD_STAGE},            // beyond 9 x 9
      {Bits().put(0, 4).put(0, 4).put(0, 4).put(1, 1).put(0, 1).put(15, 4).put(60, 6).code(), "not a block id",
       K::BAD_STAGE},
      {Bits().put(0, 4).put(0, 4).put(0, 4).code(), "cut short", K::CUT_SHORT},
  };
  for (const auto& c : cases) {
    StageData out = smallStage();
    std::string why;
    K kind = K::DAMAGED;
    const bool ok = decodeStageCode(c.code, out, &why, &kind);
    EXPECT_EQ(kind, c.kind) << c.code << " -> " << why;
    if (std::string(c.says).empty()) {
      EXPECT_TRUE(ok) << why;
      continue;
    }
    EXPECT_FALSE(ok) << c.code;
    EXPECT_TRUE(out.isEmpty() && out.haveBlock.empty() && out.starRank.empty()) << c.code;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.code << " -> " << why;
  }
}

TEST(StageCode, Base64UrlMatchesKnownTextAndOneTextPerBytes) {
  const std::pair<std::string, std::string> known[] = {
      {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"foob", "Zm9vYg"}, {"\xfb\xff", "-_8"}};
  for (const auto& [bytes, text] : known) {
    EXPECT_EQ(toBase64Url(bytes), text);
    std::string back;
    EXPECT_TRUE(fromBase64Url(text, back));
    EXPECT_EQ(back, bytes);
  }
  std::string out;
  EXPECT_FALSE(fromBase64Url("Zh", out));   // "f" with a stray low bit
  EXPECT_FALSE(fromBase64Url("Zm9", out));  // "fo" with a stray bit
  EXPECT_FALSE(fromBase64Url("Z", out));
}
