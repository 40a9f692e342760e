// Sound effects: short recipes of layered instrument notes, read from a
// text file (format in content/sound/README.md) and rendered to mono.
#pragma once

#include <string>
#include <vector>

#include "Dsp.h"
#include "Instruments.h"

namespace soundgen {

struct EffectLayer {
  Kind kind = Kind::Tone;
  Params params;      // instrument parameters
  double at = 0;      // onset, seconds
  double gain = 1;    // linear, relative to the other layers
  double freq = 440;  // Hz
  double len = 0.1;   // seconds until note-off
};

struct Effect {
  std::string name;     // output file stem, e.g. "button35"
  double length = 0.2;  // seconds; the layers are cut to it
  double peak = -3;     // normalised sample peak, dBFS
  std::vector<EffectLayer> layers;
};

// Throws ParseError with the file and line on malformed input, duplicate
// names and effects without layers.
std::vector<Effect> parseEffects(const std::string& text, const std::string& fileName);

// Mono, normalised to the effect's peak, starting and ending at silence.
Buffer renderEffect(const Effect& effect);

}  // namespace soundgen
