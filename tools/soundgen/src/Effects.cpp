/*
 * Turns recipe text into a list of effects and renders one effect at a time to a mono buffer.
 * Parsing is line by line: an "effect" line opens an entry, and the lines after it fill in the
 * latest one until the next opens. Rendering mixes the notes of the layers at their onsets, then
 * removes DC, fades the ends and sets the peak, in that order.
 */
#include "Effects.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Master.h"
#include "Parse.h"

namespace soundgen {

std::vector<Effect> parseEffects(const std::string& text, const std::string& file) {
  std::vector<Effect> effects;
  auto need = [&](const Line& l, bool cond, const std::string& msg) {
    if (!cond) throw ParseError(file, l.number, msg);
  };
  int openLine = 0;
  // Checks the effect being left, so it must run before a new one is added and again at the end of
  // the text. openLine makes the error point at the effect's own line.
  auto close = [&]() {
    if (!effects.empty() && effects.back().layers.empty())
      throw ParseError(file, openLine, "effect '" + effects.back().name + "' has no layers");
  };
  for (const auto& l : splitLines(text)) {
    // Relies on splitLines returning only lines with at least one word.
    const auto& k = l.words[0];
    if (k == "effect") {
      need(l, l.words.size() == 2, "expected: effect NAME");
      close();
      for (const auto& e : effects) need(l, e.name != l.words[1], "effect '" + l.words[1] + "' defined twice");
      for (char c : l.words[1])
        need(l, std::isalnum(static_cast<unsigned char>(c)) || c == '_', "bad effect name '" + l.words[1] + "'");
      effects.push_back({});
      effects.back().name = l.words[1];
      openLine = l.number;
      continue;
    }
    need(l, !effects.empty(), "'" + k + "' before the first 'effect'");
    Effect& e = effects.back();
    if (k == "length" || k == "peak") {
      double v;
      need(l, l.words.size() == 2 && parseNumber(l.words[1], v), "expected: " + k + " NUMBER");
      if (k == "length") {
        need(l, v > 0.005 && v <= 10, "length out of range");
        e.length = v;
      } else {
        need(l, v >= -20 && v <= -1, "peak must be between -20 and -1 dBFS");
        e.peak = v;
      }
    } else if (k == "layer") {
      need(l, l.words.size() >= 2, "expected: layer KIND [key=value ...]");
      EffectLayer layer;
      need(l, kindFromName(l.words[1], layer.kind), "unknown instrument '" + l.words[1] + "'");
      parseParams(file, l, 2, layer.kind, {"at", "gain", "freq", "len"}, layer.params);
      // Timing and level keys are parsed together with the instrument's own; this moves them into
      // fields so params keeps only instrument settings. An absent key leaves the default.
      auto take = [&](const char* key, double& dst) {
        auto it = layer.params.find(key);
        if (it != layer.params.end()) {
          dst = it->second;
          layer.params.erase(it);
        }
      };
      take("at", layer.at);
      take("gain", layer.gain);
      take("freq", layer.freq);
      take("len", layer.len);
      need(l, layer.at >= 0 && layer.len > 0 && layer.freq > 0, "at, len and freq must be positive");
      e.layers.push_back(std::move(layer));
    } else {
      throw ParseError(file, l.number, "unknown keyword '" + k + "'");
    }
  }
  close();
  if (effects.empty()) throw ParseError(file, 0, "no effects");
  return effects;
}

Buffer renderEffect(const Effect& e) {
  const long frames = std::lround(e.length * kSampleRate);
  Buffer out(static_cast<size_t>(frames), 0.0f);
  // All layers draw from this one generator in order, so editing a layer that uses noise can
  // change the noise in later ones.
  Rng rng(hashName(e.name.c_str()));
  for (const auto& layer : e.layers) {
    Buffer note = renderNote(layer.kind, layer.params, layer.freq, layer.len, 1.0, rng);
    const long start = std::lround(layer.at * kSampleRate);
    // Whatever rings past the effect's length is dropped.
    for (size_t i = 0; i < note.size() && start + static_cast<long>(i) < frames; ++i)
      out[start + i] += static_cast<float>(note[i] * layer.gain);
  }
  dcBlock(out, 1);
  // The ends are faded so a sound cut short by the recipe length still
  // stops without a click.
  fadeIn(out, 1, 64);
  // At most 20 ms (882 samples), or a quarter of a very short effect: 441 frames get a fade of
  // 110.
  fadeOut(out, 1, static_cast<size_t>(std::min<long>(frames / 4, kSampleRate / 50)));
  const double peak = peakOf(out);
  // Measured after the fades, so they cannot lower the final peak. A silent buffer is left alone,
  // which avoids dividing by zero.
  if (peak > 0) applyGain(out, dbToLinear(e.peak) / peak);
  return out;
}

}  // namespace soundgen
