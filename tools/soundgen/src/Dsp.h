// Small DSP building blocks shared by the instruments, the effects and the
// mastering stage. Everything is deterministic: noise comes from a seeded
// generator, never from the clock.
#pragma once

#include <cstdint>
#include <vector>

namespace soundgen {

constexpr int kSampleRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Mono or interleaved stereo float samples; full scale is +-1.
using Buffer = std::vector<float>;

// SplitMix64: tiny, fast and the same on every platform.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t next();
  // Uniform in [-1, 1).
  float bipolar();
  // Uniform in [0, 1).
  double unit();

 private:
  uint64_t state_;
};

// Stable 64-bit hash of a name (FNV-1a), used to seed per-file noise so each
// file's output does not depend on which other files were rendered first.
uint64_t hashName(const char* s);

// Topology-preserving state-variable filter (stable under fast cutoff
// changes, which the sweeping noise layers rely on).
class Svf {
 public:
  void set(double cutoffHz, double q);
  // Runs one sample; afterwards lp(), bp() and hp() hold the three outputs.
  void process(double x);
  double lp() const { return lp_; }
  double bp() const { return bp_; }
  double hp() const { return hp_; }

 private:
  double g_ = 0, k_ = 1.4142, a1_ = 0, a2_ = 0, a3_ = 0;
  double ic1_ = 0, ic2_ = 0, lp_ = 0, bp_ = 0, hp_ = 0;
};

// One-pole low-pass, used for gentle tone shaping.
class OnePole {
 public:
  void set(double cutoffHz);
  double process(double x) {
    z_ += a_ * (x - z_);
    return z_;
  }

 private:
  double a_ = 1, z_ = 0;
};

// Direct-form biquad (used by the loudness meter's K-weighting).
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double z1 = 0, z2 = 0;
  double process(double x) {
    double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// Band-limited sawtooth step correction (polyBLEP) for a phase in [0, 1)
// advancing by dt per sample.
double polyBlep(double phase, double dt);

double midiToHz(double midi);

// A short raised-cosine ramp from 0 to 1 over n samples (n >= 1).
double rampIn(long i, long n);

// Stereo reverb: parallel damped combs into series all-passes per channel,
// with slightly different delay lengths left and right for width.
struct ReverbParams {
  double size = 0.75;  // 0..1, feedback of the combs
  double damp = 0.4;   // 0..1, high-frequency damping in the combs
};
// in: interleaved stereo send; returns the interleaved stereo wet signal.
Buffer reverbStereo(const Buffer& in, const ReverbParams& p);

}  // namespace soundgen
