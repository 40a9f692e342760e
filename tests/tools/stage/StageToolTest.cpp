// The stage tool: exit codes, JSON shape, plain and scrambled files.
#include <gtest/gtest.h>
#include <picojson.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "StageTool.h"
#include "puzzle/Play.h"
#include "engine/asset/FileUtils.h"
#include "neko_deployment.h"

namespace fs = std::filesystem;

namespace {

// An unset variable and an empty one both come back empty, so callers need only test empty().
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The environment wins over the path compiled in, which lets the same test binary run against
// another source tree.
std::string fixture(const std::string& name) {
  std::string src = env("NEKO_SOURCE_DIR");
  if (src.empty()) src = NEKO_TEST_SOURCE_DIR;
  return src + "/content/stages/fixtures/" + name;
}

// The code starts at -1, which no test expects. The json member is meaningful only for commands
// that print JSON.
struct Result {
  int code = -1;
  std::string out, err;
  picojson::value json;
};

// In-process run of the same commands the binary runs.
Result run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  Result r;
  r.code = stagetool::run(args, out, err);
  r.out = out.str();
  r.err = err.str();
  // The parse error is dropped on purpose, as the output of encode and of report --table is not
  // JSON. Tests of those read r.out instead.
  picojson::parse(r.json, r.out);
  return r;
}

// The build directory: from the environment, else the parent of the tests/
// folder this binary runs from.
std::string buildDir() {
  std::string dir = env("NEKO_BUILD_DIR");
  // A directory from the environment counts only if it holds the tool. The fallback resolves the
  // Linux link to the running binary and goes up twice, from build/tests/name to build.
  if (dir.empty() || !fs::exists(fs::path(dir) / "nekomichi-stage"))
    dir = fs::read_symlink("/proc/self/exe").parent_path().parent_path().string();
  return dir;
}

// The real binary, for exit codes as a shell sees them.
int runBinary(const std::string& args) {
  // The shell splits this string, so paths passed in must hold no spaces. Output is thrown away;
  // tests that need it use run.
  const std::string cmd = buildDir() + "/nekomichi-stage " + args + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  // std::system returns a wait status, not an exit code. Anything but a normal exit becomes -1,
  // which matches no expected code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives each test a scratch folder and removes it afterwards. The process id in its name keeps
// test processes running side by side apart; within one process the tests run in turn and may
// reuse the name.
class StageTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("stage_tool_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned. Binary mode matters for the scrambled files, whose bytes must not be
    // translated.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  fs::path dir_;
};

// Returns a reference into v, so the value it came from must outlive the use; tests therefore keep
// each Result in a named variable.
const picojson::object& obj(const picojson::value& v) { return v.get<picojson::object>(); }
// A missing key throws here and so fails the test, rather than reading as an empty value.
const picojson::value& at(const picojson::value& v, const std::string& key) { return obj(v).at(key); }

}  // namespace

TEST_F(StageTool, ExitCodes) {
  struct Case { const char* args; int code; };
  const std::string good = fixture("gap_one_block.json");
  const std::string broken = write("broken.json", "{\"stage\": [");
  // Mistakes in the command line itself exit with 2, so a script can tell them from a stage that
  // was read and refused, which exits with 1.
  const Case cases[] = {
      {"--help", 0},
      {"", 2},
      {"frobnicate x.json", 2},
      {"simulate", 2},
      {"check", 2},
      {"solve --all", 2},
      {"build-set --remake 3", 2},
      {"build-set --remake 0,1", 2},
      {"build-set --remake-hidden --levels 2", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(runBinary(c.args), c.code) << c.args;
  EXPECT_EQ(runBinary("check " + good), 0);
  // One bad file among good ones is enough to fail the whole call.
  EXPECT_EQ(runBinary("check " + good + " " + broken), 1);
  EXPECT_EQ(runBinary("simulate " + good + " --placements 1,0"), 0);
  EXPECT_EQ(runBinary("simulate " + good + " --placements 0,0"), 1);  // refused column
  EXPECT_EQ(runBinary("simulate " + good + " --placements 1"), 2);    // malformed
  EXPECT_EQ(runBinary("simulate " + good + " --bogus"), 2);
  // The command is well formed, so a file that does not exist counts as a failed check, not as a
  // usage error.
  EXPECT_EQ(runBinary("check " + (dir_ / "missing.json").string()), 1);
}

TEST_F(StageTool, SimulatePrintsOutcomeAndTrace) {
  const std::string good = fixture("gap_one_block.json");
  // Four ways to ask for the same drop: by column x,z, by full cell x,y,z, by cell with a tray
  // index in front, and by the stage's own hint. All must give the same walk.
  for (const auto& drops : std::vector<std::vector<std::string>>{
           {"--placements", "1,0"}, {"--place", "1,0,0"}, {"--place", "0:1,0,0"}, {"--hint"}}) {
    std::vector<std::string> args{"simulate", good};
    args.insert(args.end(), drops.begin(), drops.end());
    const Result r = run(args);
    ASSERT_EQ(r.code, 0) << drops[0] << r.err;
    EXPECT_EQ(at(r.json, "outcome").to_str(), "clear");
    EXPECT_EQ(at(r.json, "reason").to_str(), "goal");
    EXPECT_EQ(at(r.json, "steps").get<double>(), 3);
    EXPECT_EQ(at(r.json, "stars").get<double>(), 3);
    // Three steps visit four cells, as the start is counted too; the trace likewise has an entry
    // for the start, and its last one, index 3, is on the goal.
    EXPECT_EQ(at(r.json, "path").get<picojson::array>().size(), 4u);
    const auto& trace = at(r.json, "trace").get<picojson::array>();
    ASSERT_EQ(trace.size(), 4u);
    EXPECT_EQ(at(trace[0], "motion").to_str(), "walk");
    EXPECT_TRUE(at(trace[3], "goal").get<bool>());
    const auto& placed = at(r.json, "placements").get<picojson::array>();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(at(placed[0], "x").get<double>(), 1);
    // The placement reports the level the block landed on, even when the drop named only a column.
    EXPECT_EQ(at(placed[0], "y").get<double>(), 0);
  }
  // Without the block the cat drops into the gap and falls out.
  const Result fall = run({"simulate", good});
  EXPECT_EQ(at(fall.json, "outcome").to_str(), "fail");
  EXPECT_EQ(at(fall.json, "reason").to_str(), "fall");
  EXPECT_EQ(at(fall.json, "stars").get<double>(), 0);
  // Counts the tray blocks that were not dropped, here the only one.
  EXPECT_EQ(at(fall.json, "unplaced").get<double>(), 1);
}

TEST_F(StageTool, IllegalDropNamesTheDropAndWhy) {
  const std::string good = fixture("gap_one_block.json");
  // Column 0 is where the cat stands. The message counts drops from 1, so the first is "drop 1".
  Result r = run({"simulate", good, "--placements", "0,0"});
  EXPECT_EQ(r.code, 1);
  ASSERT_TRUE(obj(r.json).count("error"));
  EXPECT_NE(at(r.json, "error").to_str().find("drop 1"), std::string::npos);
  EXPECT_NE(at(r.json, "error").to_str().find("takes no block"), std::string::npos);
  r = run({"simulate", good, "--place", "1,1,0"});  // lands at level 0, not 1
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(at(r.json, "error").to_str().find("level 0"), std::string::npos);
}

TEST_F(StageTool, SolveAndReport) {
  const std::string good = fixture("gap_one_block.json");
  Result r = run({"solve", good});
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(at(r.json, "solvable").get<bool>());
  EXPECT_EQ(at(r.json, "best_steps").get<double>(), 3);
  EXPECT_EQ(at(at(r.json, "best"), "placements").get<picojson::array>().size(), 1u);
  r = run({"solve", good, "--all"});
  // Only the column of the gap leads to the can, so listing all solutions gives the same single
  // one.
  EXPECT_EQ(at(r.json, "solutions").get<picojson::array>().size(), 1u);
  r = run({"report", good});
  ASSERT_EQ(r.code, 0);
  const auto& f = at(r.json, "files").get<picojson::array>().at(0);
  // Checks only that these members exist; the values worth pinning down for this stage are
  // compared one by one.
  for (const char* key : {"nodes", "dead_end_rate", "best_steps", "tray", "mechanics", "solution_count", "hint_steps"})
    EXPECT_TRUE(obj(f).count(key)) << key;
  // The gap in front of the cat is the plug rule's stage: rung 0.
  EXPECT_EQ(at(f, "rung").get<double>(), 0);
  EXPECT_EQ(at(f, "rung_name").get<std::string>(), "plug");
  EXPECT_GT(at(f, "ladder_nodes").get<double>(), 0);
  // The table ends with the strategy figures and the goals they are held to.
  r = run({"report", good, "--table"});
  // The table is plain text, so it is searched rather than parsed. A set of one plug stage cannot
  // meet all the goals, which is why MISSED must appear.
  ASSERT_EQ(r.code, 0);
  for (const char* text : {"plug rule clears", "insight stages that need wall", "column-height twin", "MISSED"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

TEST_F(StageTool, CheckGivesAReasonPerFailingFile) {
  // A stage lists its levels from the floor up, each level by x and then z; 7 is the cat and 6 the
  // can, and a hint is x, y, z. Here a wall at x 1 stands on levels 1 and 2 between cat and can,
  // and one block does not get the cat over it.
  const std::string unsolvable = write("wall.json", R"({"stage": [[[1], [1], [1]], [[7], [1], [6]], [[0], [1], [0]]],
    "have_block": [1], "hint": [[1, 2, 0]], "star_rank": [3, 4, 5]})");
  // The gap is at x 1, but the hint drops the block at x 2, on the path, so the board can be
  // cleared and only the hint is wrong.
  const std::string badHint = write("hint.json", R"({"stage": [[[1], [0], [1], [1]], [[7], [0], [0], [6]]],
    "have_block": [1], "hint": [[2, 1, 0]], "star_rank": [3, 4, 5]})");
  // The hint fills the gap and the cat walks from x 0 to x 3 in 3 steps, one more than the
  // three-star limit of 2.
  const std::string tight = write("tight.json", R"({"stage": [[[1], [0], [1], [1]], [[7], [0], [0], [6]]],
    "have_block": [1], "hint": [[1, 0, 0]], "star_rank": [2, 4, 5]})");
  // The limit is 3 here, so the walk length is no longer the problem; the piece with id 12 at x 2
  // has a block directly above it.
  const std::string stairs = write("stairs.json", R"({"stage": [[[1], [0], [1], [1]], [[7], [0], [12], [6]], [[0], [0], [1], [0]]],
    "have_block": [1], "hint": [[1, 0, 0]], "star_rank": [3, 4, 5]})");
  const Result r = run({"check", fixture("gap_one_block.json"), unsolvable, badHint, tight, stairs});
  EXPECT_EQ(r.code, 1);
  const auto& files = at(r.json, "files").get<picojson::array>();
  ASSERT_EQ(files.size(), 5u);
  EXPECT_TRUE(at(files[0], "ok").get<bool>());
  // Joins the complaints about one file, so a test finds the one it wants even if the file draws
  // several. The index follows the order of the arguments to check.
  auto problems = [&](size_t i) {
    std::string all;
    for (const auto& p : at(files[i], "problems").get<picojson::array>()) all += p.to_str() + "\n";
    return all;
  };
  EXPECT_NE(problems(1).find("no drop sequence clears"), std::string::npos) << problems(1);
  EXPECT_NE(problems(2).find("hint"), std::string::npos) << problems(2);
  EXPECT_NE(problems(3).find("above the three-star limit"), std::string::npos) << problems(3);
  EXPECT_NE(problems(4).find("stairs"), std::string::npos) << problems(4);
  for (const char* name : {"wall.json", "hint.json", "tight.json", "stairs.json"})
    EXPECT_NE(r.err.find(name), std::string::npos) << name;
}

// Boards that clear with three stars but hold a number the game cannot use:
// ids outside the block set, a fraction, a second cat in the tray, a step
// limit no walk reaches. They are the stage reader's fuzz regressions.
TEST_F(StageTool, CheckRefusesNumbersTheGameCannotUse) {
  std::string src = env("NEKO_SOURCE_DIR");
  if (src.empty()) src = NEKO_TEST_SOURCE_DIR;
  struct Case { const char* file; const char* member; };
  const Case cases[] = {
      {"block_id_unknown.json", "\"stage\""},     {"block_id_negative.json", "\"stage\""},
      {"block_id_fraction.json", "\"stage\""},    {"block_id_beyond_int.json", "\"stage\""},
      {"tray_id_beyond_int.json", "\"have_block\""}, {"tray_second_cat.json", "\"have_block\""},
      {"step_limit_int_max.json", "\"star_rank\""},
  };
  for (const Case& c : cases) {
    const Result r = run({"check", src + "/fuzz/regressions/stage_file/" + c.file});
    EXPECT_EQ(r.code, 1) << c.file;
    // The exit code alone would also be 1 if the board failed for another reason, so the message
    // must name the member that holds the bad number.
    EXPECT_NE(r.err.find(std::string(c.file) + ": " + c.member), std::string::npos) << r.err;
  }
}

// A corridor the cat walks along x over a gap the tray block fills, to the
// can at (2, 1, 0); the column at x 3, z 1 stands diagonally in front of
// the can. Three blocks high it hides the can, two leave it in view.
TEST_F(StageTool, CheckRefusesABoardThatHidesTheCan) {
  // W marks level 2 of the column at x 3, z 1 and must stay the only W in the text, since withWall
  // replaces the first one it finds. Levels 0 and 1 are already filled, so '0' leaves the column
  // two high and '1' makes it three.
  const std::string board = R"({"stage": [
    [[1, 1], [0, 1], [1, 1], [1, 1]],
    [[7, 0], [0, 0], [6, 0], [0, 1]],
    [[0, 0], [0, 0], [0, 0], [0, W]],
    [[0, 0], [0, 0], [0, 0], [0, 0]]],
    "have_block": [1], "hint": [[1, 0, 0]], "star_rank": [2, 4, 6]})";
  auto withWall = [&](char top) {
    std::string t = board;
    t[t.find('W')] = top;
    return t;
  };
  const std::string low = write("low.json", withWall('0')), tall = write("tall.json", withWall('1'));
  // The low board must pass in full: the two differ in one block, so whatever tall fails for comes
  // from that block.
  const Result ok = run({"check", low});
  EXPECT_EQ(ok.code, 0) << ok.err;
  const Result r = run({"check", tall});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("tall.json: hidden: can 2,1,0 is 100% covered by blocks in front of it"), std::string::npos)
      << r.err;
}

// A two-stage set whose second stage was swapped for a board that hides its
// can: --remake-hidden makes just that one again, from its own slot, and
// leaves the first stage's file as it was, byte for byte.
TEST_F(StageTool, RemakeHiddenTouchesOnlyTheHidingStage) {
  const std::string plan = write("plan.json", R"({"seed": 5, "stages_per_level": 2, "levels": [
    {"name": "Meadow", "unlock": 0, "mechanics": [], "tray": [1, 1], "size": [4, 4], "height": 3}]})");
  const std::string out = (dir_ / "stages").string();
  // Builds both stages, so the first file is a real product of the plan and the second has a place
  // to be overwritten.
  ASSERT_EQ(run({"build-set", "--plan", plan, "--out", out, "--threads", "1"}).code, 0);
  const fs::path first = fs::path(out) / "level_01/stage_01_01.json", second = fs::path(out) / "level_01/stage_01_02.json";
  auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  const std::string before = read(first);
  // The generator member counts from 0, so level 0, slot 1 is the file stage_01_02.json. The board
  // is the hiding one from the test above, with its column three blocks high.
  std::ofstream(second, std::ios::binary) << R"({"stage": [
    [[1, 1], [0, 1], [1, 1], [1, 1]],
    [[7, 0], [0, 0], [6, 0], [0, 1]],
    [[0, 0], [0, 0], [0, 0], [0, 1]],
    [[0, 0], [0, 0], [0, 0], [0, 0]]],
    "have_block": [1], "hint": [[1, 0, 0]], "star_rank": [2, 4, 6],
    "generator": {"level": 0, "slot": 1}})";
  // Makes sure the planted board is refused; otherwise the final check could pass without anything
  // having been remade.
  ASSERT_EQ(run({"check", second.string()}).code, 1);
  const Result r = run({"build-set", "--plan", plan, "--out", out, "--threads", "1", "--remake-hidden"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The count shows that the first stage was not taken for a hiding one.
  EXPECT_NE(r.err.find("1 stages hide"), std::string::npos) << r.err;
  EXPECT_EQ(read(first), before);
  const Result ok = run({"check", first.string(), second.string()});
  EXPECT_EQ(ok.code, 0) << ok.err;
}

TEST_F(StageTool, ReadsScrambledFiles) {
  std::ifstream in(fixture("gap_one_block.json"), std::ios::binary);
  // The empty braces stand for the end-of-stream iterator, so the whole file is read.
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::vector<uint8_t> bytes(text.begin(), text.end());
  // Scrambles in place, and with the deployment key, as the tool has to undo it with no key on its
  // command line.
  engine::scrambleBytes(bytes.data(), bytes.size(), neko::deployment::kSCRAMBLE_KEY);
  const std::string dat = write("gap.dat", std::string(bytes.begin(), bytes.end()));
  // The .dat name is what tells the tool to unscramble; the same bytes are written as .json below
  // to show that the content is not guessed at.
  const Result r = run({"check", dat});
  EXPECT_EQ(r.code, 0) << r.err;
  // The same scrambled bytes under a plain name are not JSON.
  const std::string plain = write("gap.json", std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(run({"check", plain}).code, 1);
}

TEST_F(StageTool, GeneratedStagesPassCheckAndRepeatForASeed) {
  struct Case { const char* mechanics; const char* tray; };
  const Case cases[] = {{"", "1"}, {"ledge", "2"}, {"ledge,arrow", "3"}, {"stairs", "2"},
                        {"red_switch", "2"}, {"arrow,snow", "2"}};
  for (const auto& c : cases) {
    // Tray and mechanics both go into the folder name, so no case writes over the stages of
    // another.
    const std::string out = (dir_ / (std::string("gen_") + c.tray + c.mechanics)).string();
    std::vector<std::string> args{"generate", "--seed", "3", "--count", "3", "--tray", c.tray, "--out", out};
    // With no mechanics the option is left out altogether, rather than passed with an empty value.
    if (*c.mechanics) args.insert(args.end(), {"--mechanics", c.mechanics});
    const Result r = run(args);
    ASSERT_EQ(r.code, 0) << c.mechanics << r.err;
    const auto& stages = at(r.json, "stages").get<picojson::array>();
    ASSERT_EQ(stages.size(), 3u);
    std::vector<std::string> check{"check"};
    for (const auto& s : stages) check.push_back(at(s, "file").to_str());
    // One call checks all three files, and a single bad one would turn the code to 1.
    const Result ok = run(check);
    EXPECT_EQ(ok.code, 0) << c.mechanics << ok.err;
    // Same seed, same stage.
    const Result again = run({"generate", "--seed", "3", "--tray", c.tray, "--mechanics", *c.mechanics ? c.mechanics : "ledge"});
    // Without --out the stage goes to stdout, so comparing the two outputs compares the stages.
    // The case without mechanics uses ledge for this part.
    ASSERT_EQ(again.code, 0);
    const Result twice = run({"generate", "--seed", "3", "--tray", c.tray, "--mechanics", *c.mechanics ? c.mechanics : "ledge"});
    EXPECT_EQ(again.out, twice.out);
  }
  EXPECT_EQ(run({"generate", "--tray", "9"}).code, 2);
  EXPECT_EQ(run({"generate", "--mechanics", "lava"}).code, 2);
  // More than one stage calls for --out, so a count of 2 without it is a usage error.
  EXPECT_EQ(run({"generate", "--count", "2"}).code, 2);
}

// Uses no scratch folder, as it only reads. The search is recursive and so takes in the fixtures
// next to the levels.
TEST(StageContent, EveryCommittedStagePassesCheckAndItsHintClears) {
  std::string src = env("NEKO_SOURCE_DIR");
  if (src.empty()) src = NEKO_TEST_SOURCE_DIR;
  int seen = 0;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(src) / "content/stages")) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    ++seen;
    puzzle::StageData s;
    std::string why;
    // An unreadable file ends the test at once, while problems found by checkStage are added up so
    // that one run lists them for all files.
    ASSERT_TRUE(stagetool::loadStage(e.path().string(), s, &why)) << e.path() << ": " << why;
    for (const auto& p : stagetool::checkStage(s)) ADD_FAILURE() << e.path() << ": " << p;
    const puzzle::SimResult h = puzzle::simulate(s, puzzle::hintDrops(s));
    // starRank[0] is the three-star limit, so a hint that clears but takes too many steps fails as
    // well.
    EXPECT_TRUE(h.ok && h.cleared() && h.steps <= s.starRank[0]) << e.path();
  }
  // With no .json files found the loop would pass without checking anything.
  EXPECT_GT(seen, 0);
}

TEST_F(StageTool, EncodeAndDecodeGiveTheSameStageFile) {
  const std::string good = fixture("gap_one_block.json");
  const Result enc = run({"encode", good});
  ASSERT_EQ(enc.code, 0) << enc.err;
  ASSERT_FALSE(enc.out.empty());
  EXPECT_EQ(enc.out.back(), '\n');
  // encode ends its output with a newline, which is not part of the code and must go before the
  // code is passed on.
  const std::string code = enc.out.substr(0, enc.out.size() - 1);
  EXPECT_LT(code.size(), 100u);
  const Result dec = run({"decode", code});
  ASSERT_EQ(dec.code, 0) << dec.err;
  puzzle::StageData original, decoded;
  std::string why;
  ASSERT_TRUE(stagetool::loadStage(good, original, &why)) << why;
  ASSERT_TRUE(puzzle::parseStage(dec.out, decoded, &why)) << why;
  // Compares what the two files mean, not their text, as decode writes its own layout.
  EXPECT_TRUE(original.board == decoded.board && original.haveBlock == decoded.haveBlock &&
              original.hints == decoded.hints && original.starRank == decoded.starRank);
  // The decoded file checks as the original does.
  EXPECT_EQ(run({"check", write("decoded.json", dec.out)}).code, 0);

  // Refusals: a reason on stderr, nothing on stdout, exit 1; usage is 2.
  std::string typo = code;
  // Picks a replacement that is sure to differ from the character there, so the typo is always a
  // real one.
  typo[3] = typo[3] == 'x' ? 'y' : 'x';
  for (const std::string& bad : {typo, std::string("not a code"), code.substr(0, 6)}) {
    const Result r = run({"decode", bad});
    EXPECT_EQ(r.code, 1) << bad;
    EXPECT_TRUE(r.out.empty());
    // A pasted code has no file name to blame, so the message starts with the name of the tool;
    // encode, below, names the file.
    EXPECT_NE(r.err.find("nekomichi-stage: "), std::string::npos) << r.err;
  }
  const Result broken = run({"encode", write("broken.json", "{\"stage\": [")});
  EXPECT_EQ(broken.code, 1);
  EXPECT_NE(broken.err.find("broken.json: "), std::string::npos);
  EXPECT_EQ(runBinary("encode"), 2);
  EXPECT_EQ(runBinary("decode a b"), 2);
  // The code passes through the shell unquoted, so this also needs it to be free of characters the
  // shell would interpret.
  EXPECT_EQ(runBinary("decode " + code), 0);
}

TEST_F(StageTool, DailyStagesRepeatAndPassCheck) {
  // The dates include a leap day, 2028-02-29, which must be accepted; its counterpart in 2027 is
  // refused below.
  for (const char* date : {"2026-12-26", "2027-03-01", "2028-02-29", "2031-10-09"}) {
    const Result a = run({"daily", date});
    ASSERT_EQ(a.code, 0) << date << a.err;
    // A second run must print the same bytes, so the stage may depend on nothing but the date.
    EXPECT_EQ(run({"daily", date}).out, a.out) << date;
    puzzle::StageData s;
    std::string why;
    ASSERT_TRUE(puzzle::parseStage(a.out, s, &why)) << date << ": " << why;
    for (const auto& p : stagetool::checkStage(s)) ADD_FAILURE() << date << ": " << p;
    EXPECT_EQ(run({"check", write(std::string("daily_") + date + ".json", a.out)}).code, 0) << date;
  }
  // A day that does not exist, a two-digit year and a word are all usage errors, with code 2
  // rather than 1.
  for (const char* bad : {"2027-02-29", "27-01-01", "tomorrow"}) EXPECT_EQ(run({"daily", bad}).code, 2) << bad;
  EXPECT_EQ(runBinary("daily"), 2);
}
