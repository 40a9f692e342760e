// A tune: tempo, voices and the notes they play, read from a text file
// (format in content/sound/README.md) and rendered to stereo.
#pragma once

#include <string>
#include <vector>

#include "Dsp.h"
#include "Instruments.h"

namespace soundgen {

struct Voice {
  std::string name;
  Kind kind = Kind::Pluck;
  Params params;      // instrument parameters
  double gain = 0.5;  // linear
  double pan = 0.0;   // -1 left .. 1 right
  double rev = 0.2;   // reverb send
  double width = 0;   // 0: one note at `pan`; >0: two takes at pan -/+ width
};

struct NoteEvent {
  int voice = 0;
  double beat = 0;   // onset, beats from the start of bar 1
  double beats = 1;  // duration in beats
  int midi = 60;
  double velocity = 0.8;
};

struct Tune {
  std::string name;  // file stem, used to seed the noise
  double tempo = 100;
  int beatsPerBar = 4;
  int bars = 8;
  bool loop = true;
  double tail = 4.0;     // seconds rendered past the last bar
  double fade = 0.0;     // seconds of fade-out at the end (non-looping)
  double loudness = -16; // target integrated loudness, LUFS
  double humanize = 0;   // milliseconds of random timing spread (not drums)
  ReverbParams reverb;
  std::vector<Voice> voices;
  std::vector<NoteEvent> notes;

  double secondsPerBeat() const { return 60.0 / tempo; }
  // Length of the body (all bars) in samples.
  long bodySamples() const;
};

// Throws ParseError with the file name and line on any malformed line,
// including bars whose notes do not add up to the bar length.
Tune parseTune(const std::string& text, const std::string& fileName);

struct Rendered {
  Buffer samples;  // interleaved
  int channels = 2;
  double loudness = 0;  // integrated loudness after mastering, LUFS
  double peak = 0;      // sample peak after mastering, linear
  double peakBeforeLimit = 0;  // sample peak at the target loudness, before the limiter
};

// Renders, folds the tail of a looping tune into its head so the end flows
// into the start, and masters to the target loudness without clipping.
Rendered renderTune(const Tune& tune);

}  // namespace soundgen
