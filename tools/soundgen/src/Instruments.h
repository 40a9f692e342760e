// The instruments: each renders one note (or one effect layer) into a mono
// buffer that starts at the note's onset and includes its release tail.
#pragma once

#include <map>
#include <string>

#include "Dsp.h"

namespace soundgen {

enum class Kind {
  Pluck,    // Karplus-Strong plucked string (guitar, harp, upright bass)
  Marimba,  // modal sines of a tuned bar plus a mallet click
  Bell,     // inharmonic partials with a slow shimmer (chimes)
  Wood,     // short modal knock (wood block, button tock)
  Pad,      // detuned saws through a gentle low-pass, slow envelope
  Kick,     // pitched sine falling in frequency
  Shaker,   // high-passed noise burst
  Cymbal,   // long high-passed noise wash
  Tone,     // plain oscillator with glide and vibrato (effects)
  Noise,    // filtered noise with sweeping filters and flutter (effects)
};

using Params = std::map<std::string, double>;

bool kindFromName(const std::string& name, Kind& out);
const char* kindName(Kind kind);

// Every parameter a kind understands, with its default. Parsers reject keys
// that are not listed, so a typo fails the build instead of being ignored.
const Params& defaultParams(Kind kind);

// `params` may hold only some keys; missing ones take the defaults.
// freq: Hz (ignored by the unpitched kinds); length: seconds until note-off;
// velocity: 0..1. The result is mono at kSampleRate.
Buffer renderNote(Kind kind, const Params& params, double freq, double length, double velocity,
                  Rng& rng);

}  // namespace soundgen
