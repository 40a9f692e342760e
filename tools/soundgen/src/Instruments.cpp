/*
 * Synthesises single notes, each as a new mono buffer, from an instrument kind, its parameters, a
 * pitch, a length and a level. renderNote picks the function for the kind and hands it the user's
 * parameters along with the defaults, which get() merges key by key. Most instruments fill a
 * buffer of note length plus release, then shape it with applyAttack and applyRelease. Noise and
 * random phases come from the caller's Rng, so the order in which notes are rendered affects the
 * result.
 */
#include "Instruments.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

struct KindInfo {
  Kind kind;
  const char* name;
};
// Searched in both directions, by kindFromName and kindName; a new kind needs a row here, in
// defaultParams and a case in renderNote.
const KindInfo kKinds[] = {
    {Kind::Pluck, "pluck"}, {Kind::Marimba, "marimba"}, {Kind::Bell, "bell"},
    {Kind::Wood, "wood"},   {Kind::Pad, "pad"},         {Kind::Kick, "kick"},
    {Kind::Shaker, "shaker"}, {Kind::Cymbal, "cymbal"}, {Kind::Tone, "tone"},
    {Kind::Noise, "noise"},
};

// The user's value wins, then the default. A key found in neither reads as 0 without an error.
double get(const Params& user, const Params& defs, const char* key) {
  auto it = user.find(key);
  if (it != user.end()) return it->second;
  auto d = defs.find(key);
  return d != defs.end() ? d->second : 0.0;
}

// Rounds to whole samples, so 0.002 s is 88; negative times become 0.
long toSamples(double seconds) { return std::max(0L, std::lround(seconds * kSampleRate)); }

// Cosine fade from 1 to 0 over `n` samples starting at `from`.
void applyRelease(Buffer& b, long from, long n) {
  const long size = static_cast<long>(b.size());
  for (long i = std::max(0L, from); i < size; ++i) {
    long k = i - from;
    // Everything from `from` + n onwards is silenced. With n = 0 the sound is cut at `from` with
    // no fade.
    double g = k >= n ? 0.0 : 0.5 + 0.5 * std::cos(kPi * static_cast<double>(k) / std::max(1L, n));
    b[i] = static_cast<float>(b[i] * g);
  }
}

// Sample 0 is multiplied by 0 whenever n is at least 1, so the note starts at silence.
void applyAttack(Buffer& b, long n) {
  for (long i = 0; i < n && i < static_cast<long>(b.size()); ++i)
    b[i] = static_cast<float>(b[i] * rampIn(i, n));
}

// Sum of exponentially decaying sines: the shared core of the mallet,
// bell and wood kinds.
struct Partial {
  // ratio multiplies the note's frequency, and decay is the time in seconds for the partial to
  // fall to 1/e, about 37 %.
  double ratio, amp, decay;
};
void addPartials(Buffer& b, double freq, const Partial* ps, int count, double gain) {
  for (int k = 0; k < count; ++k) {
    double f = freq * ps[k].ratio;
    // Partials near or above half the sample rate would fold back as false tones, so they are left
    // out; so are those muted by a zero brightness.
    if (f >= kSampleRate * 0.45 || ps[k].amp <= 0) continue;
    double w = 2.0 * kPi * f / kSampleRate;
    double fall = std::exp(-1.0 / (std::max(ps[k].decay, 1e-4) * kSampleRate));
    // Recursive oscillator: cheaper than sin() per sample and exact enough.
    double s0 = 0.0, s1 = std::sin(-w), c = 2.0 * std::cos(w), env = ps[k].amp * gain;
    for (size_t i = 0; i < b.size(); ++i) {
      // Uses sin(w(n+1)) = 2 cos(w) sin(wn) - sin(w(n-1)), starting from sin(0) and sin(-w). The
      // value mixed in is the older one, so the first sample is 0.
      double s = c * s0 - s1;
      s1 = s0;
      s0 = s;
      b[i] = static_cast<float>(b[i] + s1 * env);
      env *= fall;
      // Below this the partial is inaudible; the rest of the buffer already holds the other
      // partials and needs no more work.
      if (env < 1e-6) break;
    }
  }
}

// Adds a brief burst of band-passed noise, the strike of a mallet or beater. The decay and gain
// decide how many random numbers it draws, since it stops once the envelope has faded; a gain of 0
// draws none.
void addClick(Buffer& b, Rng& rng, double cutoff, double q, double decay, double gain) {
  Svf f;
  f.set(cutoff, q);
  double env = gain, fall = std::exp(-1.0 / (decay * kSampleRate));
  for (size_t i = 0; i < b.size() && env > 1e-6; ++i) {
    f.process(rng.bipolar());
    b[i] = static_cast<float>(b[i] + f.bp() * env);
    env *= fall;
  }
}

// Plucked string: a noise burst circulates in a delay line one period long, losing some level and
// some highs on each trip.
Buffer pluck(const Params& u, const Params& d, double freq, double length, double vel, Rng& rng) {
  const double decay = get(u, d, "decay"), bright = get(u, d, "bright");
  const long rel = toSamples(get(u, d, "release"));
  const long on = toSamples(length);
  Buffer out(on + rel, 0.0f);
  const double period = static_cast<double>(kSampleRate) / freq;
  // Loop filter: a two-tap blend whose weight sets how fast the highs die;
  // it delays by `s` samples, which the line must give back to stay in tune.
  const double s = 0.5 - 0.35 * std::clamp(bright, 0.0, 1.0);
  // Example: at 441 Hz the period is 100 samples; bright 0.5 gives s = 0.325, so the line delays
  // by 99.675 and size is 104. The extra 4 slots keep the interpolated read clear of the write
  // position.
  const double delay = std::max(2.0, period - s);
  const size_t size = static_cast<size_t>(std::ceil(delay)) + 4;
  std::vector<double> line(size, 0.0);
  // Excitation: one period of low-passed noise with its mean removed, so
  // the string does not carry a DC offset.
  const long excLen = static_cast<long>(std::ceil(period));
  std::vector<double> exc(excLen);
  OnePole tone;
  // A brighter setting lets more highs into the burst: 300 Hz at 0, 2550 Hz at 0.5.
  tone.set(300.0 + bright * bright * 9000.0);
  // The tiny starting peak keeps the division below from being by zero.
  double mean = 0, peak = 1e-9;
  for (long i = 0; i < excLen; ++i) {
    exc[i] = tone.process(rng.bipolar());
    mean += exc[i];
  }
  mean /= excLen;
  for (auto& e : exc) {
    // The mean must be gone before the peak is measured, or the level would be scaled to the wrong
    // maximum.
    e -= mean;
    peak = std::max(peak, std::fabs(e));
  }
  for (auto& e : exc) e /= peak;
  // Loss per trip, chosen so the string falls by 60 dB in `decay` seconds. With a period of 100
  // samples and a decay of 1.6 s, g is about 0.990.
  const double g = std::pow(10.0, -3.0 * period / (kSampleRate * std::max(decay, 0.01)));
  size_t w = 0;
  double prev = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    // Adding size keeps the position positive when w is smaller than the delay. With w = 0 in the
    // example above it is 4.325, which reads slots 4 and 5 with a weight of 0.325.
    double rp = static_cast<double>(w) + static_cast<double>(size) - delay;
    size_t i0 = static_cast<size_t>(rp);
    double fr = rp - static_cast<double>(i0);
    double a = line[i0 % size], b = line[(i0 + 1) % size];
    double delayed = a + (b - a) * fr;
    double filtered = (1.0 - s) * delayed + s * prev;
    prev = delayed;
    double y = (static_cast<long>(i) < excLen ? exc[i] : 0.0) + g * filtered;
    // Written after the read, so the value comes back only after the full delay.
    line[w] = y;
    w = (w + 1) % size;
    out[i] = static_cast<float>(y * vel * 0.5);
  }
  applyAttack(out, toSamples(0.002));
  applyRelease(out, on, rel);
  return out;
}

Buffer marimba(const Params& u, const Params& d, double freq, double length, double vel, Rng& rng) {
  const double decay = get(u, d, "decay"), bright = get(u, d, "bright");
  const long rel = toSamples(get(u, d, "release"));
  // Stops after five decay times, when under 1 % of the level is left, so long notes cost no more;
  // at the default 0.7 s that is 3.5 s.
  const long on = toSamples(std::min(length, decay * 5.0));
  Buffer out(on + rel, 0.0f);
  // Higher partials die sooner, so the tone mellows as it rings. bright scales only the upper ones
  // and leaves the fundamental alone.
  const Partial ps[] = {{1.0, 1.0, decay}, {3.99, 0.45 * bright, decay * 0.25},
                        {9.14, 0.18 * bright, decay * 0.08}};
  addPartials(out, freq, ps, 3, 0.55 * vel);
  // The click sits above the note's pitch but is capped so that high notes do not turn harsh.
  addClick(out, rng, std::min(freq * 4.0, 6000.0), 1.0, 0.0025, get(u, d, "hardness") * 0.5 * vel);
  applyAttack(out, toSamples(0.0015));
  applyRelease(out, on, rel);
  return out;
}

Buffer bell(const Params& u, const Params& d, double freq, double length, double vel, Rng& rng) {
  const double decay = get(u, d, "decay"), bright = get(u, d, "bright");
  const long rel = toSamples(get(u, d, "release"));
  const long on = toSamples(std::min(length, decay * 5.0));
  Buffer out(on + rel, 0.0f);
  // The first two partials are almost in tune and beat slowly against each other: at 1000 Hz they
  // differ by 2.1 Hz.
  const Partial ps[] = {{1.0, 1.0, decay},          {1.0021, 0.35, decay * 0.9},
                        {2.0, 0.5 * bright, decay * 0.6}, {2.76, 0.4 * bright, decay * 0.45},
                        {4.07, 0.2 * bright, decay * 0.3}, {5.40, 0.12 * bright, decay * 0.2}};
  addPartials(out, freq, ps, 6, 0.4 * vel);
  addClick(out, rng, std::min(freq * 3.0, 9000.0), 1.5, 0.0015, 0.15 * vel);
  applyAttack(out, toSamples(0.001));
  applyRelease(out, on, rel);
  return out;
}

Buffer wood(const Params& u, const Params& d, double freq, double length, double vel, Rng& rng) {
  const double decay = get(u, d, "decay");
  const long rel = toSamples(get(u, d, "release"));
  // Eight decay times at most, 0.4 s at the default decay of 0.05 s.
  const long on = toSamples(std::min(length, decay * 8.0));
  Buffer out(on + rel, 0.0f);
  const Partial ps[] = {{1.0, 1.0, decay}, {2.32, 0.45, decay * 0.55}, {4.25, 0.22, decay * 0.3}};
  addPartials(out, freq, ps, 3, 0.6 * vel);
  addClick(out, rng, std::min(freq * 2.5, 8000.0), 1.2, 0.0015, get(u, d, "hardness") * 0.6 * vel);
  applyAttack(out, toSamples(0.0005));
  applyRelease(out, on, rel);
  return out;
}

Buffer pad(const Params& u, const Params& d, double freq, double length, double vel, Rng& rng) {
  const long att = toSamples(get(u, d, "attack"));
  const long rel = toSamples(get(u, d, "release"));
  const long on = toSamples(length);
  const double detune = get(u, d, "detune");
  Buffer out(on + rel, 0.0f);
  // detune is in cents, hundredths of a semitone; 9 gives ratios of about 0.9948 and 1.0052 around
  // the centre voice.
  const double ratios[3] = {std::pow(2.0, -detune / 1200.0), 1.0, std::pow(2.0, detune / 1200.0)};
  double phase[3];
  // Random starting phases keep the three voices from beginning in step.
  for (double& p : phase) p = rng.unit();
  OnePole f1, f2;
  f1.set(get(u, d, "cutoff"));
  f2.set(get(u, d, "cutoff"));
  for (size_t i = 0; i < out.size(); ++i) {
    double acc = 0;
    for (int k = 0; k < 3; ++k) {
      double dt = freq * ratios[k] / kSampleRate;
      // The plain sawtooth jumps from 1 to -1 at the wrap; subtracting the correction smooths that
      // jump and reduces aliasing.
      acc += (2.0 * phase[k] - 1.0) - polyBlep(phase[k], dt);
      phase[k] += dt;
      if (phase[k] >= 1.0) phase[k] -= 1.0;
    }
    // Two one-pole filters in a row cut the highs twice as steeply as one.
    out[i] = static_cast<float>(f2.process(f1.process(acc / 3.0)) * vel * 0.6);
  }
  // The attack is not limited to the note, so a note shorter than it never reaches full level.
  applyAttack(out, std::max(1L, att));
  applyRelease(out, on, rel);
  return out;
}

// Ignores pitch and length: `high` and `low` set the pitch, and the sound lasts six decay times,
// 1.5 s by default.
Buffer kick(const Params& u, const Params& d, double, double, double vel, Rng& rng) {
  const double decay = get(u, d, "decay"), hi = get(u, d, "high"), lo = get(u, d, "low");
  const double sweep = get(u, d, "sweep");
  Buffer out(toSamples(decay * 6.0), 0.0f);
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    // The pitch drops quickly and then settles. With the defaults it starts at 140 Hz, is about 83
    // Hz after 0.035 s and approaches 50 Hz.
    double f = lo + (hi - lo) * std::exp(-t / std::max(sweep, 1e-4));
    // The phase is summed step by step, so the wave stays continuous while the frequency changes.
    phase += 2.0 * kPi * f / kSampleRate;
    out[i] = static_cast<float>(std::sin(phase) * std::exp(-t / decay) * vel * 0.9);
  }
  addClick(out, rng, 2500.0, 0.8, 0.002, get(u, d, "click") * vel);
  applyAttack(out, toSamples(0.001));
  // The last decay time is faded to zero, because the exponential alone never quite gets there.
  applyRelease(out, static_cast<long>(out.size()) - toSamples(decay), toSamples(decay));
  return out;
}

// Shared by shaker and cymbal, which differ only in their default parameters. Pitch and note
// length play no part; decay and attack set the duration.
Buffer noiseBurst(const Params& u, const Params& d, double vel, Rng& rng) {
  const double decay = get(u, d, "decay");
  const long att = toSamples(get(u, d, "attack"));
  Buffer out(toSamples(decay * 6.0) + att, 0.0f);
  Svf hp, lp;
  hp.set(get(u, d, "hp"), 0.7);
  lp.set(get(u, d, "lp"), 0.7);
  for (size_t i = 0; i < out.size(); ++i) {
    // Time is counted from the end of the attack, so t is negative during it and the level is held
    // at 1 while applyAttack shapes the rise.
    double t = static_cast<double>(static_cast<long>(i) - att) / kSampleRate;
    double env = t < 0 ? 1.0 : std::exp(-t / decay);
    hp.process(rng.bipolar());
    // The low-pass takes the high-pass output, leaving the band between the two cutoffs.
    lp.process(hp.hp());
    out[i] = static_cast<float>(lp.lp() * env * vel * 0.8);
  }
  applyAttack(out, std::max(1L, att));
  applyRelease(out, static_cast<long>(out.size()) - toSamples(decay), toSamples(decay));
  return out;
}

// Shape of a glide from 0 to 1.
double glideShape(double x, int curve) {
  x = std::clamp(x, 0.0, 1.0);
  if (curve == 1) return 1.0 - (1.0 - x) * (1.0 - x);  // fast start, settles
  if (curve == 2) return x * x;                        // slow start, speeds up
  return x;
}

// A decay of 0 means the level holds after the attack rather than falling at once.
double envelope(double t, double attack, double decay) {
  double a = attack > 0 && t < attack ? rampIn(std::lround(t * kSampleRate), std::lround(attack * kSampleRate)) : 1.0;
  double e = decay > 0 ? std::exp(-std::max(0.0, t - attack) / decay) : 1.0;
  return a * e;
}

Buffer tone(const Params& u, const Params& d, double freq, double length, double vel, Rng&) {
  const int wave = static_cast<int>(get(u, d, "wave"));
  // A target of 0, the default, means no glide.
  const double to = get(u, d, "to") > 0 ? get(u, d, "to") : freq;
  const double glide = get(u, d, "glide"), attack = get(u, d, "attack"), decay = get(u, d, "decay");
  const int curve = static_cast<int>(get(u, d, "curve"));
  const double vib = get(u, d, "vib"), vibDepth = get(u, d, "vibdepth"), vibDecay = get(u, d, "vibdecay");
  const long on = toSamples(length), rel = toSamples(get(u, d, "release"));
  const double cutoff = get(u, d, "lp");
  OnePole f1, f2;
  f1.set(cutoff > 0 ? cutoff : 20000.0);
  f2.set(cutoff > 0 ? cutoff : 20000.0);
  Buffer out(on + rel, 0.0f);
  double phase = 0, vibPhase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    // With a glide time of 0 the pitch is at `to` from the first sample.
    double g = glide > 0 ? glideShape(t / glide, curve) : 1.0;
    // Glides by ratio, not by hertz: from 440 to 880, the halfway point is about 622 Hz, half an
    // octave up.
    double f = freq * std::pow(to / freq, g);
    if (vib > 0) {
      // Depth is in semitones; a vibdecay of 0 keeps the vibrato at full depth.
      double depth = vibDepth * (vibDecay > 0 ? std::exp(-t / vibDecay) : 1.0);
      f *= std::pow(2.0, depth * std::sin(vibPhase) / 12.0);
      vibPhase += 2.0 * kPi * vib / kSampleRate;
    }
    double dt = f / kSampleRate;
    double s;
    switch (wave) {
      // Triangle: 1 at phase 0, 0 at 0.25 and -1 at 0.5. It has no jump, so it needs no step
      // correction.
      case 1: s = 4.0 * std::fabs(phase - 0.5) - 1.0; break;
      // A square wave jumps twice per cycle, up at 0 and down at 0.5, so the second correction
      // uses the phase shifted by half.
      case 2: s = (phase < 0.5 ? 1.0 : -1.0) + polyBlep(phase, dt) -
                  polyBlep(std::fmod(phase + 0.5, 1.0), dt); break;
      case 3: s = (2.0 * phase - 1.0) - polyBlep(phase, dt); break;
      default: s = std::sin(2.0 * kPi * phase); break;
    }
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
    // An `lp` of 0 bypasses the filters altogether.
    double y = cutoff > 0 ? f2.process(f1.process(s)) : s;
    out[i] = static_cast<float>(y * envelope(t, attack, decay) * vel);
  }
  // Comes on top of the attack in envelope(), so even an attack of 0 gets a 1 ms rise.
  applyAttack(out, std::max(toSamples(0.001), 1L));
  applyRelease(out, on, rel);
  return out;
}

Buffer noise(const Params& u, const Params& d, double length, double vel, Rng& rng) {
  const double lp0 = get(u, d, "lp"), hp0 = get(u, d, "hp");
  // A sweep target of 0 keeps the cutoff fixed at its starting value.
  const double lp1 = get(u, d, "lpto") > 0 ? get(u, d, "lpto") : lp0;
  const double hp1 = get(u, d, "hpto") > 0 ? get(u, d, "hpto") : hp0;
  const double q = get(u, d, "q"), attack = get(u, d, "attack"), decay = get(u, d, "decay");
  const double flutter = get(u, d, "flutter"), flutterDepth = get(u, d, "flutterdepth");
  const long on = toSamples(length), rel = toSamples(get(u, d, "release"));
  Buffer out(on + rel, 0.0f);
  Svf lp, hp;
  double flutterPhase = 0, flutterRate = flutter;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    // Sweep position: reaches 1 at the note's length and stays there through the release.
    double x = std::clamp(length > 0 ? t / length : 1.0, 0.0, 1.0);
    // Sweeps move in log frequency, which is how the ear hears them.
    if (i % 16 == 0) {
      // Updated every 16 samples to save work, beginning at sample 0 so the filter is set before
      // its first use. A sweep from 500 to 2000 Hz passes 1000 Hz halfway. A starting cutoff of 0
      // leaves the filter out, whatever its target.
      if (lp0 > 0) lp.set(lp0 * std::pow(lp1 / lp0, x), q);
      if (hp0 > 0) hp.set(hp0 * std::pow(hp1 / hp0, x), q);
    }
    double s = rng.bipolar();
    if (hp0 > 0) {
      hp.process(s);
      s = hp.hp();
    }
    if (lp0 > 0) {
      lp.process(s);
      s = lp.lp();
    }
    double amp = envelope(t, attack, decay);
    if (flutter > 0) {
      // Irregular rustle: the rate wanders a little on every cycle.
      flutterPhase += flutterRate / kSampleRate;
      if (flutterPhase >= 1.0) {
        flutterPhase -= 1.0;
        // The next cycle runs at 0.7 to 1.3 times the requested rate.
        flutterRate = flutter * (0.7 + 0.6 * rng.unit());
      }
      // The level dips to 1 - flutterDepth at the start of a cycle and is back to full halfway
      // through.
      amp *= 1.0 - flutterDepth * (0.5 + 0.5 * std::cos(2.0 * kPi * flutterPhase));
    }
    out[i] = static_cast<float>(s * amp * vel);
  }
  applyAttack(out, std::max(toSamples(0.001), 1L));
  applyRelease(out, on, rel);
  return out;
}

}  // namespace

// On an unknown name, returns false and leaves `out` as it was.
bool kindFromName(const std::string& name, Kind& out) {
  for (const auto& k : kKinds) {
    if (name == k.name) {
      out = k.kind;
      return true;
    }
  }
  return false;
}

const char* kindName(Kind kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return k.name;
  return "?";
}

// Lists the keys that each instrument reads. The table is built on the first call and kept, so the
// returned reference stays valid.
const Params& defaultParams(Kind kind) {
  static const std::map<Kind, Params> table = {
      {Kind::Pluck, {{"decay", 1.6}, {"bright", 0.5}, {"release", 0.12}}},
      {Kind::Marimba, {{"decay", 0.7}, {"bright", 0.5}, {"hardness", 0.3}, {"release", 0.08}}},
      {Kind::Bell, {{"decay", 1.2}, {"bright", 0.6}, {"release", 0.1}}},
      {Kind::Wood, {{"decay", 0.05}, {"hardness", 0.4}, {"release", 0.01}}},
      {Kind::Pad, {{"attack", 0.5}, {"release", 1.0}, {"detune", 9.0}, {"cutoff", 1400.0}}},
      {Kind::Kick, {{"decay", 0.25}, {"high", 140.0}, {"low", 50.0}, {"sweep", 0.035}, {"click", 0.15}}},
      {Kind::Shaker, {{"decay", 0.04}, {"attack", 0.006}, {"hp", 6000.0}, {"lp", 14000.0}}},
      {Kind::Cymbal, {{"decay", 0.9}, {"attack", 0.002}, {"hp", 7000.0}, {"lp", 16000.0}}},
      {Kind::Tone, {{"wave", 0}, {"to", 0}, {"glide", 0}, {"curve", 0}, {"attack", 0.002},
                    {"decay", 0}, {"release", 0.01}, {"vib", 0}, {"vibdepth", 0},
                    {"vibdecay", 0}, {"lp", 0}}},
      {Kind::Noise, {{"lp", 0}, {"lpto", 0}, {"hp", 0}, {"hpto", 0}, {"q", 0.7}, {"attack", 0.002},
                     {"decay", 0}, {"release", 0.01}, {"flutter", 0}, {"flutterdepth", 0}}},
  };
  return table.at(kind);
}

Buffer renderNote(Kind kind, const Params& p, double freq, double length, double vel, Rng& rng) {
  const Params& d = defaultParams(kind);
  // The floor of 20 Hz prevents a division by zero in the instruments and keeps the plucked
  // string's delay line to about 2205 samples.
  freq = std::max(freq, 20.0);
  length = std::max(length, 0.001);
  switch (kind) {
    case Kind::Pluck: return pluck(p, d, freq, length, vel, rng);
    case Kind::Marimba: return marimba(p, d, freq, length, vel, rng);
    case Kind::Bell: return bell(p, d, freq, length, vel, rng);
    case Kind::Wood: return wood(p, d, freq, length, vel, rng);
    case Kind::Pad: return pad(p, d, freq, length, vel, rng);
    case Kind::Kick: return kick(p, d, freq, length, vel, rng);
    case Kind::Shaker:
    case Kind::Cymbal: return noiseBurst(p, d, vel, rng);
    case Kind::Tone: return tone(p, d, freq, length, vel, rng);
    case Kind::Noise: return noise(p, d, length, vel, rng);
  }
  // Reached only for a value outside the kinds above; the result is an empty buffer.
  return {};
}

}  // namespace soundgen
