// Every file under fuzz/corpus/<target>/ and fuzz/regressions/<target>/ goes
// through its fuzz target: no crash, no broken promise. Regression inputs are
// the crashes the fuzzers found, kept so they stay fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "FuzzTarget.h"

namespace fs = std::filesystem;

namespace nekofuzz {

namespace {
std::map<std::string, Body>& registry() {
  static std::map<std::string, Body> r;
  return r;
}
std::string currentInput;
}  // namespace

Registrar::Registrar(const char* name, Body body) { registry()[name] = body; }

void reportFailure(const char* what, const char* file, int line) {
  ADD_FAILURE_AT(file, line) << "broken promise: " << what << "\n  input: " << currentInput;
}

}  // namespace nekofuzz

namespace {

const fs::path kFuzzDir = NEKO_FUZZ_DIR;

std::vector<std::string> subfolders(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_directory()) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<fs::path> inputsOf(const std::string& target) {
  std::vector<fs::path> out;
  for (const char* kind : {"corpus", "regressions"}) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(kFuzzDir / kind / target, ec))
      if (e.is_regular_file()) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FuzzCorpus, EveryTargetHasASeedCorpusAndEveryFolderATarget) {
  std::set<std::string> targets;
  for (const auto& [name, body] : nekofuzz::registry()) targets.insert(name);
  ASSERT_FALSE(targets.empty());
  const std::vector<std::string> corpora = subfolders(kFuzzDir / "corpus");
  EXPECT_EQ(std::set<std::string>(corpora.begin(), corpora.end()), targets);
  for (const auto& t : targets) {
    std::error_code ec;
    EXPECT_FALSE(fs::is_empty(kFuzzDir / "corpus" / t, ec)) << t << " has no seed inputs";
  }
  // A regression folder for a target that no longer exists would replay nothing.
  for (const auto& r : subfolders(kFuzzDir / "regressions")) EXPECT_TRUE(targets.count(r)) << r;
}

class FuzzReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzReplay, EveryKeptInputRunsCleanly) {
  auto it = nekofuzz::registry().find(GetParam());
  ASSERT_NE(it, nekofuzz::registry().end()) << "no fuzz target named " << GetParam();
  const std::vector<fs::path> inputs = inputsOf(GetParam());
  ASSERT_FALSE(inputs.empty());
  for (const auto& p : inputs) {
    nekofuzz::currentInput = p.string();
    const std::string bytes = readAll(p);
    // An exception escaping a reader ends the game: report it with its input
    // and go on with the rest.
    try {
      it->second(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    } catch (const std::exception& e) {
      ADD_FAILURE() << "exception escaped (" << typeid(e).name() << ": " << e.what() << ")\n  input: " << p;
    } catch (...) {
      ADD_FAILURE() << "unknown exception escaped\n  input: " << p;
    }
  }
  nekofuzz::currentInput.clear();
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(subfolders(kFuzzDir / "corpus")),
                         [](const auto& info) { return info.param; });

}  // namespace
