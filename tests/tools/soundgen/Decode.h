// Test helper: decodes an Ogg Vorbis file or memory buffer with libvorbisfile.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace soundgen_test {

// ok stays false unless the whole stream was read. frames and seconds give 0 on an empty result
// instead of dividing by zero.
struct Decoded {
  bool ok = false;
  int channels = 0;
  long rate = 0;
  std::vector<float> samples;  // interleaved
  size_t frames() const { return channels ? samples.size() / channels : 0; }
  double seconds() const { return rate ? static_cast<double>(frames()) / rate : 0; }
};

inline Decoded decodeOgg(OggVorbis_File& vf) {
  Decoded d;
  vorbis_info* vi = ov_info(&vf, -1);
  d.channels = vi->channels;
  d.rate = vi->rate;
  int section = 0;
  while (true) {
    float** pcm = nullptr;
    // n counts samples per channel, at most 4096 a call. 0 is the end, and a negative value is an
    // error that leaves ok false with the samples read so far.
    long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n < 0) return d;
    if (n == 0) break;
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < d.channels; ++c) d.samples.push_back(pcm[c][i]);
  }
  d.ok = true;
  return d;
}

inline Decoded decodeFile(const std::string& path) {
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return {};
  Decoded d = decodeOgg(vf);
  // Also closes the file that ov_fopen opened.
  ov_clear(&vf);
  return d;
}

}  // namespace soundgen_test
