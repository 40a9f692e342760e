#include "engine/asset/SpriteFrameCache.h"

#include <stdexcept>

#include <picojson.h>

#include "engine/asset/FileUtils.h"
#include "engine/asset/TextureCache.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
SpriteFrameCache*& slot() {
  static SpriteFrameCache* c = nullptr;
  return c;
}
double num(const picojson::object& o, const char* k, double fallback, bool& ok) {
  auto it = o.find(k);
  if (it == o.end()) return fallback;
  if (!it->second.is<double>()) {
    ok = false;
    return fallback;
  }
  return it->second.get<double>();
}
}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
  if (!slot()) slot() = new SpriteFrameCache();
  return slot();
}

void SpriteFrameCache::destroyInstance() {
  if (slot()) {
    slot()->removeSpriteFrames();
    delete slot();
    slot() = nullptr;
  }
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& atlasFile) {
  if (auto loaded = framesOfFile_.find(atlasFile); loaded != framesOfFile_.end()) {
    // Frames of the file removed one by one by name leave it listed as
    // loaded; read it again then, or they would stay missing for good.
    bool complete = true;
    for (const auto& n : loaded->second)
      if (!frames_.count(n)) complete = false;
    if (complete) return true;
    framesOfFile_.erase(loaded);
  }
  const std::string text = FileUtils::getInstance()->getStringFromFile(atlasFile);
  if (text.empty()) {
    NEKO_LOGE("atlas '%s' not found (or empty)", atlasFile.c_str());
    return false;
  }
  picojson::value root;
  std::string err;
  try {
    err = picojson::parse(root, text);
  } catch (const std::exception&) {  // a number beyond double range throws (with no message)
    err = "a number is out of range";
  }
  if (!err.empty() || !root.is<picojson::object>()) {
    NEKO_LOGE("atlas '%s' is not valid JSON: %s", atlasFile.c_str(), err.empty() ? "not an object" : err.c_str());
    return false;
  }
  const auto& obj = root.get<picojson::object>();
  auto fmt = obj.find("format");
  if (fmt == obj.end() || !fmt->second.is<std::string>() || fmt->second.get<std::string>() != "neko-atlas-1") {
    NEKO_LOGE("atlas '%s': unknown format (want \"neko-atlas-1\")", atlasFile.c_str());
    return false;
  }
  auto pagesIt = obj.find("pages");
  auto framesIt = obj.find("frames");
  if (pagesIt == obj.end() || !pagesIt->second.is<picojson::array>() || framesIt == obj.end() ||
      !framesIt->second.is<picojson::object>()) {
    NEKO_LOGE("atlas '%s': missing \"pages\" or \"frames\"", atlasFile.c_str());
    return false;
  }
  const size_t slash = atlasFile.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : atlasFile.substr(0, slash + 1);
  std::vector<Texture2D*> pages;
  std::vector<std::string>& pageNames = pagesOfFile_[atlasFile];
  pageNames.clear();
  for (const auto& p : pagesIt->second.get<picojson::array>()) {
    Texture2D* t = nullptr;
    if (p.is<std::string>()) {
      pageNames.push_back(dir + p.get<std::string>());
      t = TextureCache::getInstance()->addImage(pageNames.back());
      if (t) t->setAntiAliasTexParameters();
      // addImage already logged a missing page.
    } else {
      NEKO_LOGE("atlas '%s': page name is not a string", atlasFile.c_str());
    }
    pages.push_back(t);
  }
  std::vector<std::string>& names = framesOfFile_[atlasFile];
  size_t skipped = 0;
  for (const auto& [name, v] : framesIt->second.get<picojson::object>()) {
    if (!v.is<picojson::object>()) {
      ++skipped;
      continue;
    }
    const auto& f = v.get<picojson::object>();
    bool ok = true;
    const double page = num(f, "page", 0, ok);
    const double x = num(f, "x", -1, ok), y = num(f, "y", -1, ok), w = num(f, "w", -1, ok), h = num(f, "h", -1, ok);
    const double ox = num(f, "ox", 0, ok), oy = num(f, "oy", 0, ok);
    const double sw = num(f, "sw", w, ok), sh = num(f, "sh", h, ok);
    auto rot = f.find("rotated");
    const bool rotated = rot != f.end() && rot->second.is<bool>() && rot->second.get<bool>();
    if (!ok || x < 0 || y < 0 || w <= 0 || h <= 0 || page < 0 || page >= static_cast<double>(pages.size())) {
      NEKO_LOGW("atlas '%s': frame '%s' has a bad rectangle or page; skipped", atlasFile.c_str(), name.c_str());
      ++skipped;
      continue;
    }
    if (rotated) {
      NEKO_LOGW("atlas '%s': frame '%s' is rotated (unsupported); skipped", atlasFile.c_str(), name.c_str());
      ++skipped;
      continue;
    }
    Texture2D* tex = pages[static_cast<size_t>(page)];
    if (!tex) {
      ++skipped;
      continue;
    }
    if (x + w > tex->getPixelsWide() || y + h > tex->getPixelsHigh()) {
      NEKO_LOGW("atlas '%s': frame '%s' lies outside its page; skipped", atlasFile.c_str(), name.c_str());
      ++skipped;
      continue;
    }
    SpriteFrame* sf = SpriteFrame::createWithTexture(
        tex, Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)), false,
        Vec2(static_cast<float>(ox), static_cast<float>(oy)), Size(static_cast<float>(sw), static_cast<float>(sh)));
    addSpriteFrame(sf, name);
    names.push_back(name);
  }
  if (skipped) NEKO_LOGW("atlas '%s': %zu frame(s) not loaded", atlasFile.c_str(), skipped);
  return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& atlasFile) const {
  return framesOfFile_.count(atlasFile) != 0;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& atlasFile) {
  auto it = framesOfFile_.find(atlasFile);
  if (it == framesOfFile_.end()) return;
  for (const auto& n : it->second) removeSpriteFrameByName(n);
  framesOfFile_.erase(it);
  pagesOfFile_.erase(atlasFile);
}

void SpriteFrameCache::removeSpriteFramesAndTexturesFromFile(const std::string& atlasFile) {
  auto it = pagesOfFile_.find(atlasFile);
  const std::vector<std::string> pages = it == pagesOfFile_.end() ? std::vector<std::string>() : it->second;
  removeSpriteFramesFromFile(atlasFile);
  for (const std::string& page : pages) {
    bool shared = false;
    for (const auto& [file, names] : pagesOfFile_)
      for (const std::string& n : names) shared = shared || n == page;
    if (!shared) TextureCache::getInstance()->removeTextureForKey(page);
  }
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
  if (!frame) return;
  frame->retain();
  auto it = frames_.find(name);
  if (it != frames_.end()) it->second->release();
  frames_[name] = frame;
  warned_.erase(name);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
  auto it = frames_.find(name);
  if (it == frames_.end()) return;
  it->second->release();
  frames_.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
  auto old = std::move(frames_);
  frames_.clear();
  for (auto& [k, f] : old) f->release();
  framesOfFile_.clear();
  pagesOfFile_.clear();
  warned_.clear();
}

SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) const {
  auto it = frames_.find(name);
  return it == frames_.end() ? nullptr : it->second;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
  SpriteFrame* f = findSpriteFrame(name);
  if (!f && warned_.insert(name).second) NEKO_LOGW("sprite frame '%s' not found", name.c_str());
  return f;
}

std::string SpriteFrameCache::nameOf(const SpriteFrame* frame) const {
  if (!frame) return "";
  for (const auto& [name, f] : frames_)
    if (f == frame) return name;
  return "";
}

}  // namespace engine
