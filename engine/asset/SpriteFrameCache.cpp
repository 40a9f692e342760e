/*
 * Turns JSON atlas files into named, retained sprite frames and decides whether their pages come
 * at half or full size. addSpriteFramesWithFile picks the order of sizes to try, and loadAtlas
 * parses one file, gets its pages from the TextureCache and registers the frames. The tables per
 * atlas are keyed by the path the caller gave, even when the half-size file was read, so removal
 * and growth find them either way. fitPagesToOutput later moves half-size pages to full size in
 * place; while full pages are awaited it does nothing until fullPagesArrived() is called.
 */
#include "engine/asset/SpriteFrameCache.h"

#include <algorithm>
#include <stdexcept>

#include <picojson.h>

#include "engine/asset/FileUtils.h"
#include "engine/asset/TextureCache.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
// Handed out by reference so that getInstance() can fill the pointer and destroyInstance() can
// empty it; a getInstance() after that builds a new cache.
SpriteFrameCache*& slot() {
  static SpriteFrameCache* c = nullptr;
  return c;
}
// A missing key gives the fallback and leaves ok alone; a value that is not a number clears it. ok
// is not set to true here, so one flag can gather a whole row of calls.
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
    // The table holds raw retained pointers, which delete alone would not release.
    slot()->removeSpriteFrames();
    delete slot();
    slot() = nullptr;
  }
}

// At page scale 0.5 the half atlas is tried first, then the full one. At 1 the full atlas goes
// first, and the half one is tried only when full page files are absent. The last call passes no
// fullMissing, so it loads despite absent pages and just skips their frames.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& atlasFile) {
  if (auto loaded = framesOfFile_.find(atlasFile); loaded != framesOfFile_.end()) {
    // Frames of the file removed one by one by name leave it listed as
    // loaded; read it again then, or they would stay missing for good.
    bool complete = true;
    // Only names that did load are compared, so frames skipped as bad do not cause a new read on
    // each call.
    for (const auto& n : loaded->second)
      if (!frames_.count(n)) complete = false;
    if (complete) return true;
    framesOfFile_.erase(loaded);
  }
  const bool halfFirst = pageScale() < 1.0f;
  if (halfFirst && loadAtlas(atlasFile, true)) return true;
  bool fullMissing = false;
  if (loadAtlas(atlasFile, false, &fullMissing)) return true;
  if (!fullMissing) return false;
  // The full pages are on their way: the half ones meanwhile.
  if (!halfFirst && loadAtlas(atlasFile, true)) {
    waitForFullPages();
    return true;
  }
  return loadAtlas(atlasFile, false);  // neither size whole: what the full atlas has
}

// An empty entry is a page whose name was not a string: there is no file to wait for, so it does
// not count as absent.
bool SpriteFrameCache::fullPagesPresent(const Variant& v) const {
  FileUtils* fu = FileUtils::getInstance();
  for (const std::string& page : v.fullPages)
    if (!page.empty() && !fu->isFileExist(page)) return false;
  return true;
}

void SpriteFrameCache::waitForFullPages() {
  if (waitingForFull_) return;
  // Set before the callback runs, so that a callback which calls fullPagesArrived() at once leaves
  // the flag cleared.
  waitingForFull_ = true;
  NEKO_LOGI("full-size pages not here yet: drawing the half-size ones until they come");
  if (fullPagesWanted_) fullPagesWanted_();
}

// Checks first, then commits: each return false comes before the first write to the tables, so a
// failed read leaves them as they were. True means the atlas was read, even if some or all of its
// frames were skipped.
bool SpriteFrameCache::loadAtlas(const std::string& atlasFile, bool half, bool* fullMissing) {
  FileUtils* fu = FileUtils::getInstance();
  const std::string file = half ? halfVariantOf(atlasFile) : atlasFile;
  if (half && !fu->isFileExist(file)) {
    NEKO_LOGW("atlas '%s' has no half-size pages; its full pages are used", atlasFile.c_str());
    return false;
  }
  const std::string text = fu->getStringFromFile(file);
  if (text.empty()) {
    NEKO_LOGE("atlas '%s' not found (or empty)", file.c_str());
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
    NEKO_LOGE("atlas '%s' is not valid JSON: %s", file.c_str(), err.empty() ? "not an object" : err.c_str());
    return false;
  }
  const auto& obj = root.get<picojson::object>();
  auto fmt = obj.find("format");
  if (fmt == obj.end() || !fmt->second.is<std::string>() || fmt->second.get<std::string>() != "neko-atlas-1") {
    NEKO_LOGE("atlas '%s': unknown format (want \"neko-atlas-1\")", file.c_str());
    return false;
  }
  auto pagesIt = obj.find("pages");
  auto framesIt = obj.find("frames");
  if (pagesIt == obj.end() || !pagesIt->second.is<picojson::array>() || framesIt == obj.end() ||
      !framesIt->second.is<picojson::object>()) {
    NEKO_LOGE("atlas '%s': missing \"pages\" or \"frames\"", file.c_str());
    return false;
  }
  // Texels per design unit: the frame list's figures are divided by it.
  float scale = 1.0f;
  if (auto sc = obj.find("scale"); sc != obj.end()) {
    // A "scale" that is not a number becomes 0 and fails the range check; a missing one keeps the
    // default of 1.
    const double v = sc->second.is<double>() ? sc->second.get<double>() : 0.0;
    if (!(v > 0.0 && v <= 1.0)) {
      NEKO_LOGE("atlas '%s': \"scale\" must be a number above 0 and at most 1", file.c_str());
      return false;
    }
    scale = static_cast<float>(v);
  }
  const auto dirOf = [](const std::string& f) {
    const size_t slash = f.rfind('/');
    return slash == std::string::npos ? std::string() : f.substr(0, slash + 1);
  };
  // Page names are relative to the atlas that lists them. For "texture/tp_main.dat" read at half
  // size, dir is "texture/half/" and fullDir "texture/", so one page name gives both the file to
  // load now and the one to grow into.
  const std::string dir = dirOf(file), fullDir = dirOf(atlasFile);
  const auto& pageList = pagesIt->second.get<picojson::array>();
  Variant variant;
  variant.scale = scale;
  for (const auto& p : pageList) variant.fullPages.push_back(p.is<std::string>() ? fullDir + p.get<std::string>() : "");
  if (half) {
    // A half-size variant with a page missing is no variant: the full pages
    // then, with this one line, rather than frames that draw nothing.
    for (const auto& p : pageList)
      if (!p.is<std::string>() || !fu->isFileExist(dir + p.get<std::string>())) {
        NEKO_LOGW("atlas '%s': a half-size page is missing; its full pages are used", atlasFile.c_str());
        return false;
      }
  } else if (fullMissing && fit_ && !fullPagesPresent(variant)) {
    *fullMissing = true;
    return false;
  }
  std::vector<Texture2D*> pages;
  std::vector<std::string>& pageNames = pagesOfFile_[atlasFile];
  pageNames.clear();
  for (const auto& p : pageList) {
    Texture2D* t = nullptr;
    if (p.is<std::string>()) {
      pageNames.push_back(dir + p.get<std::string>());
      t = TextureCache::getInstance()->addImage(pageNames.back());
      if (t) {
        t->setAntiAliasTexParameters();
        t->setTexelScale(scale);
        t->setReleasable(true);  // an atlas page: the page budget may let it go while unseen
      }
      // addImage already logged a missing page.
    } else {
      NEKO_LOGE("atlas '%s': page name is not a string", atlasFile.c_str());
    }
    // A failed page still takes its slot as null, or the page numbers in the frames after it would
    // point at the wrong texture.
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
    // Design units: the figures over the texels per unit.
    const double k = scale;
    // At scale 0.5 an x of 100 and a w of 60 become 200 and 120 design units. A missing figure
    // defaults to -1, which stays negative after the division and is rejected below.
    const double x = num(f, "x", -1, ok) / k, y = num(f, "y", -1, ok) / k, w = num(f, "w", -1, ok) / k,
                 h = num(f, "h", -1, ok) / k;
    const double ox = num(f, "ox", 0, ok) / k, oy = num(f, "oy", 0, ok) / k;
    // The source size defaults to the trimmed size. w is already divided, so w * k turns 120 back
    // into 60 before the division makes it 120 again.
    const double sw = num(f, "sw", w * k, ok) / k, sh = num(f, "sh", h * k, ok) / k;
    auto rot = f.find("rotated");
    const bool rotated = rot != f.end() && rot->second.is<bool>() && rot->second.get<bool>();
    // page is compared as a double before it is cast to an index, so a huge number is rejected
    // here rather than overflowing the cast.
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
    if (x + w > tex->getContentSize().width || y + h > tex->getContentSize().height) {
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
  if (skipped) NEKO_LOGW("atlas '%s': %zu frame(s) not loaded", file.c_str(), skipped);
  variantOf_[atlasFile] = std::move(variant);
  return true;
}

// The small margin absorbs float rounding: 540 / 1080 gives half pages even if it comes out as
// 0.50001, while 0.51 gives full ones.
float SpriteFrameCache::pageScaleFor(float outputScale) {
  // Half pages draw texel for texel at half the design size. A quarter size
  // is not made: no window shows the game that small.
  return outputScale <= 0.5f + 1e-4f ? 0.5f : 1.0f;
}

std::string SpriteFrameCache::halfVariantOf(const std::string& atlasFile) {
  const size_t slash = atlasFile.rfind('/');
  if (slash == std::string::npos) return "half/" + atlasFile;
  return atlasFile.substr(0, slash + 1) + "half/" + atlasFile.substr(slash + 1);
}

void SpriteFrameCache::setFitPagesToOutput(bool on) {
  fit_ = on;
  // pageScale_ only grows, so the 1 set here still holds if fitting is turned on again.
  if (!on) pageScale_ = 1.0f;
}

void SpriteFrameCache::fitPagesTo(float outputScale) {
  fit_ = true;
  pageScale_ = std::max(pageScale_, pageScaleFor(outputScale));
}

// Takes the larger of the two axis scales, so the pages suit the axis that is stretched more. The
// result is remembered as a high-water mark: a window that shrinks again does not bring half pages
// back.
float SpriteFrameCache::pageScale() {
  if (!fit_) return 1.0f;
  GLView* view = Director::getInstance()->getOpenGLView();
  // Until the design resolution is chosen the output's scale means nothing.
  if (!view || view->getResolutionPolicy() == ResolutionPolicy::UNKNOWN) return pageScale_ > 0 ? pageScale_ : 1.0f;
  const float wanted = pageScaleFor(std::max(view->getScaleX(), view->getScaleY()));
  if (wanted > pageScale_) pageScale_ = wanted;
  return pageScale_;
}

void SpriteFrameCache::fitPagesToOutput() {
  if (!fit_ || waitingForFull_) return;
  const float scale = pageScale();
  for (auto& [atlas, variant] : variantOf_) {
    if (variant.scale >= scale) continue;
    auto pages = pagesOfFile_.find(atlas);
    if (pages == pagesOfFile_.end()) continue;
    if (!fullPagesPresent(variant)) {
      // Atlases already handled in this pass stay grown; the rest are taken up by a later call, as
      // their variant.scale is still below the wanted one.
      waitForFullPages();
      return;
    }
    // Same frames, same sprites: only each page's texels change.
    bool all = true;
    for (size_t i = 0; i < pages->second.size() && i < variant.fullPages.size(); ++i) {
      // The texture is still found under the key it was loaded with, even after its source has
      // changed. One already at full texel scale, such as a page shared with another atlas, is
      // passed over.
      Texture2D* t = TextureCache::getInstance()->getTextureForKey(pages->second[i]);
      if (!t || variant.fullPages[i].empty() || t->getTexelScale() >= 1.0f) continue;
      // Pages on screen decode again side by side; the others when shown.
      const bool shown = t->residentBytes() > 0;
      // setSource stands left of && so that it runs for the remaining pages even after one has
      // failed.
      all = t->setSource(variant.fullPages[i], 1.0f) && all;
      if (shown) t->prefetch();
    }
    if (all) NEKO_LOGI("atlas '%s': pages now at full size for the larger output", atlas.c_str());
    variant.scale = 1.0f;  // a page that could not grow stays as it was, once logged
  }
}

float SpriteFrameCache::pageScaleOf(const std::string& atlasFile) const {
  auto it = variantOf_.find(atlasFile);
  return it == variantOf_.end() ? 0.0f : it->second.scale;
}

// Tells whether the atlas is listed, not whether its frames are there: one whose frames were all
// skipped counts as loaded.
bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& atlasFile) const {
  return framesOfFile_.count(atlasFile) != 0;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& atlasFile) {
  auto it = framesOfFile_.find(atlasFile);
  if (it == framesOfFile_.end()) return;
  for (const auto& n : it->second) removeSpriteFrameByName(n);
  framesOfFile_.erase(it);
  pagesOfFile_.erase(atlasFile);
  variantOf_.erase(atlasFile);
}

void SpriteFrameCache::removeSpriteFramesAndTexturesFromFile(const std::string& atlasFile) {
  auto it = pagesOfFile_.find(atlasFile);
  // A copy, because removeSpriteFramesFromFile erases the entry. Once that is done, pagesOfFile_
  // names only other atlases' pages, which is what the sharing test below relies on.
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
  // Retained before the old frame is released, so that adding the same frame again under its name
  // cannot destroy it in between.
  frame->retain();
  auto it = frames_.find(name);
  if (it != frames_.end()) it->second->release();
  frames_[name] = frame;
  // If the name goes missing again later, it is warned about once more.
  warned_.erase(name);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
  auto it = frames_.find(name);
  if (it == frames_.end()) return;
  it->second->release();
  frames_.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
  // Moved out first, so that anything run by a release finds an empty table rather than one being
  // walked.
  auto old = std::move(frames_);
  frames_.clear();
  for (auto& [k, f] : old) f->release();
  framesOfFile_.clear();
  pagesOfFile_.clear();
  variantOf_.clear();
  warned_.clear();
}

SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) const {
  auto it = frames_.find(name);
  return it == frames_.end() ? nullptr : it->second;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
  SpriteFrame* f = findSpriteFrame(name);
  // insert().second is true only the first time, which keeps a name looked up every frame to one
  // warning.
  if (!f && warned_.insert(name).second) NEKO_LOGW("sprite frame '%s' not found", name.c_str());
  return f;
}

std::string SpriteFrameCache::nameOf(const SpriteFrame* frame) const {
  if (!frame) return "";
  // Compares pointers, not contents; a frame kept under several names gives whichever the map
  // reaches first.
  for (const auto& [name, f] : frames_)
    if (f == frame) return name;
  return "";
}

}  // namespace engine
