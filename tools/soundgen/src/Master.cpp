/*
 * Measures loudness and reshapes interleaved sample buffers in place. Both loudness functions get
 * their data from blockPowers, which filters each channel, sums the squared result per frame and
 * averages it over overlapping blocks; they differ only in how they combine those block powers.
 * The other functions keep no state between calls, so their order is the caller's choice, and it
 * matters: a filter or fade applied after folding would leave a mark at the loop seam.
 */
#include "Master.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace soundgen {

namespace {
// The two K-weighting stages, designed from their analogue prototypes so the
// filter matches the published 48 kHz coefficients at any sample rate.
Biquad kShelf() {
  const double fc = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
  const double k = std::tan(kPi * fc / kSampleRate), vh = std::pow(10.0, gainDb / 20.0);
  // Dividing by a0 scales the leading feedback coefficient to 1, so five numbers describe the
  // filter. The gain is 1 at DC and vh, about 1.58, at the top of the band.
  const double vb = std::pow(vh, 0.4996667741545416), a0 = 1.0 + k / q + k * k;
  Biquad f;
  f.b0 = (vh + vb * k / q + k * k) / a0;
  f.b1 = 2.0 * (k * k - vh) / a0;
  f.b2 = (vh - vb * k / q + k * k) / a0;
  f.a1 = 2.0 * (k * k - 1.0) / a0;
  f.a2 = (1.0 - k / q + k * k) / a0;
  return f;
}

Biquad kHighPass() {
  const double fc = 38.13547087602444, q = 0.5003270373238773;
  const double k = std::tan(kPi * fc / kSampleRate), a0 = 1.0 + k / q + k * k;
  Biquad f;
  // These three sum to zero, so a constant input dies away. They are not divided by a0, which
  // leaves the passband gain a hair above 1.
  f.b0 = 1.0;
  f.b1 = -2.0;
  f.b2 = 1.0;
  f.a1 = 2.0 * (k * k - 1.0) / a0;
  f.a2 = (1.0 - k / q + k * k) / a0;
  return f;
}
}  // namespace

namespace {
// Mean-square K-weighted power of every 400 ms block, 100 ms apart.
std::vector<double> blockPowers(const float* samples, size_t frames, int channels) {
  const size_t block = kSampleRate * 4 / 10, hop = block / 4;
  if (frames < block || channels < 1) return {};
  // Squared K-weighted signal summed over channels.
  std::vector<double> power(frames, 0.0);
  for (int ch = 0; ch < channels; ++ch) {
    // New filters per channel, so the history of one channel does not leak into the next.
    Biquad shelf = kShelf();
    Biquad hp = kHighPass();
    for (size_t i = 0; i < frames; ++i) {
      double y = hp.process(shelf.process(samples[i * channels + ch]));
      power[i] += y * y;
    }
  }
  // Prefix sums make every block's mean an O(1) lookup.
  std::vector<double> prefix(frames + 1, 0.0);
  for (size_t i = 0; i < frames; ++i) prefix[i + 1] = prefix[i] + power[i];
  std::vector<double> z;
  // A last stretch shorter than a block is left out.
  for (size_t s = 0; s + block <= frames; s += hop) z.push_back((prefix[s + block] - prefix[s]) / block);
  return z;
}

double lufs(double ms) { return ms > 0 ? -0.691 + 10.0 * std::log10(ms) : -1000.0; }
}  // namespace

double maxMomentaryLoudness(const float* samples, size_t frames, int channels) {
  const size_t block = kSampleRate * 4 / 10;
  std::vector<float> padded;
  // The mean is still taken over a full block, so a steady 100 ms sound reads about 6 dB lower
  // than the same sound held for 400 ms. `padded` is declared outside this branch because
  // `samples` points into it afterwards.
  if (frames < block && channels > 0) {
    padded.assign(samples, samples + frames * channels);
    padded.resize(block * channels, 0.0f);
    samples = padded.data();
    frames = block;
  }
  double best = 0;
  for (double v : blockPowers(samples, frames, channels)) best = std::max(best, v);
  return best > 0 ? lufs(best) : -100.0;
}

double integratedLoudness(const float* samples, size_t frames, int channels) {
  std::vector<double> z = blockPowers(samples, frames, channels);
  if (z.empty()) return -100.0;
  double sum = 0;
  size_t n = 0;
  for (double v : z)
    if (lufs(v) > -70.0) sum += v, ++n;
  if (n == 0) return -100.0;
  // Averages are taken on power, not on decibels. With one block at -20 and one at -50 LUFS the
  // mean is about -23, the gate lands at -33, and only the first block counts.
  const double relative = lufs(sum / n) - 10.0;
  sum = 0;
  n = 0;
  for (double v : z)
    if (lufs(v) > -70.0 && lufs(v) > relative) sum += v, ++n;
  return n ? lufs(sum / n) : -100.0;
}

void dcBlock(Buffer& b, int channels) {
  const double r = std::exp(-2.0 * kPi * 20.0 / kSampleRate);
  for (int ch = 0; ch < channels; ++ch) {
    double x1 = 0, y1 = 0;
    for (size_t i = ch; i < b.size(); i += channels) {
      double y = b[i] - x1 + r * y1;
      x1 = b[i];
      y1 = y;
      b[i] = static_cast<float>(y);
    }
  }
}

void foldLoop(Buffer& b, int channels, size_t loopFrames) {
  const size_t loop = loopFrames * channels;
  if (loop == 0) return;
  // `loop` is a multiple of `channels`, so the remainder keeps left on left: in a stereo loop of 2
  // frames, sample 5 lands on sample 1.
  for (size_t i = loop; i < b.size(); ++i) b[i % loop] += b[i];
  b.resize(loop, 0.0f);
}

void fadeIn(Buffer& b, int channels, size_t n) {
  const size_t frames = b.size() / channels;
  n = std::min(n, frames);
  for (size_t i = 0; i < n; ++i) {
    float g = static_cast<float>(rampIn(static_cast<long>(i), static_cast<long>(n)));
    for (int ch = 0; ch < channels; ++ch) b[i * channels + ch] *= g;
  }
}

void fadeOut(Buffer& b, int channels, size_t n) {
  const size_t frames = b.size() / channels;
  n = std::min(n, frames);
  for (size_t k = 0; k < n; ++k) {
    // k = 0 is the very last frame, which ends at silence.
    float g = static_cast<float>(rampIn(static_cast<long>(k), static_cast<long>(n)));
    size_t i = frames - 1 - k;
    for (int ch = 0; ch < channels; ++ch) b[i * channels + ch] *= g;
  }
}

double peakOf(const Buffer& b) {
  double p = 0;
  for (float v : b) p = std::max(p, static_cast<double>(std::fabs(v)));
  return p;
}

void applyGain(Buffer& b, double gain) {
  for (float& v : b) v = static_cast<float>(v * gain);
}

void softLimit(Buffer& b, double knee, double ceiling) {
  const double range = ceiling - knee;
  for (float& v : b) {
    double a = std::fabs(v);
    if (a <= knee) continue;
    // The curve leaves the knee with slope 1, so there is no corner. With knee 0.5 and ceiling
    // 0.8, an input of 0.8 becomes about 0.73. The ceiling must lie above the knee.
    double y = knee + range * std::tanh((a - knee) / range);
    v = static_cast<float>(v < 0 ? -y : y);
  }
}

double linearToDb(double x) { return x > 0 ? 20.0 * std::log10(x) : -200.0; }

}  // namespace soundgen
