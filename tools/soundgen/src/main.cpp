// soundgen: renders the game's effects and music from their text sources.
//
//   soundgen effects RECIPES.sfx OUTDIR   one NAME.ogg per effect (mono)
//   soundgen tune TUNE.tune OUT.ogg       one stereo music file
//   soundgen measure FILE.ogg...          length, peak and loudness of files
//
// Errors in a source name the file and line and fail with exit code 1.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Effects.h"
#include "Master.h"
#include "Ogg.h"
#include "Parse.h"
#include "Tune.h"

namespace {

// Written next to the target and renamed, so an interrupted build never
// leaves a truncated file that looks up to date.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

int usage() {
  std::fprintf(stderr,
               "usage: soundgen effects RECIPES.sfx OUTDIR\n"
               "       soundgen tune TUNE.tune OUT.ogg\n"
               "       soundgen measure FILE.ogg...\n");
  return 2;
}

int measure(int count, char** files) {
  using namespace soundgen;
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    Buffer b;
    int channels = 0;
    long rate = 0;
    if (!decodeVorbisFile(files[i], b, channels, rate) || channels < 1 || rate != kSampleRate) {
      std::fprintf(stderr, "soundgen: cannot decode %s (44.1 kHz Ogg Vorbis expected)\n", files[i]);
      ++failures;
      continue;
    }
    const size_t frames = b.size() / channels;
    const double lufs = integratedLoudness(b.data(), frames, channels);
    std::printf("%-40s %d ch  %7.3f s  peak %6.2f dBFS  ", files[i], channels, frames / double(rate),
                linearToDb(peakOf(b)));
    if (lufs > -90) std::printf("integrated %6.2f LUFS  ", lufs);
    else std::printf("integrated    -    LUFS  ");
    std::printf("momentary max %6.2f LUFS\n", maxMomentaryLoudness(b.data(), frames, channels));
  }
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace soundgen;
  if (argc >= 3 && std::string(argv[1]) == "measure") return measure(argc - 2, argv + 2);
  if (argc != 4) return usage();
  const std::string mode = argv[1], src = argv[2], dst = argv[3];
  try {
    if (mode == "effects") {
      auto effects = parseEffects(readTextFile(src), src);
      for (const auto& e : effects) {
        std::string path = (std::filesystem::path(dst) / (e.name + ".ogg")).string();
        if (!writeFile(path, effectFile(e))) {
          std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
          return 1;
        }
        std::printf("%-10s %6.3f s\n", e.name.c_str(), e.length);
      }
    } else if (mode == "tune") {
      Tune t = parseTune(readTextFile(src), src);
      Rendered r;
      if (!writeFile(dst, tuneFile(t, &r))) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", dst.c_str());
        return 1;
      }
      std::printf("%-10s %6.3f s  %6.2f LUFS  peak %6.2f dBFS (%.2f before the limiter)  %s\n", t.name.c_str(),
                  r.samples.size() / 2 / double(kSampleRate), r.loudness, linearToDb(r.peak),
                  linearToDb(r.peakBeforeLimit),
                  t.loop ? "loop" : "once");
    } else {
      return usage();
    }
  } catch (const ParseError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "soundgen: %s: %s\n", src.c_str(), e.what());
    return 1;
  }
  return 0;
}
