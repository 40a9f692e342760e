/*
 * Implements the sample-level pieces that sounds are built from: seeded noise, name hashing,
 * filters, step correction, ramps and a stereo reverb. Filters and generators carry state from one
 * sample to the next, so each voice or channel needs its own object and samples must be fed in
 * order. Filter coefficients are computed in set() and only used in process(), so set() comes
 * first.
 */
#include "Dsp.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

uint64_t Rng::next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53, so the
// result stays below 1.
double Rng::unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

float Rng::bipolar() { return static_cast<float>(unit() * 2.0 - 1.0); }

uint64_t hashName(const char* s) {
  uint64_t h = 1469598103934665603ull;
  for (; *s; ++s) {
    h ^= static_cast<unsigned char>(*s);
    h *= 1099511628211ull;
  }
  return h;
}

void Svf::set(double cutoffHz, double q) {
  // The tangent below grows without bound towards half the sample rate, so the cutoff is held
  // under it.
  cutoffHz = std::clamp(cutoffHz, 10.0, kSampleRate * 0.45);
  g_ = std::tan(kPi * cutoffHz / kSampleRate);
  k_ = 1.0 / std::max(q, 0.05);
  a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
  a2_ = g_ * a1_;
  a3_ = g_ * a2_;
}

void Svf::process(double x) {
  double v3 = x - ic2_;
  double v1 = a1_ * ic1_ + a2_ * v3;
  double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
  // The two integrator states live apart from the coefficients, so set() can be called mid-sound
  // without resetting the filter.
  ic1_ = 2 * v1 - ic1_;
  ic2_ = 2 * v2 - ic2_;
  lp_ = v2;
  bp_ = v1;
  hp_ = x - k_ * v1 - v2;
}

void OnePole::set(double cutoffHz) {
  cutoffHz = std::clamp(cutoffHz, 1.0, kSampleRate * 0.49);
  a_ = 1.0 - std::exp(-2.0 * kPi * cutoffHz / kSampleRate);
}

// Returns a correction only within one sample of the wrap: -1 at t = 0 rising to 0 at t = dt, and
// 0 at 1 - dt rising towards +1 just before the wrap.
double polyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double midiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

double rampIn(long i, long n) {
  // Tested before i, so an empty ramp gives 1 rather than 0 and leaves the sound unchanged.
  if (n <= 0 || i >= n) return 1.0;
  if (i <= 0) return 0.0;
  return 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(n));
}

namespace {

class Comb {
 public:
  explicit Comb(size_t n) : buf_(n, 0.0f) {}
  float process(float x, float feedback, float damp) {
    float y = buf_[pos_];
    // Low-passes what is fed back, so the highs die faster than the lows on each pass.
    store_ = y * (1.0f - damp) + store_ * damp;
    buf_[pos_] = x + store_ * feedback;
    pos_ = (pos_ + 1) % buf_.size();
    return y;
  }

 private:
  std::vector<float> buf_;
  size_t pos_ = 0;
  float store_ = 0;
};

class Allpass {
 public:
  explicit Allpass(size_t n) : buf_(n, 0.0f) {}
  float process(float x) {
    float b = buf_[pos_];
    float y = b - x;
    buf_[pos_] = x + b * 0.5f;
    pos_ = (pos_ + 1) % buf_.size();
    return y;
  }

 private:
  std::vector<float> buf_;
  size_t pos_ = 0;
};

}  // namespace

Buffer reverbStereo(const Buffer& in, const ReverbParams& p) {
  // Delay lengths (samples at 44.1 kHz) chosen mutually prime-ish so the
  // echoes do not pile up into a metallic ring.
  static const size_t kComb[6] = {1116, 1188, 1277, 1356, 1422, 1491};
  static const size_t kAll[3] = {556, 441, 341};
  const size_t spread = 23;
  // Feedback stays between 0.70 and 0.98, below 1, so the echoes die away; size 0.75 gives 0.91.
  const float feedback = static_cast<float>(0.70 + 0.28 * std::clamp(p.size, 0.0, 1.0));
  const float damp = static_cast<float>(0.2 + 0.6 * std::clamp(p.damp, 0.0, 1.0));
  const size_t frames = in.size() / 2;
  // The output is as long as the input, so a tail is heard only if silence follows the sound in
  // the send.
  Buffer out(in.size(), 0.0f);
  for (int ch = 0; ch < 2; ++ch) {
    std::vector<Comb> combs;
    std::vector<Allpass> alls;
    for (size_t n : kComb) combs.emplace_back(n + (ch ? spread : 0));
    for (size_t n : kAll) alls.emplace_back(n + (ch ? spread : 0));
    for (size_t i = 0; i < frames; ++i) {
      float x = in[i * 2 + ch] * 0.12f;
      float acc = 0;
      for (auto& c : combs) acc += c.process(x, feedback, damp);
      for (auto& a : alls) acc = a.process(acc);
      out[i * 2 + ch] = acc;
    }
  }
  return out;
}

}  // namespace soundgen
