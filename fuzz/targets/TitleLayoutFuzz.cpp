// A theme's title layout from any text (a hand-edited title.json, a file cut
// short): the reader accepts or refuses without crashing. A refusal leaves an
// empty layout, says why, and points at a line the text has. What it accepts
// is what the title and the asset tool take for granted: every frame named,
// counts and weights in range, speeds above zero, ranges in order, wings in
// pairs, and the same layout when read again.
#include <algorithm>
#include <set>
#include <string>

#include "FuzzTarget.h"
#include "TitleLayout/TitleLayout.h"

namespace {

using namespace TitleBackground;

bool ordered(const Range& r) { return !r.drawn || r.lo <= r.hi; }

bool isSpriteKind(Kind k) {
  return k == Kind::SPRITE || k == Kind::SWING || k == Kind::BOB || k == Kind::GLOW || k == Kind::DRIFT_LEFT ||
         k == Kind::CONVEYOR;
}

void checkLayer(const Layer& L) {
  if (isSpriteKind(L.kind)) {
    NEKO_FUZZ_CHECK(!L.pieces.empty());
    for (const Piece& p : L.pieces) {
      NEKO_FUZZ_CHECK(!p.frame.empty());
      if (L.kind == Kind::DRIFT_LEFT || L.kind == Kind::CONVEYOR) NEKO_FUZZ_CHECK(p.speed > 0);
      if (L.kind == Kind::CONVEYOR) NEKO_FUZZ_CHECK(p.by.x != 0 || p.by.y != 0);
    }
    if (L.between) NEKO_FUZZ_CHECK(L.leftX < L.rightX);
    return;
  }
  switch (L.kind) {
    case Kind::COLUMN:
      NEKO_FUZZ_CHECK(!L.pieces.empty() && L.hasAt && L.speed > 0 && (L.by.x != 0 || L.by.y != 0));
      for (const Piece& p : L.pieces) NEKO_FUZZ_CHECK(!p.frame.empty());
      break;
    case Kind::LOOP: NEKO_FUZZ_CHECK(!L.frame.empty()); break;
    case Kind::BUBBLES:
      NEKO_FUZZ_CHECK(!L.frame.empty() && L.count >= 0 && L.count <= 500 && L.speed > 0);
      NEKO_FUZZ_CHECK(L.scale.lo > 0 && ordered(L.scale));
      break;
    case Kind::RISERS:
      NEKO_FUZZ_CHECK(!L.frames.empty() && L.count >= 0 && L.count <= 500 && L.speed > 0 && L.flap >= 0);
      NEKO_FUZZ_CHECK(L.scale.lo > 0 && ordered(L.scale));
      if (L.flap > 0) NEKO_FUZZ_CHECK(L.frames.size() % 2 == 0 && L.weights.empty());
      NEKO_FUZZ_CHECK(L.weights.empty() || L.weights.size() == L.frames.size());
      for (int w : L.weights) NEKO_FUZZ_CHECK(w >= 1 && w <= 1000);
      break;
    case Kind::FALLERS:
      NEKO_FUZZ_CHECK(!L.frames.empty() && L.count >= 0 && L.count <= 500);
      NEKO_FUZZ_CHECK(L.fall.lo > 0 && ordered(L.fall) && ordered(L.scale) && ordered(L.spin));
      break;
    case Kind::TWINKLES: NEKO_FUZZ_CHECK(!L.frame.empty() && L.spacing >= 16); break;
    default: NEKO_FUZZ_CHECK(false); break;
  }
  for (const auto& f : L.frames) NEKO_FUZZ_CHECK(!f.empty());
}

}  // namespace

NEKO_FUZZ_TARGET(title_layout) {
  const std::string text = nekofuzz::asText(data, size);
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  Layout layout;
  std::string error;
  const bool ok = parseLayout(text, layout, error);
  if (!ok) {
    NEKO_FUZZ_CHECK(!error.empty());
    NEKO_FUZZ_CHECK(layout.layers.empty() && layout.base == Base::AS_IS);
    const int line = errorLine(text, error);
    NEKO_FUZZ_CHECK(line >= 1 && line <= lines);
    return;
  }
  NEKO_FUZZ_CHECK(error.empty());
  for (const Layer& L : layout.layers) checkLayer(L);
  const std::vector<std::string> names = frameNames(layout);
  NEKO_FUZZ_CHECK(std::set<std::string>(names.begin(), names.end()).size() == names.size());
  for (const auto& n : names) NEKO_FUZZ_CHECK(!n.empty());
  Layout again;
  NEKO_FUZZ_CHECK(parseLayout(text, again, error) && again.layers.size() == layout.layers.size());
  // A message naming any place still gives a line of the text.
  for (const char* message : {"layers[0].items[0].frame: missing", "title: unknown field \"x\"", "layers[3]: what"}) {
    const int line = errorLine(text, message);
    NEKO_FUZZ_CHECK(line >= 1 && line <= lines);
  }
}
