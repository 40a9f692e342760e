// Mastering: loudness measurement, loop folding, fades and a soft limiter.
#pragma once

#include <cmath>
#include <cstddef>

#include "Dsp.h"

namespace soundgen {

// Integrated loudness in LUFS of interleaved samples, following the
// ITU-R BS.1770 recipe: K-weighting (high shelf + high pass), mean square
// per 400 ms block with 75 % overlap, absolute gate at -70 LUFS, relative
// gate 10 LU below the ungated mean; all channels weighted 1 (mono and
// stereo only). Returns -100 for silence or signals shorter than a block.
double integratedLoudness(const float* samples, size_t frames, int channels);

// Loudest 400 ms window (momentary loudness, LUFS) with the same
// weighting; a signal shorter than a window counts as padded with silence.
// Useful to compare short effects with each other and with the music.
double maxMomentaryLoudness(const float* samples, size_t frames, int channels);

// Removes DC and sub-audible rumble (one-pole high-pass at ~20 Hz).
void dcBlock(Buffer& interleaved, int channels);

// Adds everything after `loopFrames` back onto the start (repeatedly, if the
// tail is longer than the loop) and truncates to `loopFrames`: the result is
// what one pass sounds like when the loop has already been playing.
void foldLoop(Buffer& interleaved, int channels, size_t loopFrames);

// Raised-cosine fades over the first / last n frames.
void fadeIn(Buffer& interleaved, int channels, size_t n);
void fadeOut(Buffer& interleaved, int channels, size_t n);

double peakOf(const Buffer& b);
void applyGain(Buffer& b, double gain);

// Memoryless soft knee: unchanged below `knee`, approaches `ceiling`
// smoothly above it, so it never clips and, having no state, keeps a
// folded loop seamless.
void softLimit(Buffer& b, double knee, double ceiling);

inline double dbToLinear(double db) { return std::pow(10.0, db / 20.0); }
double linearToDb(double x);

}  // namespace soundgen

