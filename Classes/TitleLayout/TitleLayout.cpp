/*
 * Reads a title's JSON into a Layout, turns a Place into screen coordinates and finds the line of
 * the text that an error is about. parseLayout walks the layers through readLayer, which reads
 * members by way of Fields, with an item's Fields lying over its layer's. They share one error
 * string that keeps the first failure; on any failure the layout is emptied, so a caller gets a
 * whole layout or a default one. errorLine later takes the path at the front of that error and
 * follows it through the raw text with Scan, so the form of the messages is a contract between the
 * two halves.
 */
#include "TitleLayout.h"

#include <picojson.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>
#include <string>
#include <utility>

using engine::Size;
using engine::Vec2;

namespace TitleBackground {

namespace {

// Every number the title uses becomes a float on the screen: sizes, places
// and speeds beyond a million design units are a mistake, and beyond a
// float's range they would reach the screen as infinity.
constexpr double kLargest = 1e6;
// States the limit of kLargest in words, so the two must be changed together.
constexpr const char* kNumber = "expected a number from -1000000 to 1000000";

// The type is tested first because get<double>() may be called only on a value that holds a
// number.
bool usable(const picojson::value& v) {
  return v.is<double>() && std::isfinite(v.get<double>()) && std::fabs(v.get<double>()) <= kLargest;
}

// The members of one object, and for an item of a layer the layer's own
// members beneath them. Every member must be read by the kind: one that is
// not is a misspelling or a field of another kind, and the file is refused.
class Fields {
 public:
  // Keeps references to the object and the error string and a pointer to the layer's Fields, so
  // all of them must outlive this one. `where` is the path that opens each message.
  Fields(const picojson::object& own, std::string where, std::string& error, Fields* below = nullptr)
      : own_(own), where_(std::move(where)), error_(error), below_(below) {}

  bool ok() const { return error_.empty(); }
  // Asking does not count as reading: a member that is only asked about is still refused by
  // refuseUnread.
  bool has(const char* key) const { return own_.count(key) || (below_ && below_->has(key)); }
  void fail(const char* key, const std::string& what) {
    // Later failures are dropped, so follow-on complaints never hide the cause. Path "layers[2]"
    // with key "by" gives "layers[2].by: missing"; errorLine cuts at the first colon and space. A
    // null key blames the object itself.
    if (error_.empty()) error_ = where_ + (key ? std::string(".") + key : std::string()) + ": " + what;
  }

  // The item's own member wins over the layer's, and only the one returned is marked as read. A
  // layer field that every item overrides therefore stays unread, and the file is refused for it.
  const picojson::value* find(const char* key) {
    auto it = own_.find(key);
    if (it != own_.end()) {
      used_.insert(key);
      return &it->second;
    }
    return below_ ? below_->find(key) : nullptr;
  }
  const picojson::value* need(const char* key) {
    const picojson::value* v = find(key);
    if (!v) fail(key, "missing");
    return v;
  }

  // The default is returned for an absent member and for a bad one alike; the error string tells
  // the two apart.
  double number(const char* key, double def, bool required = false) {
    const picojson::value* v = required ? need(key) : find(key);
    if (!v) return def;
    if (!usable(*v)) {
      fail(key, kNumber);
      return def;
    }
    return v->get<double>();
  }
  // A z: the scene graph's is an int, and a fraction would be cut to another.
  int whole(const char* key, int lo, int hi) {
    const picojson::value* v = find(key);
    if (!v) return 0;
    // A value that is not a number becomes 0.5, which is never whole, so it fails the test below
    // and gets the same message. The range is tested before the cast because converting a double
    // outside int's range is undefined.
    const double d = v->is<double>() ? v->get<double>() : 0.5;
    if (!(d >= lo && d <= hi) || d != std::floor(d)) {
      fail(key, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
      return 0;
    }
    return static_cast<int>(d);
  }
  float positive(const char* key) {
    const double d = number(key, 1, true);
    if (!(d > 0)) fail(key, "must be above 0");
    // Returns 1 for a missing or refused value, so reading can go on with a usable number until
    // the layout is dropped.
    return d > 0 ? static_cast<float>(d) : 1.0f;
  }
  int count(const char* key) {
    const double d = number(key, 0, true);
    if (d < 0 || d > 500 || d != std::floor(d)) fail(key, "expected a whole number from 0 to 500");
    // A fraction such as 2.5 has been reported above and still returns 2 here, which does not
    // matter since an error discards the layout.
    return (d >= 0 && d <= 500) ? static_cast<int>(d) : 0;
  }
  std::string text(const char* key) {
    const picojson::value* v = need(key);
    if (v && v->is<std::string>() && !v->get<std::string>().empty()) return v->get<std::string>();
    // A missing member has already been reported by need, so this is for a value of the wrong type
    // or an empty name.
    if (v) fail(key, "expected a frame name");
    return {};
  }
  Vec2 pair(const char* key, Vec2 def, bool required = false) {
    const picojson::value* v = required ? need(key) : find(key);
    if (!v) return def;
    // The order of the tests matters: the type, then the length, and only then the elements, as
    // indexing a shorter array would run past its end.
    if (!v->is<picojson::array>() || v->get<picojson::array>().size() != 2 ||
        !v->get<picojson::array>()[0].is<double>() || !v->get<picojson::array>()[1].is<double>()) {
      fail(key, "expected [number, number]");
      return def;
    }
    if (!usable(v->get<picojson::array>()[0]) || !usable(v->get<picojson::array>()[1])) {
      fail(key, kNumber);
      return def;
    }
    const auto& a = v->get<picojson::array>();
    return Vec2(static_cast<float>(a[0].get<double>()), static_cast<float>(a[1].get<double>()));
  }
  // A single number sets both ends alike; a pair sets `drawn`, which makes the title pick a new
  // value at each use. [2, 2] is allowed and counts as drawn.
  Range range(const char* key) {
    Range r;
    const picojson::value* v = need(key);
    if (!v) return r;
    if (v->is<double>()) {
      if (!usable(*v)) fail(key, kNumber);
      r.lo = r.hi = usable(*v) ? v->get<double>() : 0;
      return r;
    }
    if (v->is<picojson::array>() && v->get<picojson::array>().size() == 2 &&
        v->get<picojson::array>()[0].is<double>() && v->get<picojson::array>()[1].is<double>()) {
      if (!usable(v->get<picojson::array>()[0]) || !usable(v->get<picojson::array>()[1])) {
        fail(key, kNumber);
        return r;
      }
      r.lo = v->get<picojson::array>()[0].get<double>();
      r.hi = v->get<picojson::array>()[1].get<double>();
      r.drawn = true;
      if (r.hi < r.lo) fail(key, "the second number must not be below the first");
      return r;
    }
    fail(key, "expected a number or [low, high]");
    return r;
  }
  // Reads a horizontal line with an offset and a vertical line with an offset: ["left", 50, "top",
  // -80] is 50 right of the left line and 80 below the top one. placeOn turns the result into
  // coordinates.
  Place at(const char* key) {
    Place p;
    const picojson::value* v = need(key);
    if (!v) return p;
    const char* shape = "expected [\"left\"|\"center\"|\"right\", dx, \"bottom\"|\"center\"|\"top\"|\"content_top\", dy]";
    if (!v->is<picojson::array>() || v->get<picojson::array>().size() != 4) {
      fail(key, shape);
      return p;
    }
    const auto& a = v->get<picojson::array>();
    if (!a[0].is<std::string>() || !a[1].is<double>() || !a[2].is<std::string>() || !a[3].is<double>()) {
      fail(key, shape);
      return p;
    }
    const std::string& xs = a[0].get<std::string>();
    const std::string& ys = a[2].get<std::string>();
    if (xs == "left") p.x = Place::LEFT;
    else if (xs == "center") p.x = Place::CENTER_X;
    else if (xs == "right") p.x = Place::RIGHT;
    else fail(key, "unknown line \"" + xs + "\"; " + shape);
    if (ys == "bottom") p.y = Place::BOTTOM;
    else if (ys == "center") p.y = Place::CENTER_Y;
    else if (ys == "top") p.y = Place::TOP;
    else if (ys == "content_top") p.y = Place::CONTENT_TOP;
    else fail(key, "unknown line \"" + ys + "\"; " + shape);
    if (!usable(a[1]) || !usable(a[3])) {
      fail(key, std::string("dx and dy ") + kNumber);
      return p;
    }
    p.dx = static_cast<float>(a[1].get<double>());
    p.dy = static_cast<float>(a[3].get<double>());
    return p;
  }
  std::vector<std::string> texts(const char* key) {
    std::vector<std::string> out;
    const picojson::value* v = need(key);
    if (!v) return out;
    if (v->is<picojson::array>())
      for (const auto& e : v->get<picojson::array>()) {
        // Stopping at the first bad entry leaves `out` shorter than the list, and the size
        // comparison below reports it: ["a", 3, "b"] yields one name against three entries.
        if (!e.is<std::string>() || e.get<std::string>().empty()) break;
        out.push_back(e.get<std::string>());
      }
    if (!v->is<picojson::array>() || out.empty() || out.size() != v->get<picojson::array>().size())
      fail(key, "expected a list of frame names");
    return out;
  }
  // Optional: an absent or empty list gives no weights, which pickRiserFrame takes as equal odds.
  std::vector<int> wholes(const char* key) {
    std::vector<int> out;
    const picojson::value* v = find(key);
    if (!v) return out;
    bool good = v->is<picojson::array>();
    if (good)
      for (const auto& e : v->get<picojson::array>()) {
        good = good && e.is<double>() && e.get<double>() >= 1 && e.get<double>() <= 1000 &&
               e.get<double>() == std::floor(e.get<double>());
        if (good) out.push_back(static_cast<int>(e.get<double>()));
      }
    if (!good) fail(key, "expected a list of whole numbers from 1 to 1000");
    return out;
  }

  // For members a caller takes straight from the object, which find has not seen.
  void mark(const char* key) { used_.insert(key); }
  // The first member nobody read, as the error.
  void refuseUnread() {
    // picojson keeps members in a sorted map, so the first unread one is the first by name, not by
    // place in the file. Call this after all reading is done, or members still to be read would be
    // refused.
    for (const auto& [key, value] : own_)
      if (!used_.count(key)) {
        fail(nullptr, "unknown field \"" + key + "\"");
        return;
      }
  }

 private:
  const picojson::object& own_;
  std::string where_;
  std::string& error_;
  Fields* below_;
  std::set<std::string> used_;
};

struct KindName {
  const char* name;
  Kind kind;
};
// The kind names a file may use. A new kind needs a row here, a branch in readLayer to read its
// fields and a case in buildLayer to show it; without the branch its fields are refused as
// unknown.
const KindName kKinds[] = {
    {"sprite", Kind::SPRITE},   {"swing", Kind::SWING},       {"bob", Kind::BOB},
    {"glow", Kind::GLOW},       {"drift_left", Kind::DRIFT_LEFT}, {"conveyor", Kind::CONVEYOR},
    {"column", Kind::COLUMN},   {"loop", Kind::LOOP},         {"bubbles", Kind::BUBBLES},
    {"risers", Kind::RISERS},   {"fallers", Kind::FALLERS},   {"twinkles", Kind::TWINKLES},
};

bool isSpriteKind(Kind k) {
  return k == Kind::SPRITE || k == Kind::SWING || k == Kind::BOB || k == Kind::GLOW || k == Kind::DRIFT_LEFT ||
         k == Kind::CONVEYOR;
}

// One sprite of a sprite kind, from an item over its layer (or the layer).
Piece readPiece(Fields& f, Kind kind) {
  Piece p;
  p.frame = f.text("frame");
  p.at = f.at("at");
  p.anchor = f.pair("anchor", p.anchor);
  p.rotation = static_cast<float>(f.number("rotation", 0));
  p.scale = static_cast<float>(f.number("scale", 1));
  p.z = f.whole("z", -10000, 10000);
  // "by" is a single number for a bob, the height of its movement, but a pair for a conveyor.
  if (kind == Kind::BOB) p.bob = static_cast<float>(f.number("by", 0, true));
  if (kind == Kind::DRIFT_LEFT || kind == Kind::CONVEYOR) p.speed = f.positive("speed");
  if (kind == Kind::CONVEYOR) {
    p.by = f.pair("by", Vec2(0, 0), true);
    // A move of no length would give scrollBack a leg that takes no time.
    if (p.by.x == 0 && p.by.y == 0) f.fail("by", "must not be [0, 0]");
  }
  return p;
}

// Each item read over the layer's fields; a layer without items is its own
// single piece.
template <class ReadItem>
void readItems(Fields& layer, const picojson::object& o, const std::string& where, std::string& error,
               ReadItem&& read) {
  // Looked up directly in the object, not through Fields, so it has to be marked as read by hand.
  auto it = o.find("items");
  if (it == o.end()) {
    read(layer);
    return;
  }
  layer.mark("items");
  if (!it->second.is<picojson::array>() || it->second.get<picojson::array>().empty()) {
    layer.fail("items", "expected a list of objects");
    return;
  }
  const auto& items = it->second.get<picojson::array>();
  for (size_t i = 0; i < items.size() && error.empty(); ++i) {
    if (!items[i].is<picojson::object>()) {
      layer.fail("items", "expected a list of objects");
      return;
    }
    // The item falls back on the layer for members it lacks, so shared values can be written once
    // on the layer. Its path, such as "layers[2].items[0]", is what errorLine follows later.
    Fields item(items[i].get<picojson::object>(), where + ".items[" + std::to_string(i) + "]", error, &layer);
    read(item);
    // An item is checked as soon as it is read, but the layer waits for readLayer's end, since a
    // later item may still use one of its members.
    item.refuseUnread();
  }
}

Layer readLayer(const picojson::object& o, const std::string& where, std::string& error) {
  Layer L;
  Fields f(o, where, error);
  // The kind comes first because it decides which members may follow. An early return gives an
  // incomplete layer, which parseLayout throws away.
  const picojson::value* kind = f.need("kind");
  if (!kind) return L;
  bool known = false;
  if (kind->is<std::string>())
    for (const auto& k : kKinds)
      if (kind->get<std::string>() == k.name) {
        L.kind = k.kind;
        known = true;
      }
  if (!known) {
    f.fail("kind", "unknown kind" + (kind->is<std::string>() ? " \"" + kind->get<std::string>() + "\"" : std::string()));
    return L;
  }
  if (isSpriteKind(L.kind)) {
    // Read from the layer once for all its pieces; an item with a "between" of its own is refused
    // as having an unknown field.
    if (L.kind == Kind::DRIFT_LEFT && f.has("between")) {
      const Vec2 b = f.pair("between", Vec2(0, 0), true);
      L.between = true;
      L.leftX = b.x;
      L.rightX = b.y;
      // Equal points are refused too, as the crossing would have no length.
      if (!(b.x < b.y)) f.fail("between", "the left turning point must be left of the right one");
    }
    readItems(f, o, where, error, [&](Fields& item) { L.pieces.push_back(readPiece(item, L.kind)); });
  } else if (L.kind == Kind::COLUMN) {
    L.at = f.at("at");
    L.hasAt = true;
    L.by = f.pair("by", Vec2(0, 0), true);
    if (L.by.x == 0 && L.by.y == 0) f.fail("by", "must not be [0, 0]");
    L.speed = f.positive("speed");
    // Pieces of a column take a frame and an offset from the column's place; other members, such
    // as "at" or "scale" in an item, are refused because nothing reads them.
    readItems(f, o, where, error, [&](Fields& item) {
      Piece p;
      p.frame = item.text("frame");
      p.offset = item.pair("offset", Vec2(0, 0), true);
      L.pieces.push_back(p);
    });
  } else if (L.kind == Kind::LOOP) {
    L.frame = f.text("frame");
    // In a loop "speed" is a pair, one value for each axis, unlike the single number of the other
    // kinds.
    L.loopSpeed = f.pair("speed", Vec2(0, 0), true);
    const Vec2 gap = f.pair("gap", Vec2(0, 0), true);
    L.gap = Size(gap.x, gap.y);
    if (f.has("at")) {
      L.at = f.at("at");
      L.hasAt = true;
    }
  } else if (L.kind == Kind::BUBBLES) {
    L.frame = f.text("frame");
    L.count = f.count("count");
    L.every = static_cast<float>(f.number("every", 0, true));
    L.scale = f.range("scale");
    L.speed = f.positive("speed");
    L.sway = static_cast<float>(f.number("sway", 0, true));
    // Testing the low end is enough, as range has refused a high end below it. The scale is part
    // of a divisor in risingBubble.
    if (L.scale.lo <= 0) f.fail("scale", "must be above 0");
  } else if (L.kind == Kind::RISERS) {
    L.frames = f.texts("frames");
    L.weights = f.wholes("weights");
    L.flap = static_cast<float>(f.number("flap", 0));
    L.count = f.count("count");
    L.scale = f.range("scale");
    L.speed = f.positive("speed");
    if (L.scale.lo <= 0) f.fail("scale", "must be above 0");
    if (L.flap < 0) f.fail("flap", "must not be below 0");
    // With wings, frames 0 and 1 are one pair and 2 and 3 the next; an odd frame would be left
    // without a partner.
    if (L.flap > 0 && L.frames.size() % 2 != 0) f.fail("frames", "wings flap in pairs of frames");
    if (L.flap > 0 && !L.weights.empty()) f.fail("weights", "risers with wings pick a pair, not a weighted frame");
    if (!L.weights.empty() && L.weights.size() != L.frames.size()) f.fail("weights", "one weight a frame");
  } else if (L.kind == Kind::FALLERS) {
    L.frames = f.texts("frames");
    L.count = f.count("count");
    L.scale = f.range("scale");
    L.fall = f.range("fall");
    L.spin = f.range("spin");
    // The fall speed divides a distance in fallingSpinner. The spin is not limited this way, so 0
    // gives a faller that does not turn.
    if (L.fall.lo <= 0) f.fail("fall", "must be above 0");
  } else if (L.kind == Kind::TWINKLES) {
    L.frame = f.text("frame");
    L.spacing = static_cast<float>(f.number("spacing", 0, true));
    // The spacing divides the view's size, and the number of sprites grows with the square of a
    // smaller step. A missing value arrives as 0 and fails here too, but the earlier message is
    // kept.
    if (!(L.spacing >= 16)) f.fail("spacing", "must be at least 16");
  }
  f.mark("kind");
  f.refuseUnread();
  return L;
}

// The line of the first number outside strings that a double cannot hold.
int hugeNumberLine(const std::string& json) {
  int line = 1;
  bool inString = false;
  for (size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (c == '\n') ++line;
    if (inString) {
      // Skips the escaped character, so that \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
      continue;
    }
    // Accepts a digit or minus only where a number begins. In 12e400 the 1 qualifies, but the 2
    // follows a digit and the 4 a letter, so the number is converted once and as a whole.
    const bool starts = (c == '-' || (c >= '0' && c <= '9')) &&
                        (i == 0 || !(std::isalnum(static_cast<unsigned char>(json[i - 1])) || json[i - 1] == '.' ||
                                     json[i - 1] == '-' || json[i - 1] == '+'));
    // strtod returns infinity for a number too large, such as 1e400; one too small comes back near
    // zero and is passed over.
    if (starts && std::isinf(std::strtod(json.c_str() + i, nullptr))) return line;
  }
  return 1;
}

}  // namespace

// Needs only an origin and a size, no scene graph. On a view 1280 wide SI is 100, so "left" with
// dx 50 is 150 from the left edge and "right" with dx -50 is at 1130, 150 from the right edge: the
// side lines stay those of a 1080-wide area in the middle.
Vec2 placeOn(const Place& p, const Vec2& origin, const Size& size) {
  const float ox = origin.x, oy = origin.y, W = size.width, H = size.height;
  const float cx = ox + W / 2, cy = oy + H / 2, top = oy + H;
  // The same figures as in Geo in TitleBackground.cpp; the two must stay in step, or placed pieces
  // and moving ones would use different edges.
  const float SI = W > 1080 ? (W - 1080) / 2 : 0;
  const float TI = H > 1920 ? (H - 1920) / 2 : 0;
  const float contentTop = cy + 960;
  float x = 0, y = 0;
  switch (p.x) {
    case Place::LEFT: x = ox + p.dx + SI; break;
    case Place::CENTER_X: x = cx + p.dx; break;
    case Place::RIGHT: x = ox + W + p.dx - SI; break;
  }
  switch (p.y) {
    case Place::BOTTOM: y = oy + p.dy + TI; break;
    case Place::CENTER_Y: y = cy + p.dy; break;
    case Place::TOP: y = top + p.dy - TI; break;
    case Place::CONTENT_TOP: y = contentTop + p.dy; break;
  }
  return Vec2(x, y);
}

std::string layoutFile(int index) {
  // The fixed text takes 24 characters and a 32-bit int at most 11, so the name fits with its end
  // mark. Index 3 gives theme_03, and 100 gives theme_100.
  char name[48];
  std::snprintf(name, sizeof name, "themes/theme_%02d/title.json", index);
  return name;
}

bool parseLayout(const std::string& json, Layout& out, std::string& error) {
  // Cleared first because an empty string means success here, and the loops below run only while
  // it is empty.
  error.clear();
  out = Layout();
  picojson::value v;
  std::string err;
  try {
    err = picojson::parse(v, json);
  } catch (const std::exception&) {  // a number beyond a double's range throws, with no message
    // The words "at line" and the number after them are what errorLine searches for.
    err = "a number beyond a double's range at line " + std::to_string(hugeNumberLine(json));
  }
  if (!err.empty()) {
    // Cut at the first line break, so that the error stays a single line in the log.
    error = "not JSON: " + err.substr(0, err.find('\n'));
    return false;
  }
  if (!v.is<picojson::object>()) {
    error = "expected an object with \"base\" and \"layers\"";
    return false;
  }
  Fields top(v.get<picojson::object>(), "title", error);
  if (const picojson::value* base = top.need("base")) {
    const std::string b = base->is<std::string>() ? base->get<std::string>() : "";
    if (b == "stretched") out.base = Base::STRETCHED;
    else if (b == "as_is") out.base = Base::AS_IS;
    else if (b == "white") out.base = Base::HIDDEN_WHITE;
    else if (b == "cream") out.base = Base::HIDDEN_CREAM;
    else top.fail("base", "expected \"stretched\", \"as_is\", \"white\" or \"cream\"");
  }
  if (const picojson::value* layers = top.need("layers")) {
    if (!layers->is<picojson::array>()) top.fail("layers", "expected a list");
    else {
      const auto& list = layers->get<picojson::array>();
      // Stops after the first failed layer, so the error can be set directly in the loop without
      // overwriting an earlier one.
      for (size_t i = 0; i < list.size() && error.empty(); ++i) {
        const std::string where = "layers[" + std::to_string(i) + "]";
        if (!list[i].is<picojson::object>()) {
          error = where + ": expected an object";
          break;
        }
        out.layers.push_back(readLayer(list[i].get<picojson::object>(), where, error));
      }
    }
  }
  top.refuseUnread();
  // Drops the layers read before the failure, so no half-read layout gets out.
  if (!error.empty()) out = Layout();
  return error.empty();
}

// Lists the frames the layers use, without repeats and in order of first use. The base picture is
// not among them, as it is not part of the layout.
std::vector<std::string> frameNames(const Layout& layout) {
  std::set<std::string> seen;
  std::vector<std::string> out;
  auto add = [&](const std::string& n) {
    // insert reports whether the name is new, so one call both tests and records it. Empty names
    // come from kinds that leave L.frame unset.
    if (!n.empty() && seen.insert(n).second) out.push_back(n);
  };
  for (const Layer& L : layout.layers) {
    add(L.frame);
    for (const auto& f : L.frames) add(f);
    for (const Piece& p : L.pieces) add(p.frame);
  }
  return out;
}

}  // namespace TitleBackground

// ------------------------------------------------------ where an error points

namespace TitleBackground {

namespace {

// The largest size_t, so it also fails the usual `p >= s_.size()` test. Searches can thus be
// chained: skipSpace passes it through, and one test afterwards catches a failure at any step.
constexpr size_t kNone = std::string::npos;

// A small scanner over the raw text, just enough to find where a member or an
// element starts; the reader's errors name places by path, and a person
// fixing the file wants a line. It never trusts the text: any surprise ends
// the search, and the caller reports the last place it did find.
class Scan {
 public:
  explicit Scan(const std::string& s) : s_(s) {}

  size_t skipSpace(size_t p) const {
    while (p < s_.size() && (s_[p] == ' ' || s_[p] == '\t' || s_[p] == '\n' || s_[p] == '\r')) ++p;
    return p;
  }

  // The end of the value at `p` (after skipping space), or kNone.
  size_t skipValue(size_t p, int depth = 0) const {
    p = skipSpace(p);
    // The depth limit bounds the recursion, so deeply nested text ends the search instead of
    // exhausting the stack.
    if (p >= s_.size() || depth > 256) return kNone;
    const char c = s_[p];
    if (c == '"') return skipString(p, nullptr);
    if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      p = skipSpace(p + 1);
      // An empty object or array ends here; the loop below expects at least one entry.
      if (p < s_.size() && s_[p] == close) return p + 1;
      for (;;) {
        if (c == '{') {
          p = skipSpace(p);
          if (p >= s_.size() || s_[p] != '"') return kNone;
          p = skipSpace(skipString(p, nullptr));
          if (p >= s_.size() || s_[p] != ':') return kNone;
          ++p;
        }
        // After the value there must be the closing sign or a comma; anything else means the text
        // is not well formed and gives up the search.
        p = skipSpace(skipValue(p, depth + 1));
        if (p >= s_.size()) return kNone;
        if (s_[p] == close) return p + 1;
        if (s_[p] != ',') return kNone;
        ++p;
      }
    }
    // A number or a literal: up to the next delimiter.
    const size_t start = p;
    while (p < s_.size() && s_[p] != ',' && s_[p] != ']' && s_[p] != '}' && s_[p] != ' ' && s_[p] != '\t' &&
           s_[p] != '\n' && s_[p] != '\r')
      ++p;
    // No progress means a delimiter stood where a value was due, as in [,]. What the literal says
    // is not checked.
    return p > start ? p : kNone;
  }

  // The end of the string at `p`; its text (simple escapes undone) in `out`.
  size_t skipString(size_t p, std::string* out) const {
    // `out` may be null when just the end is wanted; otherwise the text is appended to it.
    if (p >= s_.size() || s_[p] != '"') return kNone;
    for (++p; p < s_.size(); ++p) {
      const char c = s_[p];
      if (c == '"') return p + 1;
      if (c != '\\') {
        if (out) out->push_back(c);
        continue;
      }
      if (++p >= s_.size()) return kNone;
      const char e = s_[p];
      if (e == 'u') {
        unsigned code = 0;
        for (int k = 0; k < 4; ++k) {
          if (++p >= s_.size()) return kNone;
          const char h = s_[p];
          const int d = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
          if (d < 0) return kNone;
          code = code * 16 + static_cast<unsigned>(d);
        }
        // Member names are plain ASCII; anything else cannot match one.
        if (out) out->push_back(code < 0x80 ? static_cast<char>(code) : '\x01');
      } else if (out) {
        // The two lists correspond by position, eight characters each: n, the sixth, becomes a
        // line feed. A character not listed is kept as it is.
        const char* from = "\"\\/bfnrt";
        const char* to = "\"\\/\b\f\n\r\t";
        const char* at = std::char_traits<char>::find(from, 8, e);
        out->push_back(at ? to[at - from] : e);
      }
    }
    return kNone;
  }

  // Where the member `key` of the object at `p` starts (its name), the last
  // one when a name repeats (the reader keeps the last), or kNone; its value
  // in `value`.
  size_t member(size_t p, const std::string& key, size_t& value) const {
    p = skipSpace(p);
    if (p >= s_.size() || s_[p] != '{') return kNone;
    size_t found = kNone;
    p = skipSpace(p + 1);
    if (p < s_.size() && s_[p] == '}') return kNone;
    for (;;) {
      p = skipSpace(p);
      std::string name;
      const size_t nameAt = p;
      p = skipSpace(skipString(p, &name));
      // Broken text returns what was found so far, so a member ahead of the damage can still be
      // located. `value` is left untouched when nothing matched.
      if (p >= s_.size() || s_[p] != ':') return found;
      const size_t v = skipSpace(p + 1);
      if (name == key) {
        found = nameAt;
        value = v;
      }
      p = skipSpace(skipValue(v));
      if (p >= s_.size() || s_[p] != ',') return found;
      ++p;
    }
  }

  // Where element `index` of the array at `p` starts, or kNone.
  size_t element(size_t p, size_t index) const {
    p = skipSpace(p);
    if (p >= s_.size() || s_[p] != '[') return kNone;
    p = skipSpace(p + 1);
    if (p < s_.size() && s_[p] == ']') return kNone;
    for (size_t i = 0;; ++i) {
      p = skipSpace(p);
      // Reached after skipping `index` values and their commas. An index past the end stops
      // earlier, at the closing bracket where a comma was needed.
      if (i == index) return p < s_.size() ? p : kNone;
      p = skipSpace(skipValue(p));
      if (p >= s_.size() || s_[p] != ',') return kNone;
      ++p;
    }
  }

  int lineAt(size_t p) const {
    // Brings kNone and other positions past the end down to the end, which gives the last line.
    if (p > s_.size()) p = s_.size();
    int line = 1;
    for (size_t i = 0; i < p; ++i) line += s_[i] == '\n';
    return line;
  }

 private:
  const std::string& s_;
};

struct Step {
  std::string key;    // a member, or
  size_t index = 0;   // an element when key is empty
};

// "layers[2].items[0].by" -> layers, [2], items, [0], by; "title" is the
// whole file.
bool splitPath(const std::string& path, std::vector<Step>& steps) {
  size_t p = 0;
  while (p < path.size()) {
    if (path[p] == '.') {
      ++p;
      continue;
    }
    if (path[p] == '[') {
      const size_t close = path.find(']', p);
      // Refuses "[]" and allows at most nine digits, so the index cannot overflow.
      if (close == std::string::npos || close == p + 1 || close - p > 10) return false;
      Step s;
      for (size_t i = p + 1; i < close; ++i) {
        if (path[i] < '0' || path[i] > '9') return false;
        s.index = s.index * 10 + static_cast<size_t>(path[i] - '0');
      }
      steps.push_back(s);
      p = close + 1;
      continue;
    }
    size_t end = p;
    while (end < path.size() && path[end] != '.' && path[end] != '[') ++end;
    steps.push_back(Step{path.substr(p, end - p)});
    p = end;
  }
  // "title.base" becomes just base, and "title" alone leaves no steps, so errorLine stays at the
  // start of the text.
  if (!steps.empty() && steps.front().key == "title") steps.erase(steps.begin());
  return true;
}

}  // namespace

int errorLine(const std::string& json, const std::string& error) {
  const Scan scan(json);
  const int last = scan.lineAt(json.size());
  if (error.rfind("not JSON: ", 0) == 0) {
    const size_t at = error.find("at line ");
    if (at == std::string::npos) return 1;
    long n = 0;
    // Reads the digits after "at line ", which is 8 characters long. It stops once the number
    // exceeds the last line, so a long run of digits cannot overflow, and the result is held
    // between 1 and the last line.
    for (size_t i = at + 8; i < error.size() && error[i] >= '0' && error[i] <= '9' && n <= last; ++i)
      n = n * 10 + (error[i] - '0');
    return n < 1 ? 1 : (n > last ? last : static_cast<int>(n));
  }
  const size_t colon = error.find(": ");
  if (colon == std::string::npos) return 1;
  std::vector<Step> steps;
  if (!splitPath(error.substr(0, colon), steps)) return 1;
  // An unknown member is found by its own name.
  const std::string what = error.substr(colon + 2);
  // Must match the wording in refuseUnread, where the path names the object and the message names
  // the member.
  const std::string unknown = "unknown field \"";
  if (what.rfind(unknown, 0) == 0) {
    // The last quote is used because the name itself may contain quotes. An empty name adds no
    // step, since a step with an empty key would be taken for an array element.
    const size_t end = what.rfind('"');
    if (end > unknown.size()) steps.push_back(Step{what.substr(unknown.size(), end - unknown.size())});
  }
  size_t at = scan.skipSpace(0);
  std::vector<size_t> objects;  // the objects passed through, outermost first
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    if (s.key.empty()) {
      const size_t e = scan.element(at, s.index);
      // Leaves `at` on the array, so an element that cannot be found still reports the array's
      // line.
      if (e == kNone) break;
      at = e;
      continue;
    }
    objects.push_back(at);
    size_t value = kNone;
    // Take "layers[2].items[0].by" where only the layer has "by": the item yields nothing, so the
    // loop below tries the layer and then the outermost object. It does so for the last step
    // alone, as the steps before it must exist where the path says.
    size_t name = scan.member(at, s.key, value);
    // An item's field may be written once on its layer, below it.
    for (size_t k = objects.size() - 1; name == kNone && i + 1 == steps.size() && k-- > 0;)
      name = scan.member(objects[k], s.key, value);
    if (name == kNone) break;  // a missing member: its object's line
    // The last step points at the member's name, the line a person has to edit; earlier steps go
    // to the value, so that the search continues inside it.
    at = i + 1 == steps.size() ? name : value;
  }
  return scan.lineAt(at);
}

}  // namespace TitleBackground
