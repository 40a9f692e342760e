/*
 * Feeds short tune sources to parseTune and checks the notes it returns or the ParseError it
 * throws, then renders two one-bar loops with renderTune and measures the audio. Most parser cases
 * go through parse, which puts a shared header in front of their text, so they work on two bars of
 * four beats with voice 0 as lead and voice 1 as pad. The render cases write whole sources of
 * their own, as they need a loop, a tail and a voice chosen for the effect under test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Parse.h"
#include "Tune.h"

using namespace soundgen;

namespace {

const char* kHeader =
    "tempo 120\n"        // line 1
    "beats 4\n"          // line 2
    "bars 2\n"           // line 3
    "voice lead pluck\n"  // line 4
    "voice pad pad\n";    // line 5

Tune parse(const std::string& body) { return parseTune(std::string(kHeader) + body, "t.tune"); }

// Keeps the order of t.notes, so the expected lists check sequence as well as pitch.
std::vector<int> pitches(const Tune& t, int voice) {
  std::vector<int> p;
  for (const auto& n : t.notes)
    if (n.voice == voice) p.push_back(n.midi);
  return p;
}

struct BadSource {
  const char* label;
  const char* body;  // appended after the five header lines
  int line;
  // Only a part of the text in what(), so the wording around it is free to change.
  const char* message;
};

class TuneErrors : public ::testing::TestWithParam<BadSource> {};

TEST_P(TuneErrors, NameTheFileAndLine) {
  const auto& c = GetParam();
  try {
    parse(c.body);
    // Reached only when the bad source parses without an error.
    FAIL() << "accepted: " << c.body;
  } catch (const ParseError& e) {
    EXPECT_EQ(e.file(), "t.tune");
    EXPECT_EQ(e.line(), c.line);
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(std::string(e.what()).rfind("t.tune:" + std::to_string(c.line) + ":", 0), 0u) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TuneErrors,
    ::testing::Values(
        BadSource{"ShortBar", "notes lead 1: C5:1 D5:1\n", 6, "bar 1 has"},
        BadSource{"LongSecondBar", "\nnotes lead 1: C5:4 | C5:4 D5:1\n", 7, "bar 2 has"},
        BadSource{"UnknownVoice", "notes bass 1: C5:4\n", 6, "unknown voice 'bass'"},
        BadSource{"BadNote", "notes lead 1: H5:4\n", 6, "bad note 'H5'"},
        BadSource{"MissingDuration", "notes lead 1: C5\n", 6, "needs a duration"},
        BadSource{"BarOutsideTune", "notes lead 3: C5:4\n", 6, "outside 1-2"},
        BadSource{"TooManyBars", "notes lead 2: C5:4 | C5:4\n", 6, "more bars"},
        BadSource{"UnknownChord", "chords 1: Cx\n", 6, "unknown chord 'Cx'"},
        BadSource{"ArpWithoutChords", "arp lead 1: pattern=0,1\n", 6, "no chord"},
        BadSource{"DrumPatternLength", "drum lead 1: x...\n", 6, "4 steps, expected 16"},
        BadSource{"DrumBadStep", "drum lead 1: x..q ........ ....\n", 6, "bad drum step 'q'"},
        BadSource{"UnknownKeyword", "tempi 100\n", 6, "unknown keyword 'tempi'"},
        BadSource{"UnknownInstrument", "voice x flute\n", 6, "unknown instrument 'flute'"},
        BadSource{"ParamOfAnotherKind", "voice x pluck cutoff=300\n", 6, "unknown parameter 'cutoff'"},
        BadSource{"DuplicateVoice", "voice lead marimba\n", 6, "defined twice"},
        BadSource{"BadNumber", "tempo fast\n", 6, "bad number"},
        BadSource{"TempoOutOfRange", "tempo 1000\n", 6, "out of range"},
        BadSource{"BadVelocity", "notes lead 1: C5:4@2\n", 6, "bad velocity"},
        BadSource{"ParamOutOfRange", "voice x pluck decay=100\n", 6, "'decay' is 100"},
        BadSource{"CopyPastTheEnd", "notes lead 1: C5:4 | D5:4\ncopy lead 1-2: to=2\n", 7, "runs past bar 2"},
        BadSource{"CopyWithoutTarget", "copy lead 1: voice=pad\n", 6, "needs to=BAR"},
        BadSource{"CopyToUnknownVoice", "copy lead 1: to=2 voice=bass\n", 6, "unknown voice 'bass'"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TuneParse, RefusesTunesLongerThanTenMinutes) {
  // Even with one beat a bar, 256 beats at 20 a minute last 768 s, over the 600 s allowed.
  EXPECT_THROW(parseTune("tempo 20\nbars 256\nvoice v pluck\n", "long.tune"), ParseError);
}

TEST(TuneParse, NotesLandOnTheirBeats) {
  Tune t = parse("notes lead 1: E5:1/2 r:1/2 G5+C6:3|C5:4@0.5\n");
  // The rest makes no note but moves time on by half a beat, so the chord starts at beat 1 and
  // fills the bar to beat 4.
  ASSERT_EQ(t.notes.size(), 4u);
  EXPECT_EQ(t.notes[0].midi, 76);
  EXPECT_DOUBLE_EQ(t.notes[0].beat, 0.0);
  EXPECT_DOUBLE_EQ(t.notes[0].beats, 0.5);
  EXPECT_EQ(t.notes[1].midi, 79);
  EXPECT_EQ(t.notes[2].midi, 84);
  EXPECT_DOUBLE_EQ(t.notes[2].beat, 1.0);
  EXPECT_EQ(t.notes[3].midi, 72);
  EXPECT_DOUBLE_EQ(t.notes[3].beat, 4.0);
  EXPECT_DOUBLE_EQ(t.notes[3].velocity, 0.5);
}

TEST(TuneParse, ArpFollowsTheChordAndWrapsUpAnOctave) {
  // The pattern restarts every bar; each step takes the chord sounding then.
  Tune t = parse("chords 1: C | Am:2 G7:2\narp lead 1-2: oct=4 step=1 pattern=0,1,2,3\n");
  // C gives 60, 64, 67, and index 3 wraps to the root an octave up, 72. In bar 2, Am takes indices
  // 0 and 1 (69, 72); G7 takes 2 and 3 (74, 77) and needs no wrap, having four notes.
  EXPECT_EQ(pitches(t, 0), (std::vector<int>{60, 64, 67, 72, 69, 72, 74, 77}));
}

TEST(TuneParse, HoldMergesRepeatedChordsAcrossBars) {
  Tune t = parse("chords 1: C | C\nhold pad 1-2: oct=3\n");
  ASSERT_EQ(t.notes.size(), 3u);
  for (const auto& n : t.notes) EXPECT_DOUBLE_EQ(n.beats, 8.0);
  EXPECT_EQ(pitches(t, 1), (std::vector<int>{48, 52, 55}));
}

TEST(TuneParse, DrumStepsAreSixteenths) {
  // Step 6 falls on beat 6 / 4 = 1.5 and step 12 on beat 3. Three hits in each of two bars make
  // six notes.
  Tune t = parse("drum lead 1-2: X... ..x. .... o...\n");
  ASSERT_EQ(t.notes.size(), 6u);
  EXPECT_DOUBLE_EQ(t.notes[1].beat, 1.5);
  EXPECT_DOUBLE_EQ(t.notes[2].beat, 3.0);
  EXPECT_DOUBLE_EQ(t.notes[3].beat, 4.0);
  EXPECT_DOUBLE_EQ(t.notes[2].velocity, 0.45);
}

TEST(TuneParse, CopyRepeatsBarsOnAnotherVoiceTransposed) {
  // Copies run after everything else, so they may come first in the file.
  Tune t = parse("copy lead 1: to=2 voice=pad shift=12 vel=0.5\nnotes lead 1: C5:2 E5:2@0.6\n");
  // The copies follow the originals: 72 and 76 rise by 12, beats 0 and 2 move on by one bar, and
  // velocity 0.6 is halved to 0.3.
  ASSERT_EQ(t.notes.size(), 4u);
  EXPECT_EQ(pitches(t, 1), (std::vector<int>{84, 88}));
  EXPECT_DOUBLE_EQ(t.notes[2].beat, 4.0);
  EXPECT_DOUBLE_EQ(t.notes[3].beat, 6.0);
  EXPECT_DOUBLE_EQ(t.notes[3].velocity, 0.3);
}

TEST(TuneParse, NoteNames) {
  // The octave belongs to the letter, before the accidental: Cb4 is 60 - 1 and B#3 is 59 + 1.
  struct Case {
    const char* text;
    int midi;
  } cases[] = {{"C4", 60}, {"A4", 69}, {"F#5", 78}, {"Bb2", 46}, {"Cb4", 59}, {"B#3", 60}, {"C-1", 0}};
  for (const auto& c : cases) {
    // C-1 is 0, so starting from -1 shows up a result that was never written.
    int m = -1;
    EXPECT_TRUE(parseNote(c.text, m)) << c.text;
    EXPECT_EQ(m, c.midi) << c.text;
  }
  int m;
  for (const char* bad : {"", "C", "c4", "X4", "C4x", "C123"}) EXPECT_FALSE(parseNote(bad, m)) << bad;
}

TEST(TuneRender, LoopIsExactlyItsBarsAndNotesRingAcrossTheSeam) {
  // One note right at the end of the last bar: its tail must come out at
  // the start of the loop, not vanish.
  Tune t = parseTune(
      "tempo 120\nbeats 4\nbars 1\nloop on\ntail 2\nvoice v marimba decay=0.5\n"
      "notes v 1: r:7/2 C5:1/2\n",
      "seam.tune");
  Rendered r = renderTune(t);
  // bodySamples counts frames, and the samples are interleaved stereo.
  ASSERT_EQ(r.samples.size(), static_cast<size_t>(t.bodySamples()) * 2);
  double head = 0;
  // The first 4410 frames are 0.1 s of the opening rest, so sound here can only be the wrapped
  // tail.
  for (size_t i = 0; i < 4410 * 2; ++i) head = std::max(head, static_cast<double>(std::fabs(r.samples[i])));
  EXPECT_GT(head, 0.05);
  EXPECT_NEAR(r.loudness, -16.0, 0.5);
  EXPECT_LT(r.peak, 0.8);
}

TEST(TuneRender, HumanizedNotesAtTheVeryStartWrapToTheEndOfALoop) {
  // Timing spread can push a downbeat note before sample 0; it must sound
  // at the end of the loop rather than be written out of bounds or lost.
  Tune t = parseTune(
      "tempo 120\nbeats 4\nbars 1\nloop on\ntail 1\nhumanize 30\nvoice v pluck width=0.5\n"
      "notes v 1: C4+E4+G4+C5+E5+G5+C6+E6:4\n",
      "wrap.tune");
  Rendered r = renderTune(t);
  ASSERT_EQ(r.samples.size(), static_cast<size_t>(t.bodySamples()) * 2);
  // A running maximum can pass over a NaN, so the peak alone would not reveal one.
  for (float v : r.samples) ASSERT_TRUE(std::isfinite(v));
  // A dense chord on one beat is all peak: the limiter holds it under the
  // ceiling and the gain makes up what the limiter took.
  EXPECT_LE(r.peak, 0.795);
  EXPECT_NEAR(r.loudness, -16.0, 0.3);
}

}  // namespace
