/*
 * Reads a tune from text into voices and timed notes, then renders those notes to a mastered
 * stereo buffer. TuneParser goes over the lines several times: settings and voices first, then
 * chords, then the parts that need them, and copies at the end. Everything it places in time is in
 * beats from the start of the tune; renderTune converts that to samples. There each note is mixed
 * into a dry buffer and a reverb send, the two are joined, the tail is folded or faded, and the
 * gain is set against the measured loudness.
 */
#include "Tune.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Master.h"
#include "Parse.h"

namespace soundgen {

// The length without the tail, rounded once for the whole tune, so that rounding errors do not add
// up from bar to bar. renderTune uses it as the loop length.
long Tune::bodySamples() const {
  return std::lround(bars * beatsPerBar * secondsPerBeat() * kSampleRate);
}

namespace {

// Tolerance in beats for comparing positions. Onsets built from fractions such as 1/3 rarely hit a
// whole beat exactly.
constexpr double kEps = 1e-6;

struct ChordSpan {
  double beat = 0, beats = 0;  // absolute onset and length
  int root = 0;                // pitch class
  std::vector<int> intervals;
  std::string symbol;
};

// Parses one text per instance: tune_ and chords_ grow while parse runs and are not reset, so
// parseTune makes a new parser for each call.
class TuneParser {
 public:
  TuneParser(const std::string& file) : file_(file) {}

  Tune parse(const std::string& text) {
    // The name is the file name without directories, cut at its first dot: "music/calm.v2.txt"
    // becomes "calm". It seeds the random variation in renderTune, so renaming a file changes its
    // sound slightly.
    tune_.name = file_;
    auto slash = tune_.name.find_last_of('/');
    if (slash != std::string::npos) tune_.name.erase(0, slash + 1);
    auto dot = tune_.name.find('.');
    if (dot != std::string::npos) tune_.name.erase(dot);
    // Header lines first (tempo, bars, voices, chords), then the parts that
    // depend on them, so a file can be ordered for reading, not for us.
    auto lines = splitLines(text);
    for (const auto& l : lines) {
      // Every line has at least one word, since splitLines drops the empty ones.
      const auto& k = l.words[0];
      if (k == "tempo") tune_.tempo = number(l, 1, 20, 400);
      else if (k == "beats") tune_.beatsPerBar = static_cast<int>(number(l, 1, 1, 16));
      else if (k == "bars") tune_.bars = static_cast<int>(number(l, 1, 1, 256));
      else if (k == "loop") tune_.loop = flag(l);
      else if (k == "tail") tune_.tail = number(l, 1, 0, 30);
      else if (k == "fade") tune_.fade = number(l, 1, 0, 30);
      else if (k == "loudness") tune_.loudness = number(l, 1, -40, -6);
      else if (k == "humanize") tune_.humanize = number(l, 1, 0, 30);
      else if (k == "reverb") reverb(l);
      else if (k == "voice") voice(l);
      else if (k == "chords" || k == "notes" || k == "arp" || k == "hold" || k == "drum" || k == "copy") continue;
      else fail(l, "unknown keyword '" + k + "'");
    }
    // All chords are stored before any arp or hold runs, because those look them up and keep
    // references into chords_, which further additions could invalidate.
    for (const auto& l : lines)
      if (l.words[0] == "chords") chords(l);
    for (const auto& l : lines) {
      const auto& k = l.words[0];
      if (k == "notes") notes(l);
      else if (k == "arp") arp(l);
      else if (k == "hold") hold(l);
      else if (k == "drum") drum(l);
    }
    // Copies last, so they can repeat anything written above them.
    for (const auto& l : lines)
      if (l.words[0] == "copy") copy(l);
    if (tune_.voices.empty()) throw ParseError(file_, 0, "no voices");
    // The single limits are not enough, as 256 bars of 16 beats pass each of them. The tail is not
    // counted here.
    if (tune_.bars * tune_.beatsPerBar * tune_.secondsPerBeat() > 600)
      throw ParseError(file_, 0, "longer than ten minutes");
    return tune_;
  }

 private:
  // The attribute lets functions that return a value, such as flag and chordAt, end in a call to
  // fail without a return statement.
  [[noreturn]] void fail(const Line& l, const std::string& msg) const {
    throw ParseError(file_, l.number, msg);
  }

  double number(const Line& l, size_t i, double lo, double hi) const {
    double v;
    if (i >= l.words.size()) fail(l, "missing value");
    if (!parseNumber(l.words[i], v)) fail(l, "bad number '" + l.words[i] + "'");
    if (v < lo || v > hi) fail(l, "value " + l.words[i] + " out of range");
    return v;
  }

  bool flag(const Line& l) const {
    if (l.words.size() == 2 && l.words[1] == "on") return true;
    if (l.words.size() == 2 && l.words[1] == "off") return false;
    fail(l, "expected 'on' or 'off'");
  }

  void reverb(const Line& l) {
    for (size_t i = 1; i < l.words.size(); ++i) {
      const auto& w = l.words[i];
      auto eq = w.find('=');
      double v;
      if (eq == std::string::npos || !parseNumber(w.substr(eq + 1), v)) fail(l, "expected key=value, got '" + w + "'");
      std::string key = w.substr(0, eq);
      if (key == "size") tune_.reverb.size = v;
      else if (key == "damp") tune_.reverb.damp = v;
      else fail(l, "unknown reverb parameter '" + key + "'");
    }
  }

  void voice(const Line& l) {
    if (l.words.size() < 3) fail(l, "expected: voice NAME KIND [key=value ...]");
    Voice v;
    v.name = l.words[1];
    if (!kindFromName(l.words[2], v.kind)) fail(l, "unknown instrument '" + l.words[2] + "'");
    for (const auto& o : tune_.voices)
      if (o.name == v.name) fail(l, "voice '" + v.name + "' defined twice");
    parseParams(file_, l, 3, v.kind, {"gain", "pan", "rev", "width"}, v.params);
    // Moves a mixer setting out of the parameter map, so that v.params holds only what the
    // instrument itself understands. A key that was not given leaves the default of the voice in
    // place.
    auto take = [&](const char* key, double& dst) {
      auto it = v.params.find(key);
      if (it != v.params.end()) {
        dst = it->second;
        v.params.erase(it);
      }
    };
    take("gain", v.gain);
    take("pan", v.pan);
    take("rev", v.rev);
    take("width", v.width);
    v.pan = std::clamp(v.pan, -1.0, 1.0);
    v.width = std::clamp(v.width, 0.0, 1.0);
    tune_.voices.push_back(std::move(v));
  }

  // Notes refer to a voice by its index, so the order of tune_.voices must not change once notes
  // exist.
  int voiceIndex(const Line& l, size_t i) const {
    if (i >= l.words.size()) fail(l, "missing voice name");
    for (size_t k = 0; k < tune_.voices.size(); ++k)
      if (tune_.voices[k].name == l.words[i]) return static_cast<int>(k);
    fail(l, "unknown voice '" + l.words[i] + "'");
  }

  // "5:" or "1-8:" -> first and last bar (1-based, inclusive).
  void barRange(const Line& l, size_t i, int& first, int& last) const {
    if (i >= l.words.size() || l.words[i].size() < 2 || l.words[i].back() != ':')
      fail(l, "expected a bar or bar range followed by ':'");
    std::string r = l.words[i].substr(0, l.words[i].size() - 1);
    auto dash = r.find('-');
    double a, b;
    // A single bar fills both ends. A leading minus leaves an empty first half, which parseNumber
    // rejects, so "-3:" is reported as a bad range.
    bool ok = dash == std::string::npos ? parseNumber(r, a) && parseNumber(r, b)
                                        : parseNumber(r.substr(0, dash), a) && parseNumber(r.substr(dash + 1), b);
    if (!ok || a != std::floor(a) || b != std::floor(b)) fail(l, "bad bar range '" + r + "'");
    first = static_cast<int>(a);
    last = static_cast<int>(b);
    if (first < 1 || last < first || last > tune_.bars)
      fail(l, "bars " + r + " outside 1-" + std::to_string(tune_.bars));
  }

  // Words after `from`, grouped into bars at '|'.
  std::vector<std::vector<std::string>> groupBars(const Line& l, size_t from) const {
    // Starts with one open bar, and each '|' opens the next, so "C5:2|D5:2 | E5:4 |" gives three
    // bars; the empty one after the closing '|' is removed below. Other empty bars stay and later
    // fail checkBarLength with a sum of 0.
    std::vector<std::vector<std::string>> bars(1);
    for (size_t i = from; i < l.words.size(); ++i) {
      std::string w = l.words[i];
      // Allow "|" glued to a token as well as standing alone.
      size_t p;
      while ((p = w.find('|')) != std::string::npos) {
        if (p > 0) bars.back().push_back(w.substr(0, p));
        bars.emplace_back();
        w.erase(0, p + 1);
      }
      if (!w.empty()) bars.back().push_back(w);
    }
    if (!bars.empty() && bars.back().empty() && bars.size() > 1) bars.pop_back();
    return bars;
  }

  // Bars count from 1 and beats from 0: with 4 beats, bar 3 starts at beat 8. Callers pass last +
  // 1 to get the exclusive end of a range.
  double barStart(int bar) const { return static_cast<double>((bar - 1) * tune_.beatsPerBar); }

  // "TOKEN:BEATS" (BEATS optional when `whole` is given).
  void splitDuration(const Line& l, const std::string& tok, std::string& head, double& beats, double whole) const {
    auto c = tok.rfind(':');
    if (c == std::string::npos) {
      // A `whole` of 0 means that the duration must be written out.
      if (whole <= 0) fail(l, "'" + tok + "' needs a duration (':BEATS')");
      head = tok;
      beats = whole;
      return;
    }
    head = tok.substr(0, c);
    if (!parseNumber(tok.substr(c + 1), beats) || beats <= 0) fail(l, "bad duration in '" + tok + "'");
  }

  void checkBarLength(const Line& l, int bar, double sum) const {
    // Wider than kEps to forgive rounded decimals: three notes of 0.3333 pass as one beat, while
    // three of 0.33 are 0.01 short and fail.
    if (std::fabs(sum - tune_.beatsPerBar) > 1e-3)
      fail(l, "bar " + std::to_string(bar) + " has " + std::to_string(sum) + " beats, expected " +
                  std::to_string(tune_.beatsPerBar));
  }

  void chords(const Line& l) {
    int first, last;
    barRange(l, 1, first, last);
    auto bars = groupBars(l, 2);
    // The number of groups decides how many bars the line fills, and they must fit between `first`
    // and the end of the tune: starting at bar 5 of 8, up to 4 groups are accepted.
    if (static_cast<int>(bars.size()) > tune_.bars - first + 1) fail(l, "more bars than the tune has");
    int bar = first;
    for (const auto& toks : bars) {
      double sum = 0;
      for (const auto& t : toks) {
        ChordSpan c;
        // A chord alone in its bar fills it and needs no duration; two or more must each state
        // theirs.
        splitDuration(l, t, c.symbol, c.beats, toks.size() == 1 ? tune_.beatsPerBar : 0);
        if (!parseChord(c.symbol, c.root, c.intervals)) fail(l, "unknown chord '" + c.symbol + "'");
        c.beat = barStart(bar) + sum;
        sum += c.beats;
        chords_.push_back(c);
      }
      checkBarLength(l, bar, sum);
      ++bar;
    }
    std::sort(chords_.begin(), chords_.end(), [](const ChordSpan& a, const ChordSpan& b) { return a.beat < b.beat; });
  }

  // Finds the chord sounding at a beat, searching from the latest onset backwards. A span includes
  // its start but not its end, both shifted by kEps, so a beat of 3.9999999 already belongs to the
  // chord that starts at 4. A beat without a chord is an error.
  const ChordSpan& chordAt(const Line& l, double beat) const {
    for (auto it = chords_.rbegin(); it != chords_.rend(); ++it)
      if (it->beat <= beat + kEps && beat < it->beat + it->beats - kEps) return *it;
    fail(l, "no chord at bar " + std::to_string(static_cast<int>(beat / tune_.beatsPerBar) + 1));
  }

  // "E5" or "C5+E5+G5" (or "r" for a rest).
  void addPitches(const Line& l, int voice, const std::string& body, double beat, double beats, double vel) {
    if (body == "r") return;
    size_t start = 0;
    // Tones joined by '+' become separate notes with the same onset, length and velocity. Allowing
    // `start` to equal the size makes a trailing '+' yield an empty name, which is reported as a
    // bad note.
    while (start <= body.size()) {
      auto plus = body.find('+', start);
      std::string n = body.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
      int midi;
      if (!parseNote(n, midi)) fail(l, "bad note '" + n + "'");
      tune_.notes.push_back({voice, beat, beats, midi, vel});
      if (plus == std::string::npos) break;
      start = plus + 1;
    }
  }

  void notes(const Line& l) {
    int voice = voiceIndex(l, 1), first, last;
    barRange(l, 2, first, last);
    auto bars = groupBars(l, 3);
    if (static_cast<int>(bars.size()) > tune_.bars - first + 1) fail(l, "more bars than the tune has");
    int bar = first;
    for (const auto& toks : bars) {
      double sum = 0;
      for (const auto& t : toks) {
        // NOTE:BEATS, optionally followed by @VELOCITY (0..1).
        std::string tok = t, head;
        double beats, vel = 0.8;
        auto at = tok.find('@');
        if (at != std::string::npos) {
          if (!parseNumber(tok.substr(at + 1), vel) || vel < 0 || vel > 1) fail(l, "bad velocity in '" + t + "'");
          tok.erase(at);
        }
        splitDuration(l, tok, head, beats, 0);
        addPitches(l, voice, head, barStart(bar) + sum, beats, vel);
        // Rests count as well: addPitches adds nothing for "r", but its beats still move the
        // position and fill the bar.
        sum += beats;
      }
      checkBarLength(l, bar, sum);
      ++bar;
    }
  }

  // key=value options of arp/hold/drum; the rest goes to `rest`.
  std::map<std::string, std::string> options(const Line& l, size_t from, std::vector<std::string>& rest,
                                             const std::vector<std::string>& allowed) const {
    // If a key is repeated, the last value is kept. Words without '=' go to `rest`, which arp,
    // hold and copy treat as an error and drum reads as its pattern.
    std::map<std::string, std::string> o;
    for (size_t i = from; i < l.words.size(); ++i) {
      auto eq = l.words[i].find('=');
      if (eq == std::string::npos) {
        rest.push_back(l.words[i]);
        continue;
      }
      std::string key = l.words[i].substr(0, eq);
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) fail(l, "unknown option '" + key + "'");
      o[key] = l.words[i].substr(eq + 1);
    }
    return o;
  }

  double optNumber(const Line& l, const std::map<std::string, std::string>& o, const char* key, double def) const {
    auto it = o.find(key);
    if (it == o.end()) return def;
    double v;
    if (!parseNumber(it->second, v)) fail(l, std::string("bad value for ") + key);
    return v;
  }

  // MIDI note of chord tone `index` (0 = root) in octave `oct`, wrapping
  // upwards past the last tone.
  static int chordTone(const ChordSpan& c, int index, int oct) {
    int n = static_cast<int>(c.intervals.size());
    // Rounds down for negative indices too, so k always lands inside the intervals. On a C triad
    // in octave 4, index 4 gives one wrap and tone 1, which is 60 + 4 + 12 = 76; index -1 gives
    // wrap -1 and tone 2, which is 60 + 7 - 12 = 55.
    int wraps = index >= 0 ? index / n : -((-index + n - 1) / n);
    int k = index - wraps * n;
    return (oct + 1) * 12 + c.root + c.intervals[k] + 12 * wraps;
  }

  void arp(const Line& l) {
    int voice = voiceIndex(l, 1), first, last;
    barRange(l, 2, first, last);
    std::vector<std::string> rest;
    auto o = options(l, 3, rest, {"oct", "step", "len", "vel", "pattern", "accent"});
    if (!rest.empty()) fail(l, "unexpected '" + rest[0] + "'");
    const int oct = static_cast<int>(optNumber(l, o, "oct", 4));
    const double step = optNumber(l, o, "step", 0.5);
    // Defaults to the step, so notes follow each other without a gap; a longer value makes them
    // overlap.
    const double len = optNumber(l, o, "len", step);
    const double vel = optNumber(l, o, "vel", 0.7);
    const double accent = optNumber(l, o, "accent", 1.15);
    if (step <= 0 || len <= 0) fail(l, "step and len must be positive");
    if (!o.count("pattern")) fail(l, "arp needs pattern=...");
    std::vector<std::string> pattern;
    std::string p = o["pattern"];
    size_t s = 0;
    while (true) {
      auto c = p.find(',', s);
      pattern.push_back(p.substr(s, c == std::string::npos ? std::string::npos : c - s));
      if (c == std::string::npos) break;
      s = c + 1;
    }
    const double perBar = tune_.beatsPerBar / step;
    // The step must fit the bar a whole number of times, so the pattern stays on the grid: with 4
    // beats, 0.5 gives 8 steps and 1/3 gives 12.
    if (std::fabs(perBar - std::round(perBar)) > kEps) fail(l, "step does not divide the bar");
    for (int bar = first; bar <= last; ++bar) {
      for (int k = 0; k < static_cast<int>(std::lround(perBar)); ++k) {
        // The counter restarts in every bar, and so does the pattern: three entries over 8 steps
        // play 1 2 3 1 2 3 1 2, then begin again at the next bar.
        const std::string& t = pattern[k % pattern.size()];
        if (t == ".") continue;
        double idx;
        if (!parseNumber(t, idx) || idx != std::floor(idx)) fail(l, "bad pattern step '" + t + "'");
        double beat = barStart(bar) + k * step;
        // Looked up for each sounding step, so a chord change within the bar is followed. A "."
        // has been skipped by now and needs no chord.
        const ChordSpan& c = chordAt(l, beat);
        // Only steps on whole beats get the accent. With the defaults they play at 0.7 * 1.15 =
        // 0.805, the others at 0.7.
        bool onBeat = std::fabs(k * step - std::round(k * step)) < kEps;
        tune_.notes.push_back({voice, beat, len, chordTone(c, static_cast<int>(idx), oct),
                               std::min(1.0, vel * (onBeat ? accent : 1.0))});
      }
    }
  }

  void hold(const Line& l) {
    int voice = voiceIndex(l, 1), first, last;
    barRange(l, 2, first, last);
    std::vector<std::string> rest;
    auto o = options(l, 3, rest, {"oct", "vel"});
    if (!rest.empty()) fail(l, "unexpected '" + rest[0] + "'");
    const int oct = static_cast<int>(optNumber(l, o, "oct", 4));
    const double vel = optNumber(l, o, "vel", 0.7);
    const double from = barStart(first), to = barStart(last + 1);
    // Consecutive spans of the same chord are held as one, so the pad does
    // not re-attack at every bar line.
    const ChordSpan* cur = nullptr;
    double start = 0;
    // Writes one note per chord tone, lasting from `start` to `end`. Before the first chord is
    // found there is nothing to write.
    auto flush = [&](double end) {
      if (!cur) return;
      for (size_t i = 0; i < cur->intervals.size(); ++i)
        tune_.notes.push_back({voice, start, end - start, chordTone(*cur, static_cast<int>(i), oct), vel});
    };
    for (double b = from; b < to - kEps;) {
      const ChordSpan& c = chordAt(l, b);
      // Compared by symbol, because each bar has a span of its own even when the chord stays the
      // same.
      if (!cur || cur->symbol != c.symbol) {
        flush(b);
        cur = &c;
        start = b;
      }
      // Jumps to the end of the span. chordAt only returns spans that reach more than kEps past
      // `b`, so each pass moves forward and the loop ends.
      b = c.beat + c.beats;
    }
    // Inside the loop a chord is written only when the next one replaces it, so the last one is
    // written here.
    flush(to);
  }

  void drum(const Line& l) {
    int voice = voiceIndex(l, 1), first, last;
    barRange(l, 2, first, last);
    std::vector<std::string> rest;
    auto o = options(l, 3, rest, {"pitch"});
    int midi = 60;
    if (o.count("pitch") && !parseNote(o["pitch"], midi)) fail(l, "bad pitch '" + o["pitch"] + "'");
    std::string pattern;
    // The words are joined, so a pattern may be spaced for reading: "X... x..." is the same as
    // "X...x...".
    for (const auto& r : rest) pattern += r;
    // Four steps per beat, which makes 16 for a bar of 4 beats.
    const size_t steps = static_cast<size_t>(tune_.beatsPerBar) * 4;
    if (pattern.size() != steps)
      fail(l, "drum pattern has " + std::to_string(pattern.size()) + " steps, expected " + std::to_string(steps));
    for (int bar = first; bar <= last; ++bar) {
      for (size_t k = 0; k < steps; ++k) {
        double vel;
        switch (pattern[k]) {
          case 'X': vel = 1.0; break;
          case 'x': vel = 0.75; break;
          case 'o': vel = 0.45; break;
          // This continues the loop over the steps, not just the switch, so a silent step adds no
          // note.
          case '.': continue;
          default: fail(l, std::string("bad drum step '") + pattern[k] + "' (use X x o .)");
        }
        tune_.notes.push_back({voice, barStart(bar) + k * 0.25, 0.25, midi, vel});
      }
    }
  }

  // copy VOICE FROM-TO: to=BAR [voice=OTHER] [shift=SEMITONES] [vel=SCALE]
  // repeats the notes of those bars at bar `to`, optionally on another
  // voice, transposed, or softer.
  void copy(const Line& l) {
    int voice = voiceIndex(l, 1), first, last;
    barRange(l, 2, first, last);
    std::vector<std::string> rest;
    auto o = options(l, 3, rest, {"to", "voice", "shift", "vel"});
    if (!rest.empty()) fail(l, "unexpected '" + rest[0] + "'");
    if (!o.count("to")) fail(l, "copy needs to=BAR");
    const double to = optNumber(l, o, "to", 1);
    // The whole range must fit: in a tune of 8 bars, bars 1-4 can go to bar 5, since 5 + 3 = 8,
    // but not to bar 6.
    if (to != std::floor(to) || to < 1 || to + (last - first) > tune_.bars)
      fail(l, "copy to bar " + o["to"] + " runs past bar " + std::to_string(tune_.bars));
    int target = voice;
    if (o.count("voice")) {
      target = -1;
      for (size_t k = 0; k < tune_.voices.size(); ++k)
        if (tune_.voices[k].name == o["voice"]) target = static_cast<int>(k);
      if (target < 0) fail(l, "unknown voice '" + o["voice"] + "'");
    }
    const int shift = static_cast<int>(optNumber(l, o, "shift", 0));
    const double vel = optNumber(l, o, "vel", 1.0);
    const double from = barStart(first), end = barStart(last + 1), offset = barStart(static_cast<int>(to)) - from;
    // Collected separately, since adding to tune_.notes while looping over it would invalidate the
    // iteration.
    std::vector<NoteEvent> copies;
    for (const auto& n : tune_.notes) {
      // Notes are chosen by their onset alone, so one that starts inside the range and rings past
      // its end is copied at full length. Copy lines run in file order, so notes placed by an
      // earlier copy are included.
      if (n.voice != voice || n.beat < from - kEps || n.beat >= end - kEps) continue;
      NoteEvent c = n;
      c.voice = target;
      c.beat += offset;
      c.midi += shift;
      c.velocity = std::clamp(c.velocity * vel, 0.0, 1.0);
      if (c.midi < 0 || c.midi > 127) fail(l, "shift takes a note out of range");
      copies.push_back(c);
    }
    tune_.notes.insert(tune_.notes.end(), copies.begin(), copies.end());
  }

  std::string file_;
  Tune tune_;
  std::vector<ChordSpan> chords_;
};

}  // namespace

Tune parseTune(const std::string& text, const std::string& fileName) { return TuneParser(fileName).parse(text); }

Rendered renderTune(const Tune& tune) {
  const long body = tune.bodySamples();
  const long total = body + std::lround(tune.tail * kSampleRate);
  Buffer dry(static_cast<size_t>(total) * 2, 0.0f), send(dry.size(), 0.0f);
  // One generator serves velocity, timing and the instruments, so the order of the draws is part
  // of the result: adding or moving a note can change the variation of all notes after it.
  Rng rng(hashName(tune.name.c_str()));
  const double spb = tune.secondsPerBeat();
  auto mix = [&](const Buffer& note, long start, double pan, double gain, double rev) {
    // Maps pan from -1..1 to a quarter circle, which keeps the combined power constant. The factor
    // sqrt(2) makes the centre neutral: cos(45°) * sqrt(2) = 1 on both sides, while hard left
    // gives about 1.41 and 0.
    const double angle = (pan + 1.0) * kPi / 4.0;
    const float gl = static_cast<float>(std::cos(angle) * gain * std::sqrt(2.0));
    const float gr = static_cast<float>(std::sin(angle) * gain * std::sqrt(2.0));
    const float sr = static_cast<float>(rev);
    for (size_t i = 0; i < note.size(); ++i) {
      long t = start + static_cast<long>(i);
      // Whatever rings beyond body plus tail is cut off here, so the tail setting must leave room
      // for long releases.
      if (t >= total) break;
      float l = note[i] * gl, r = note[i] * gr;
      dry[t * 2] += l;
      dry[t * 2 + 1] += r;
      // The send is taken after pan and gain, so the reverb follows a voice's level and `rev` sets
      // only its share.
      send[t * 2] += l * sr;
      send[t * 2 + 1] += r * sr;
    }
  };
  for (const auto& n : tune.notes) {
    const Voice& v = tune.voices[n.voice];
    // A touch of velocity and timing variation keeps repeated notes from
    // sounding machine-stamped; the seed keeps it the same on every build.
    double vel = n.velocity * (1.0 + 0.05 * rng.bipolar());
    long start = std::lround(n.beat * spb * kSampleRate);
    // These three kinds stay exactly on the grid, because a shifted beat would blur the rhythm.
    // `humanize` is in milliseconds.
    const bool drum = v.kind == Kind::Kick || v.kind == Kind::Shaker || v.kind == Kind::Cymbal;
    if (tune.humanize > 0 && !drum) start += std::lround(rng.bipolar() * tune.humanize * 0.001 * kSampleRate);
    // A note pushed before the start of a loop sounds at its end instead.
    if (start < 0) start = tune.loop ? start + body : 0;
    const double freq = midiToHz(n.midi);
    if (v.width > 0) {
      // Two takes of the note, one each side, like a doubled part.
      const double g = v.gain * std::sqrt(0.5);
      mix(renderNote(v.kind, v.params, freq, n.beats * spb, vel, rng), start, v.pan - v.width, g, v.rev);
      // The factor 1.0012 raises the second take by about 2 cents, enough to keep the two from
      // merging into one.
      mix(renderNote(v.kind, v.params, freq * 1.0012, n.beats * spb, vel, rng), start, v.pan + v.width, g, v.rev);
    } else {
      mix(renderNote(v.kind, v.params, freq, n.beats * spb, vel, rng), start, v.pan, v.gain, v.rev);
    }
  }
  // The reverb runs over the full length, tail included, and before folding, so its decay also
  // wraps round to the start of a loop.
  Buffer wet = reverbStereo(send, tune.reverb);
  for (size_t i = 0; i < dry.size(); ++i) dry[i] += wet[i];
  // Has to come before folding: the filter starts from zero, and running it on the folded loop
  // would make the two ends of the seam differ.
  dcBlock(dry, 2);
  if (tune.loop) {
    foldLoop(dry, 2, static_cast<size_t>(body));
  } else {
    // A tune that plays once gets a very short fade in against a click at the start, and a fade
    // out of at least 10 ms even when `fade` is 0.
    fadeIn(dry, 2, 32);
    fadeOut(dry, 2, static_cast<size_t>(std::lround(std::max(tune.fade, 0.01) * kSampleRate)));
  }
  Rendered out;
  // Gain to the loudness target, then a soft knee: peaks above -6 dBFS are
  // rounded off towards -2 dBFS, which leaves room for the encoder's small
  // overshoots. Where the knee takes off some loudness the gain is nudged
  // up to make it back, by at most 3 dB so a pathological mix cannot run away.
  const double measured = integratedLoudness(dry.data(), dry.size() / 2, 2);
  // integratedLoudness returns -100 when there is nothing to measure. Such a mix keeps its level,
  // as no gain could bring it to the target.
  if (measured > -90) {
    const double base = tune.loudness - measured;
    double extra = 0;
    Buffer trial;
    for (int pass = 0; pass < 4; ++pass) {
      // Each pass starts again from the unlimited mix. Working on the previous trial would send it
      // through the knee twice and dull the peaks more with every pass.
      trial = dry;
      applyGain(trial, dbToLinear(base + extra));
      if (pass == 0) out.peakBeforeLimit = peakOf(trial);
      softLimit(trial, dbToLinear(-6.0), dbToLinear(-2.0));
      const double miss = tune.loudness - integratedLoudness(trial.data(), trial.size() / 2, 2);
      // With a target of -16 and a mix at -20, `base` is 4; if the limited trial then reads -16.5,
      // the next pass adds 0.5. The test comes before the update, so when the loop breaks, `trial`
      // matches the gain in use; after the fourth pass the last trial is taken as it is.
      if (std::fabs(miss) < 0.05 || extra >= 3.0) break;
      extra = std::min(3.0, extra + miss);
    }
    dry = std::move(trial);
  }
  // Measured again on the final samples, so the reported values describe what is returned. Both
  // readings must come before the move, which leaves `dry` without its contents.
  out.loudness = integratedLoudness(dry.data(), dry.size() / 2, 2);
  out.peak = peakOf(dry);
  out.samples = std::move(dry);
  return out;
}

}  // namespace soundgen
