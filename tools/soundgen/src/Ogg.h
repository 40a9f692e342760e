// Ogg Vorbis encoding through libvorbisenc.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Dsp.h"

namespace soundgen {

// Interleaved float samples at kSampleRate -> a complete Ogg Vorbis file.
// The stream serial is fixed by the caller so the same input always gives
// the same bytes. Throws std::runtime_error if the encoder refuses the setup.
std::vector<uint8_t> encodeVorbis(const Buffer& interleaved, int channels, float quality, uint32_t serial,
                                  const std::string& title);

}  // namespace soundgen

namespace soundgen {

struct Effect;
struct Tune;
struct Rendered;

// The packaged file of an effect (mono) or a tune (stereo): the same
// bytes for the same source on every build.
std::vector<uint8_t> effectFile(const Effect& effect);
std::vector<uint8_t> tuneFile(const Tune& tune, Rendered* info = nullptr);

}  // namespace soundgen

namespace soundgen {

// Decodes a whole Ogg Vorbis file (for `soundgen measure`). False if the
// file cannot be opened or is damaged.
bool decodeVorbisFile(const std::string& path, Buffer& interleaved, int& channels, long& rate);

}  // namespace soundgen
