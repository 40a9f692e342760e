/*
 * Turns rendered samples into Ogg Vorbis bytes in memory, and reads such files back into samples.
 * effectFile and tuneFile render their source and pass the result to encodeVorbis, with a stream
 * serial hashed from the name. Inside the encoder, samples become blocks, blocks become packets
 * and packets become pages, which are appended to one byte vector; decodeVorbisFile is independent
 * of that path.
 */
#include "Ogg.h"

#include "Effects.h"
#include "Tune.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <stdexcept>

namespace soundgen {

std::vector<uint8_t> encodeVorbis(const Buffer& in, int channels, float quality, uint32_t serial,
                                  const std::string& title) {
  std::vector<uint8_t> bytes;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, kSampleRate, quality) != 0) {
    // Only `vi` exists at this point, so it is all that has to be released before throwing.
    vorbis_info_clear(&vi);
    throw std::runtime_error("vorbis encoder rejected the settings");
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", title.c_str());
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // The mask clears the top bit, so the serial stays non-negative as an int.
  ogg_stream_init(&os, static_cast<int>(serial & 0x7fffffff));

  auto writePage = [&](const ogg_page& og) {
    bytes.insert(bytes.end(), og.header, og.header + og.header_len);
    bytes.insert(bytes.end(), og.body, og.body + og.body_len);
  };
  ogg_page og;
  ogg_packet header, comments, codebooks;
  // A decoder needs these three packets, in this order, before any audio. Flushing them forces the
  // page to end, so the first audio packet starts on a new page.
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  while (ogg_stream_flush(&os, &og)) writePage(og);

  // Takes out every block the encoder has ready, so it runs after each write. Pages come out only
  // once they are full; the flush at the end writes the remainder.
  auto drain = [&]() {
    ogg_packet op;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) writePage(og);
      }
    }
  };
  const size_t frames = in.size() / channels;
  const size_t chunk = 4096;
  for (size_t pos = 0; pos < frames; pos += chunk) {
    const size_t n = std::min(chunk, frames - pos);
    float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
    for (size_t i = 0; i < n; ++i)
      for (int ch = 0; ch < channels; ++ch) buf[ch][i] = in[(pos + i) * channels + ch];
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    drain();
  }
  // Writing zero samples tells the encoder that the input has ended, so the drain after it yields
  // the final packets.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &og)) writePage(og);

  // Released in reverse order of setup, because the block refers to the DSP state and that refers
  // to `vi`.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return bytes;
}

namespace {
constexpr float kQuality = 0.4f;
}

std::vector<uint8_t> effectFile(const Effect& e) {
  return encodeVorbis(renderEffect(e), 1, kQuality, static_cast<uint32_t>(hashName(e.name.c_str())), e.name);
}

std::vector<uint8_t> tuneFile(const Tune& t, Rendered* info) {
  Rendered r = renderTune(t);
  auto bytes = encodeVorbis(r.samples, 2, kQuality, static_cast<uint32_t>(hashName(t.name.c_str())), t.name);
  // Moved only after encoding, which still reads r.samples.
  if (info) *info = std::move(r);
  return bytes;
}

bool decodeVorbisFile(const std::string& path, Buffer& out, int& channels, long& rate) {
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return false;
  vorbis_info* vi = ov_info(&vf, -1);
  channels = vi->channels;
  rate = vi->rate;
  out.clear();
  int section = 0;
  bool ok = true;
  while (true) {
    float** pcm = nullptr;
    long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n == 0) break;
    // A negative count reports a gap or damaged data. `out` then keeps what was decoded up to
    // there, so callers must look at the result first.
    if (n < 0) {
      ok = false;
      break;
    }
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c) out.push_back(pcm[c][i]);
  }
  ov_clear(&vf);
  return ok;
}

}  // namespace soundgen
