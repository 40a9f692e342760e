#include "LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace layoutcheck {

namespace {
struct Node {
  std::string kind, name, text;
  bool hasText = false;
  Box rect, ink;
  bool enabled = true;
  int parent = -1;
};

bool readBox(const picojson::value& v, Box& b) {
  if (!v.is<picojson::array>()) return false;
  const auto& a = v.get<picojson::array>();
  if (a.size() != 4) return false;
  for (const auto& n : a)
    if (!n.is<double>()) return false;
  b = Box{a[0].get<double>(), a[1].get<double>(), a[2].get<double>(), a[3].get<double>()};
  return true;
}

const picojson::value& field(const picojson::object& o, const char* k) {
  static const picojson::value none;
  auto it = o.find(k);
  return it == o.end() ? none : it->second;
}

std::string str(const picojson::value& v) { return v.is<std::string>() ? v.get<std::string>() : ""; }

bool empty(const Box& b) { return b.w <= 0 || b.h <= 0; }

// How far a panel's text keeps from what is set on the panel.
constexpr double kClearance = 6;

bool inside(const Box& in, const Box& out, double tol) {
  return in.x >= out.x - tol && in.y >= out.y - tol && in.right() <= out.right() + tol && in.top() <= out.top() + tol;
}

// How far two boxes overlap on each axis (negative: apart).
double overlapW(const Box& a, const Box& b) { return std::min(a.right(), b.right()) - std::max(a.x, b.x); }
double overlapH(const Box& a, const Box& b) { return std::min(a.top(), b.top()) - std::max(a.y, b.y); }

std::string fmt(const Box& b) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "[%.0f, %.0f, %.0f, %.0f]", b.x, b.y, b.w, b.h);
  return buf;
}

std::string who(const Node& n) {
  std::string s = n.kind + " " + (n.name.empty() ? "(unnamed)" : n.name);
  if (n.hasText && !n.text.empty()) {
    std::string t = n.text.substr(0, 40);
    std::replace(t.begin(), t.end(), '\n', ' ');
    s += " '" + t + "'";
  }
  return s;
}

// Typography a centred line shows: a space before "!" or "?" (English and
// Spanish set them close), or a line that starts or ends with a space
// (centred, it sits off centre by that space).
std::string badSpacing(const std::string& text) {
  if (text.find(" !") != std::string::npos || text.find(" ?") != std::string::npos) return "a space before ! or ?";
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    const std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && (line.front() == ' ' || line.back() == ' ')) return "a line starting or ending with a space";
    if (nl == std::string::npos) return "";
    start = nl + 1;
  }
}

// The notices that open over the title (the unlock alert, the review
// prompt): their frames are mostly see-through rays and ornaments around a
// card, so one over the logo leaves it half showing between them.
bool isNotice(const std::string& frame) {
  return frame == "ui_stage_unlock_bg.png" || frame == "ui_review_bg.png";
}

// A frame's text placed where the frame is shown (frame pixels run down from
// its top left; the node's box runs up).
Box onScreen(const Box& framePx, const FrameInfo& f, const Box& nodeRect) {
  const double sx = nodeRect.w / f.w, sy = nodeRect.h / f.h;
  return Box{nodeRect.x + framePx.x * sx, nodeRect.y + (f.h - framePx.y - framePx.h) * sy, framePx.w * sx,
             framePx.h * sy};
}
}  // namespace

bool readTextLayout(const picojson::value& all, const std::string& lang, TextLayout& out, std::string& error) {
  if (!all.is<picojson::object>() || !all.contains(lang) || !all.get(lang).is<picojson::object>()) {
    error = "text layout has no language '" + lang + "'";
    return false;
  }
  for (const auto& [name, v] : all.get(lang).get<picojson::object>()) {
    if (!v.is<picojson::object>()) continue;
    const auto& o = v.get<picojson::object>();
    FrameInfo f;
    f.kind = str(field(o, "kind"));
    f.w = field(o, "w").is<double>() ? field(o, "w").get<double>() : 0;
    f.h = field(o, "h").is<double>() ? field(o, "h").get<double>() : 0;
    if (f.w <= 0 || f.h <= 0) {
      error = "frame " + name + " has no size";
      return false;
    }
    if (field(o, "texts").is<picojson::array>())
      for (const auto& t : field(o, "texts").get<picojson::array>()) {
        if (!t.is<picojson::object>()) continue;
        const auto& to = t.get<picojson::object>();
        FrameText ft;
        ft.text = str(field(to, "text"));
        ft.size = field(to, "size").is<double>() ? field(to, "size").get<double>() : 0;
        if (!readBox(field(to, "box"), ft.box) || !readBox(field(to, "ink"), ft.ink)) {
          error = "frame " + name + ": a text without box or ink";
          return false;
        }
        f.texts.push_back(ft);
      }
    out[name] = f;
  }
  return true;
}

std::vector<std::string> check(const picojson::value& dump, const TextLayout& texts) {
  std::vector<std::string> faults;
  if (!dump.is<picojson::object>()) return {"the dump is not a JSON object"};
  const auto& root = dump.get<picojson::object>();
  const std::string state = str(field(root, "state"));
  Box visible;
  if (!readBox(field(root, "visible"), visible)) return {"the dump has no visible area"};
  if (!field(root, "nodes").is<picojson::array>()) return {"the dump has no node list"};
  std::vector<Node> nodes;
  for (const auto& v : field(root, "nodes").get<picojson::array>()) {
    if (!v.is<picojson::object>()) return {"a node is not an object"};
    const auto& o = v.get<picojson::object>();
    Node n;
    n.kind = str(field(o, "kind"));
    n.name = str(field(o, "name"));
    n.hasText = field(o, "text").is<std::string>();
    n.text = str(field(o, "text"));
    if (!readBox(field(o, "rect"), n.rect) || !readBox(field(o, "ink"), n.ink)) return {"a node without rect or ink"};
    n.enabled = !field(o, "enabled").is<bool>() || field(o, "enabled").get<bool>();
    n.parent = field(o, "parent").is<double>() ? static_cast<int>(field(o, "parent").get<double>()) : -1;
    if (n.parent >= static_cast<int>(nodes.size())) return {"a node's parent comes after it"};
    nodes.push_back(n);
  }
  const auto fault = [&](const std::string& what) { faults.push_back(state + ": " + what); };
  // Under a panel or backdrop drawn after it, a node is out of sight and
  // out of reach (a dialog's dimmed screen, the privacy page over the title).
  std::vector<bool> covered(nodes.size(), false);
  for (size_t i = 0; i < nodes.size(); ++i)
    for (size_t j = i + 1; j < nodes.size() && !covered[i]; ++j)
      if (nodes[j].kind == "panel" && !empty(nodes[i].ink) && inside(nodes[i].ink, nodes[j].ink, 1)) covered[i] = true;

  // Buttons on top of each other.
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& a = nodes[i];
    if (a.kind != "button" || !a.enabled || empty(a.ink) || covered[i]) continue;
    for (size_t j = i + 1; j < nodes.size(); ++j) {
      const Node& b = nodes[j];
      if (b.kind != "button" || !b.enabled || empty(b.ink) || covered[j]) continue;
      const double w = overlapW(a.ink, b.ink), h = overlapH(a.ink, b.ink);
      if (w > 2 && h > 2)
        fault(who(a) + " " + fmt(a.ink) + " and " + who(b) + " " + fmt(b.ink) + " overlap by " +
              std::to_string(static_cast<int>(w)) + " x " + std::to_string(static_cast<int>(h)));
    }
  }

  // Labels inside their box, what they sit on and the screen.
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& n = nodes[i];
    if (n.kind != "label" || n.text.empty() || empty(n.ink) || covered[i]) continue;
    if (!inside(n.ink, n.rect, 1)) fault(who(n) + ": ink " + fmt(n.ink) + " leaves its box " + fmt(n.rect));
    // The button it stands on (a caption may hang below the picture, but
    // not past its sides), and the panel around it.
    bool onButton = false;
    for (int p = n.parent; p >= 0; p = nodes[static_cast<size_t>(p)].parent) {
      const Node& holder = nodes[static_cast<size_t>(p)];
      if (holder.kind == "button" && !onButton) {
        onButton = true;
        const Box& pic = empty(holder.ink) ? holder.rect : holder.ink;
        if (n.ink.x < pic.x - 1 || n.ink.right() > pic.right() + 1)
          fault(who(n) + ": ink " + fmt(n.ink) + " is wider than the " + who(holder) + " " + fmt(pic));
      }
      if (holder.kind != "panel") continue;
      if (!inside(n.ink, holder.ink, 1))
        fault(who(n) + ": ink " + fmt(n.ink) + " leaves the " + who(holder) + " " + fmt(holder.ink));
      break;
    }
    if (!inside(n.ink, visible, 1)) fault(who(n) + ": ink " + fmt(n.ink) + " leaves the visible area");
    if (const std::string bad = badSpacing(n.text); !bad.empty()) fault(who(n) + ": " + bad);
  }

  // Labels running into each other.
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& a = nodes[i];
    if (a.kind != "label" || a.text.empty() || empty(a.ink) || covered[i]) continue;
    for (size_t j = i + 1; j < nodes.size(); ++j) {
      const Node& b = nodes[j];
      if (b.kind != "label" || b.text.empty() || empty(b.ink) || covered[j]) continue;
      if (overlapW(a.ink, b.ink) > 1 && overlapH(a.ink, b.ink) > 1)
        fault(who(a) + " " + fmt(a.ink) + " runs into " + who(b) + " " + fmt(b.ink));
    }
  }

  // Texts drawn into frames, and the type scale of each kind of button.
  std::map<std::string, std::vector<std::pair<double, std::string>>> sizesByKind;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& n = nodes[i];
    auto it = texts.find(n.name);
    if (it == texts.end() || n.kind == "label" || covered[i]) continue;
    const FrameInfo& f = it->second;
    const double scale = n.rect.h / f.h;
    for (const FrameText& t : f.texts) {
      const std::string what = n.name + " text '" + t.text.substr(0, 40) + "'";
      if (const std::string bad = badSpacing(t.text); !bad.empty()) fault(what + ": " + bad);
      if (!inside(t.ink, t.box, 1.5)) fault(what + ": ink " + fmt(t.ink) + " leaves its box " + fmt(t.box) + " (frame pixels)");
      if (!inside(t.ink, Box{0, 0, f.w, f.h}, 0.5)) fault(what + ": ink " + fmt(t.ink) + " is cut by the frame's edge");
      const Box ink = onScreen(t.ink, f, n.rect);
      if (!inside(ink, visible, 1)) fault(what + ": ink " + fmt(ink) + " leaves the visible area");
      if (n.kind == "button" && f.kind.find("button") != std::string::npos) {
        char key[64];
        std::snprintf(key, sizeof key, "%s %.0fx%.0f", f.kind.c_str(), f.w, f.h);
        sizesByKind[key].emplace_back(t.size * scale, what);
      }
    }
  }
  // A panel's own texts keep clear of the controls and pictures set on it:
  // a caption touching a switch reads as part of it.
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& panel = nodes[i];
    auto it = texts.find(panel.name);
    if (panel.kind != "panel" || it == texts.end() || covered[i]) continue;
    for (size_t j = i + 1; j < nodes.size(); ++j) {
      const Node& n = nodes[j];
      if ((n.kind != "button" && n.kind != "sprite") || empty(n.ink) || covered[j]) continue;
      bool onPanel = false;
      for (int p = n.parent; p >= 0 && !onPanel; p = nodes[static_cast<size_t>(p)].parent)
        onPanel = static_cast<size_t>(p) == i;
      if (!onPanel) continue;
      for (const FrameText& t : it->second.texts) {
        const Box ink = onScreen(t.ink, it->second, panel.rect);
        // A button laid over the text is its face (the collection's tabs).
        if (inside(ink, n.ink, 0)) continue;
        if (overlapW(ink, n.ink) > -kClearance && overlapH(ink, n.ink) > -kClearance)
          fault(panel.name + " text '" + t.text.substr(0, 40) + "' " + fmt(ink) + " touches the " + who(n) + " " +
                fmt(n.ink));
      }
    }
  }

  for (const auto& [kind, sizes] : sizesByKind) {
    const auto [lo, hi] = std::minmax_element(sizes.begin(), sizes.end());
    if (lo->first > 0 && hi->first / lo->first > 1.25 + 1e-9) {
      char buf[64];
      std::snprintf(buf, sizeof buf, " (%.1f) and ", lo->first);
      std::string line = "labels of " + kind + " buttons differ by more than 25 %: " + lo->second + buf + hi->second;
      std::snprintf(buf, sizeof buf, " (%.1f)", hi->first);
      fault(line + buf);
    }
  }

  // The title logo: no button on it, and no panel half over it.
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& box = nodes[i];
    auto it = texts.find(box.name);
    if (box.name != "ui_top_box.png" || it == texts.end() || it->second.texts.empty()) continue;
    const Box logo = onScreen(it->second.texts[0].ink, it->second, box.rect);
    if (!inside(logo, visible, 0)) continue;  // gone up out of the way
    bool hidden = false;
    for (size_t j = i + 1; j < nodes.size(); ++j)
      if (nodes[j].kind == "panel" && !isNotice(nodes[j].name) && inside(logo, nodes[j].ink, 0)) hidden = true;
    if (hidden) continue;
    for (size_t j = 0; j < nodes.size(); ++j) {
      const Node& n = nodes[j];
      if (j == i || covered[j]) continue;
      const double w = overlapW(n.ink, logo), h = overlapH(n.ink, logo);
      if (w <= 2 || h <= 2) continue;
      if (n.kind == "button" && n.enabled) fault(who(n) + " " + fmt(n.ink) + " lies on the title logo " + fmt(logo));
      if (n.kind == "panel" && j > i) fault(who(n) + " " + fmt(n.ink) + " lands on the title logo " + fmt(logo));
    }
  }
  return faults;
}

}  // namespace layoutcheck
