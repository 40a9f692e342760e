/*
 * Checks the JSON key-value store under the save: its typed getters and setters, its detached
 * arrays and its scrambled file. Only the process-wide store from getInstance() reads and flushes
 * that file; stores from create() live in memory. The first getInstance() after a restart() does
 * the reading, so a test has to put its files in place before that call. An unreadable save is
 * moved aside and the backup takes over, and a flush turns the previous good save into the new
 * backup.
 */
#include "Extension/ExSaveData.h"

#include <sys/wait.h>

#include <cmath>
#include <limits>

#include "SaveTestSupport.h"

using savetest::kKey;
using savetest::scramble;

namespace {
class ExSaveDataTest : public savetest::SaveFixture {};
}  // namespace

// ---- the process-wide store and the file ----

TEST_F(ExSaveDataTest, FreshInstallIsAnEmptyStoreAndSaysNothing) {
  ExSaveData* s = ExSaveData::getInstance();
  EXPECT_EQ(s, ExSaveData::getInstance());
  EXPECT_EQ(s->getInteger("bgm", 50), 50);
  EXPECT_EQ(s->getJson(), "{}");
  EXPECT_FALSE(s->hasKey("bgm"));  // a getter inserts nothing
  EXPECT_TRUE(warnings.empty());
}

TEST_F(ExSaveDataTest, FlushWritesTheCompactTextScrambledWithTheRepeatingKey) {
  ExSaveData* s = ExSaveData::getInstance();
  s->setInteger("a", 1);
  ASSERT_EQ(s->getJson(), "{\"a\":1}");
  ASSERT_TRUE(s->flush());
  const std::string raw = readRaw(savePath());
  ASSERT_EQ(raw.size(), 7u);
  for (size_t i = 0; i < raw.size(); ++i)
    EXPECT_EQ(static_cast<char>(raw[i] ^ kKey[i]), "{\"a\":1}"[i]) << i;
  // getDataFromFile() undoes the scrambling, while getRawDataFromFile() returns the bytes as they
  // lie on disk.
  const auto back = engine::FileUtils::getInstance()->getDataFromFile(savePath().string());
  EXPECT_EQ(std::string(back.begin(), back.end()), "{\"a\":1}");
  const auto untouched = engine::FileUtils::getInstance()->getRawDataFromFile(savePath().string());
  EXPECT_EQ(std::string(untouched.begin(), untouched.end()), raw);
}

TEST_F(ExSaveDataTest, StoreOpenedBeforeTheKeyNeitherMistakesNorOverwritesTheSave) {
  ExSaveData* s = ExSaveData::getInstance();
  s->setInteger("point", 300);
  ASSERT_TRUE(s->flush());
  const std::string good = readRaw(savePath());
  restart();
  // The key has to go before getInstance(), which is the call that reads the file. Without a key a
  // good scrambled save looks like damage, so the store must neither move it aside nor write over
  // it.
  engine::FileUtils::getInstance()->setEncryptKey(nullptr);
  warnings.clear();
  s = ExSaveData::getInstance();
  EXPECT_EQ(warnings.size(), 1u);
  s->setInteger("point", 0);
  EXPECT_FALSE(s->flush());
  EXPECT_EQ(readRaw(savePath()), good);
  EXPECT_TRUE(filesStartingWith("save.dat.broken-").empty());
}

TEST_F(ExSaveDataTest, LongSaveWrapsTheKeyAndReadsBackAfterRestart) {
  ExSaveData* s = ExSaveData::getInstance();
  s->setString("name", std::string(80, 'x'));
  ASSERT_TRUE(s->flush());
  const std::string text = s->getJson();
  const std::string raw = readRaw(savePath());
  ASSERT_GT(raw.size(), 33u);
  // The key repeats after 32 bytes, so the byte at index 32 meets kKey[0] again.
  EXPECT_EQ(static_cast<char>(raw[32] ^ kKey[0]), text[32]);
  restart();
  EXPECT_EQ(ExSaveData::getInstance()->getJson(), text);
}

TEST_F(ExSaveDataTest, SerialisationIsPicojsonCompactByteForByte) {
  ExSaveData* s = ExSaveData::create();
  s->setBoolean("t", true);
  s->setBoolean("f", false);
  s->setInteger("B", -7);
  s->setString("s", "a\"b\\c\n\x01\xe3\x81\x82");
  s->setFloat("x", 0.5f);
  s->setFloat("y", 0.1f);
  s->setInteger("big", 2147483647);
  // Keys come out in byte order, so "B" is ahead of "big". The float 0.1f is widened to a double
  // and shows the digits of its rounding, while 0.5f is exact.
  EXPECT_EQ(s->getJson(),
            "{\"B\":-7,\"big\":2147483647,\"f\":false,\"s\":\"a\\\"b\\\\c\\n\\u0001\xe3\x81\x82\",\"t\":true,"
            "\"x\":0.5,\"y\":0.10000000149011612}");
  s->setJson("{\"n\":9007199254740993,\"m\":1.5e300,\"k\":-0.25}");
  // Numbers are held as doubles. 9007199254740993 is 2^53 + 1, which a double cannot represent, so
  // it comes back one lower.
  EXPECT_EQ(s->getJson(), "{\"k\":-0.25,\"m\":1.5000000000000001e+300,\"n\":9007199254740992}");
}

// ---- typed getters ----

TEST_F(ExSaveDataTest, GettersTruncateSaturateAndFallBackOnOtherKinds) {
  ExSaveData* s = ExSaveData::create();
  ASSERT_TRUE(s->setJson(R"({"p":1.9,"n":-1.9,"huge":3e9,"tiny":-3e9,"text":"12","flag":true,
                             "arr":[1],"obj":{},"nul":null,"f":2.5})"));
  struct Case {
    const char* key;
    int expected;
  } cases[] = {{"p", 1},           {"n", -1},        {"huge", std::numeric_limits<int>::max()},
               {"tiny", std::numeric_limits<int>::min()}, {"text", 42},     {"flag", 42},
               {"arr", 42},        {"obj", 42},      {"nul", 42},       {"absent", 42}};
  // The fallback 42 occurs nowhere in the JSON, so getting it proves the fallback was used.
  // Fractions are cut towards zero, 1.9 to 1 and -1.9 to -1. 3e9 stops at the int limit, since
  // converting an out-of-range double to int is undefined in C++.
  for (const auto& c : cases) EXPECT_EQ(s->getInteger(c.key, 42), c.expected) << c.key;
  EXPECT_FLOAT_EQ(s->getFloat("f", 0.f), 2.5f);
  EXPECT_FLOAT_EQ(s->getFloat("text", 7.f), 7.f);
  EXPECT_EQ(s->getString("text", "d"), "12");
  EXPECT_EQ(s->getString("p", "d"), "d");
  EXPECT_TRUE(s->getBoolean("flag", false));
  EXPECT_TRUE(s->getBoolean("p", true));  // a number is not a truth value
  EXPECT_FALSE(s->getBoolean("nul", false));
}

TEST_F(ExSaveDataTest, NonFiniteFloatIsRefusedInsteadOfBreakingTheText) {
  ExSaveData* s = ExSaveData::create();
  s->setFloat("v", 1.f);
  // JSON has no form for NaN or infinity. A refused value leaves the earlier one in place, so "v"
  // stays 1, and "w" is not created.
  s->setFloat("v", std::numeric_limits<float>::quiet_NaN());
  s->setFloat("w", std::numeric_limits<float>::infinity());
  EXPECT_EQ(s->getJson(), "{\"v\":1}");
  EXPECT_EQ(warnings.size(), 2u);
}

// ---- arrays ----

TEST_F(ExSaveDataTest, GetSaveDataAtIndexGrowsTheListWithEmptyStores) {
  ExSaveDataList list;
  ExSaveData* third = ExSaveData::getSaveDataAtIndex(&list, 2);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(third, list.at(2));
  EXPECT_EQ(third->getJson(), "{}");
  ExSaveData* first = list.at(0);
  EXPECT_EQ(ExSaveData::getSaveDataAtIndex(&list, 0), first);  // never removes or replaces
  EXPECT_EQ(list.size(), 3u);
}

TEST_F(ExSaveDataTest, HugeArrayIndexIsRefusedWithoutGrowingTheList) {
  ExSaveDataList list;
  // The caller gets a usable detached store instead of null, so code that chains a setter onto the
  // result keeps working.
  ExSaveData* s = ExSaveData::getSaveDataAtIndex(&list, 2000000000u);
  ASSERT_NE(s, nullptr);
  s->setInteger("x", 1);  // harmless: it belongs to no list
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(ExSaveDataTest, ArraysAreDetachedCopies) {
  ExSaveData* parent = ExSaveData::create();
  EXPECT_TRUE(parent->getArray("absent").empty());
  parent->setArray("empty", ExSaveDataList());
  EXPECT_EQ(parent->getJson(), "{\"empty\":[]}");

  ExSaveDataList list;
  // Asking for index 1 also creates index 0, which is the {} in the text below.
  ExSaveData::getSaveDataAtIndex(&list, 1)->setInteger("v", 2);
  parent->setArray("a", list);
  list.at(1)->setInteger("v", 99);  // not seen until put back
  EXPECT_EQ(parent->getJson(), "{\"a\":[{},{\"v\":2}],\"empty\":[]}");

  // getArray() copies too: the change to got.at(1) reaches the parent only through setArray(), so
  // 2 is read before it and 5 after.
  ExSaveDataList got = parent->getArray("a");
  ASSERT_EQ(got.size(), 2u);
  got.at(1)->setInteger("v", 5);
  EXPECT_EQ(parent->getArray("a").at(1)->getInteger("v", 0), 2);
  parent->setArray("a", got);
  EXPECT_EQ(parent->getArray("a").at(1)->getInteger("v", 0), 5);
}

TEST_F(ExSaveDataTest, ArrayElementsThatAreNotObjectsKeepTheirPlaces) {
  ExSaveData* s = ExSaveData::create();
  ASSERT_TRUE(s->setJson(R"({"a":[1,{"v":3},"x"],"n":4})"));
  ExSaveDataList got = s->getArray("a");
  // Elements that are not objects become empty stores instead of being dropped; otherwise {"v":3}
  // would slide from index 1 to index 0.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got.at(1)->getInteger("v", 0), 3);
  EXPECT_EQ(got.at(0)->getJson(), "{}");
  EXPECT_TRUE(s->getArray("n").empty());
}

// ---- setJson ----

TEST_F(ExSaveDataTest, SetJsonKeepsOnlyWholeObjects) {
  const char* bad[] = {"not json", "", "[1,2]", "3", "{\"a\":1", "{\"a\":1e400}", "{\"a\":1} trailing"};
  for (const char* text : bad) {
    ExSaveData* s = ExSaveData::create();
    // A failed setJson() must empty the store, so an old key has to be there first to show that it
    // goes.
    s->setInteger("old", 1);
    EXPECT_FALSE(s->setJson(text)) << text;
    EXPECT_EQ(s->getJson(), "{}") << text;
  }
  ExSaveData* s = ExSaveData::create();
  EXPECT_TRUE(s->setJson(" {\"a\" : [ true ] }\n"));
  EXPECT_EQ(s->getJson(), "{\"a\":[true]}");
}

TEST_F(ExSaveDataTest, FlushIsOnlyForTheProcessWideStore) {
  ExSaveData* child = ExSaveData::create();
  child->setInteger("a", 1);
  EXPECT_FALSE(child->flush());
  EXPECT_FALSE(savetest::fs::exists(savePath()));
}

// ---- damaged files ----

namespace {
struct BadFile {
  const char* what;
  std::string bytes;  // exactly as on disk
};
std::vector<BadFile> badFiles() {
  const std::string good = R"({"point":120,"star":3})";
  // The truncated, non-object and overflowing texts are scrambled with the right key, so they fail
  // in parsing and not in unscrambling. The oversized pad alone is kMaxFileBytes long, which puts
  // the whole file over the limit. The last entry states its length of 11 because its first byte
  // is zero and would otherwise end the string.
  return {
      {"truncated", scramble(good.substr(0, good.size() - 4))},
      {"another key", scramble(good, "0123456789abcdefghijABCDEFGHIJxy")},
      {"not scrambled", good},
      {"valid JSON that is not an object", scramble("[1,2,3]")},
      {"number beyond a double", scramble(R"({"point":1e999})")},
      {"empty file", ""},
      // Well-formed, but parsing it would cost a thousand times its size.
      {"larger than any save",
       scramble(R"({"point":120,"pad":")" + std::string(ExSaveData::kMaxFileBytes, 'x') + R"("})")},
      {"random bytes", std::string("\x00\xff\x10\x80garbage", 11)},
  };
}
}  // namespace

TEST_F(ExSaveDataTest, UnreadableSaveIsKeptAsideAndTheBackupIsUsed) {
  for (const auto& bad : badFiles()) {
    SCOPED_TRACE(bad.what);
    // The copy kept aside by the previous case must go, or the count of broken files below would
    // be 2.
    for (const auto& e : savetest::fs::directory_iterator(dir)) savetest::fs::remove_all(e.path());
    restart();
    warnings.clear();
    writeRaw(backupPath(), scramble(R"({"point":100})"));
    writeRaw(savePath(), bad.bytes);

    ExSaveData* s = ExSaveData::getInstance();
    EXPECT_EQ(s->getInteger("point", 0), 100);
    const auto kept = filesStartingWith("save.dat.broken-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readRaw(kept[0]), bad.bytes);
    EXPECT_EQ(warnings.size(), 1u);

    // The next save writes a good file again and the damaged copy stays.
    s->setInteger("point", 101);
    ASSERT_TRUE(s->flush());
    EXPECT_EQ(readSaveText(), R"({"point":101})");
    EXPECT_EQ(readRaw(kept[0]), bad.bytes);
  }
}

TEST_F(ExSaveDataTest, UnreadableSaveWithoutBackupStartsFreshButIsNotOverwritten) {
  const std::string bytes = scramble(R"({"point":5)");
  writeSave(R"({"point":5)");
  ExSaveData* s = ExSaveData::getInstance();
  EXPECT_EQ(s->getJson(), "{}");
  ASSERT_EQ(warnings.size(), 1u);
  s->setInteger("bgm", 10);
  // The flush can succeed because the damaged file already has another name, out of the way of the
  // new save.
  ASSERT_TRUE(s->flush());
  const auto kept = filesStartingWith("save.dat.broken-");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(readRaw(kept[0]), bytes);
}

TEST_F(ExSaveDataTest, EachFlushKeepsThePreviousGoodSaveAsTheBackup) {
  ExSaveData* s = ExSaveData::getInstance();
  s->setInteger("n", 1);
  ASSERT_TRUE(s->flush());
  EXPECT_FALSE(savetest::fs::exists(backupPath()));  // nothing older yet
  s->setInteger("n", 2);
  ASSERT_TRUE(s->flush());
  // The scrambling is an XOR, so applying it a second time gives the text back.
  EXPECT_EQ(scramble(readRaw(backupPath())), "{\"n\":1}");
  EXPECT_EQ(readSaveText(), "{\"n\":2}");

  // After a restart the save on disk is the one that becomes the backup.
  restart();
  // This run has flushed nothing yet, so the backup has to come from the file on disk, which holds
  // n = 2.
  s = ExSaveData::getInstance();
  s->setInteger("n", 3);
  ASSERT_TRUE(s->flush());
  EXPECT_EQ(scramble(readRaw(backupPath())), "{\"n\":2}");
}

TEST_F(ExSaveDataTest, UnreadableSaveAndBackupAreBothKeptAndTheGameStartsFresh) {
  writeSave("{\"point\":");
  writeRaw(backupPath(), scramble("{\"point\""));
  EXPECT_EQ(ExSaveData::getInstance()->getJson(), "{}");
  EXPECT_EQ(filesStartingWith("save.dat.broken-").size(), 1u);
  EXPECT_EQ(filesStartingWith("save.dat.bak.broken-").size(), 1u);
  EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(ExSaveDataTest, MissingSaveWithABackupIsRestoredFromIt) {
  writeRaw(backupPath(), scramble(R"({"point":7})"));
  EXPECT_EQ(ExSaveData::getInstance()->getInteger("point", 0), 7);
  // Unlike a fresh install this is reported, since the backup shows that a save once existed.
  EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(ExSaveDataTest, LeftoverTemporaryFilesOfAGoneWriterAreClearedAndALiveWritersKept) {
  // A pid that belonged to a writer a moment ago and now to none.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  // Reaping the child frees its number. An unreaped child stays in the process table and would
  // still look alive.
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone), live = std::to_string(::getppid());
  writeRaw(dir / ("save.dat.tmp" + dead), "half");
  writeRaw(dir / ("save.dat.bak.tmp" + dead), "half");
  // Nothing has been flushed in this run, so a file with this process's own number is left from an
  // earlier holder of it and is cleared as well.
  writeRaw(dir / ("save.dat.tmp" + std::to_string(::getpid())), "half");
  writeRaw(dir / ("save.dat.tmp" + live), "half");  // another process, perhaps mid-write
  writeRaw(dir / "other.txt", "keep");
  ExSaveData::getInstance();
  EXPECT_EQ(filesStartingWith("save.dat.tmp"), std::vector<savetest::fs::path>{dir / ("save.dat.tmp" + live)});
  EXPECT_TRUE(filesStartingWith("save.dat.bak.tmp").empty());
  EXPECT_TRUE(savetest::fs::exists(dir / "other.txt"));
  EXPECT_EQ(warnings.size(), 1u);  // the one kept, and why
}

TEST_F(ExSaveDataTest, FailedWriteIsReportedAndKeepsTheStoreInMemory) {
  ExSaveData* s = ExSaveData::getInstance();
  s->setInteger("a", 1);
  savetest::fs::remove_all(dir);  // the writable directory is gone
  EXPECT_FALSE(s->flush());
  EXPECT_EQ(s->getJson(), "{\"a\":1}");
  EXPECT_EQ(warnings.size(), 1u);
}
