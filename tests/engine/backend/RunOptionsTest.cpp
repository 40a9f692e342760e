/*
 * Feeds argument lists to parseRunOptions and checks the result code, the filled RunOptions and
 * the message. The tests go through one helper that builds an argv, so a case lists just its
 * flags. Between them they cover a full command line, the defaults, help, a table of refused
 * inputs and the upper size limit. A refused input must give ERROR together with a message that is
 * not empty.
 */
#include "engine/backend/RunOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

ParseResult parse(std::vector<const char*> args, RunOptions& o, std::string& msg) {
  // Puts a program name in argv[0], the slot before the first flag. The vector is a by-value copy,
  // so the caller's list keeps its length.
  args.insert(args.begin(), "nekomichi");
  return parseRunOptions(static_cast<int>(args.size()), args.data(), o, msg);
}

TEST(RunOptionsTest, EveryFlagIsRead) {
  RunOptions o;
  std::string msg;
  ASSERT_EQ(parse({"--headless", "--script", "s.txt", "--lang", "ja", "--data-dir", "/tmp/d", "--size", "1080x1620",
                   "--seed", "42", "--frames", "1", "--render-every-frame", "--resources", "/r", "--shot-dir", "shots",
                   "--verbose"},
                  o, msg),
            ParseResult::OK)
      << msg;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.script, "s.txt");
  EXPECT_EQ(o.lang, "ja");
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_EQ(o.width, 1080);
  EXPECT_EQ(o.height, 1620);
  EXPECT_TRUE(o.seedGiven);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.frames, 1);
  EXPECT_TRUE(o.renderEveryFrame);
  EXPECT_EQ(o.resources, "/r");
  EXPECT_EQ(o.shotDir, "shots");
  EXPECT_TRUE(o.verbose);
}

TEST(RunOptionsTest, DefaultsAndHelp) {
  RunOptions o;
  std::string msg;
  ASSERT_EQ(parse({}, o, msg), ParseResult::OK);
  EXPECT_FALSE(o.headless);
  EXPECT_EQ(o.width, 540);
  EXPECT_EQ(o.height, 960);
  EXPECT_EQ(o.frames, -1);
  EXPECT_FALSE(o.seedGiven);
  EXPECT_EQ(parse({"--headless", "--help"}, o, msg), ParseResult::HELP);
}

TEST(RunOptionsTest, BadFlagsAndValuesAreErrors) {
  // Holds flags without their value, values of the wrong form and values just outside a range:
  // 4097 is one above the largest accepted side.
  const std::vector<std::vector<const char*>> bad = {
      {"--bogus"},         {"--lang", "fr"},     {"--lang"},         {"--size", "540"},
      {"--size", "0x960"}, {"--size", "ax960"},  {"--seed", "-1"},   {"--seed", "x"},
      {"--frames", "-2"},  {"--frames", "1.5"},  {"--script"},       {"--size", "540x960x2"},
      // A frame buffer of 16384 squared is a gigabyte before the first frame.
      {"--size", "16384x16384"}, {"--size", "4097x960"}, {"--size", "540x4097"}, {"--size", "15x960"},
  };
  for (const auto& args : bad) {
    // An entry such as {"--lang"} has no second element, so the size is checked before args[1] is
    // read.
    SCOPED_TRACE(args[0] + std::string(" ") + (args.size() > 1 ? args[1] : ""));
    RunOptions o;
    // Made afresh for each entry, so an earlier message cannot satisfy the check below.
    std::string msg;
    EXPECT_EQ(parse(args, o, msg), ParseResult::ERROR);
    EXPECT_FALSE(msg.empty());
  }
}

TEST(RunOptionsTest, SizeIsAcceptedUpToTheLimitAndBeyondItTheMessageSaysTheLimit) {
  RunOptions o;
  std::string msg;
  ASSERT_EQ(parse({"--size", "4096x4096"}, o, msg), ParseResult::OK) << msg;
  EXPECT_EQ(o.width, 4096);
  EXPECT_EQ(o.height, 4096);
  // One side over the limit is enough: 960 would pass, 8000 does not.
  ASSERT_EQ(parse({"--size", "8000x960"}, o, msg), ParseResult::ERROR);
  EXPECT_NE(msg.find("4096"), std::string::npos) << msg;
  EXPECT_NE(msg.find("8000x960"), std::string::npos) << msg;
}

}  // namespace
}  // namespace engine
