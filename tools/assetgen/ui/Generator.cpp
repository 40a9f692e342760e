/*
 * Loads the text table, the manifest and the font, then draws the frames for a language and packs
 * them into its atlases. create() is the way in: it hands out an object once all three inputs have
 * loaded. build() does the drawing; writeAll() and writeContactSheets() run it for each language
 * with a new atlas map and save the result in their own form. As it runs, build() also fills two
 * stores in the object: surfaces reused between languages, and the text placements that
 * writeTextLayout() turns into JSON.
 */
#include "Generator.h"

#include "Frames.h"

#include <picojson.h>

#include <cmath>
#include <fstream>

namespace assetgen::ui {

Generator::~Generator() {
  for (auto& [n, s] : shared_) cairo_surface_destroy(s);
}

std::unique_ptr<Generator> Generator::create(const std::string& contentDir, const std::string& fontPath,
                                             std::string* error) {
  std::unique_ptr<Generator> g(new Generator());
  // The texts come first because the manifest parser checks its @key references against them.
  if (!g->texts_.load(contentDir + "/texts.txt", error)) return nullptr;
  if (!loadManifest(contentDir + "/frames.txt", g->texts_, &g->frames_, error)) return nullptr;
  for (auto& f : g->frames_) {
    // The parser accepts any word as a kind, so a bad one is caught here, where the message can
    // name its manifest line.
    if (!isKnownKind(f.kind)) {
      *error = f.source + ": unknown kind '" + f.kind + "'";
      return nullptr;
    }
  }
  g->font_ = Font::load(fontPath);
  if (!g->font_) {
    *error = fontPath + ": cannot load the font";
    return nullptr;
  }
  return g;
}

bool Generator::build(const std::string& lang, std::map<std::string, AtlasBuilder>* atlases, std::string* error) {
  for (auto& key : atlasKeys()) {
    const std::string name = atlasFileName(key, lang);
    // An atlas is made for each key, even if no frame uses it, so the at() lookup below finds any
    // key the parser accepted.
    atlases->emplace(name, AtlasBuilder(name));
  }
  for (const auto& spec : frames_) {
    cairo_surface_t* s = nullptr;
    if (!spec.localised) {
      auto it = shared_.find(spec.name);
      // The extra reference lets the destroy call below treat cached and newly drawn surfaces
      // alike.
      if (it != shared_.end()) s = cairo_surface_reference(it->second);
    }
    if (!s) {
      DrawContext ctx{spec, lang, *font_, texts_};
      std::vector<TextPlacement> texts;
      s = drawFrame(ctx, error, &texts);
      if (!s) return false;
      if (!spec.localised) {
        shared_[spec.name] = cairo_surface_reference(s);
        // A shared frame is drawn for the first language only, so its placements are filed under
        // all languages now; later builds take the cached surface and skip this block.
        for (const auto& l : languages()) placements_[l][spec.name] = texts;
      } else {
        placements_[lang][spec.name] = texts;
      }
    }
    const bool ok = atlases->at(atlasFileName(spec.atlas, lang)).addFrame(spec.name, s);
    // Released before the result is tested, so the failure path gives up its reference too.
    cairo_surface_destroy(s);
    if (!ok) {
      *error = spec.source + ": " + spec.name + " could not be added to its atlas";
      return false;
    }
  }
  return true;
}

bool Generator::writeAll(const std::string& outDir, std::string* error) {
  for (auto& lang : languages()) {
    std::map<std::string, AtlasBuilder> atlases;
    if (!build(lang, &atlases, error)) return false;
    for (auto& [name, a] : atlases) {
      if (!a.write(outDir + "/texture")) {
        *error = "writing " + outDir + "/texture/" + name + " failed";
        return false;
      }
    }
  }
  return true;
}

bool Generator::writeContactSheets(const std::string& dir, std::string* error) {
  for (auto& lang : languages()) {
    std::map<std::string, AtlasBuilder> atlases;
    if (!build(lang, &atlases, error)) return false;
    for (auto& [name, a] : atlases) {
      if (!a.writeContactSheet(dir + "/" + name + ".png", 0.5)) {
        *error = "writing the contact sheet " + name + " failed";
        return false;
      }
    }
  }
  return true;
}

bool Generator::writeTextLayout(const std::string& file, std::string* error) const {
  const auto rect = [](const double* r) {
    picojson::array a;
    // Keeps one decimal: 12.34 becomes 123.4, then 123, then 12.3.
    for (int i = 0; i < 4; ++i) a.emplace_back(std::round(r[i] * 10) / 10);
    return picojson::value(a);
  };
  picojson::object root;
  for (const auto& [lang, frames] : placements_) {
    picojson::object perLang;
    // If only one language was built, the others still list the shared frames, but not the
    // localised ones.
    for (const auto& spec : frames_) {
      auto it = frames.find(spec.name);
      if (it == frames.end()) continue;
      const auto [w, h] = spec.sizeFor(lang);
      picojson::object f;
      f["kind"] = picojson::value(spec.kind);
      f["w"] = picojson::value(static_cast<double>(w));
      f["h"] = picojson::value(static_cast<double>(h));
      picojson::array texts;
      for (const auto& p : it->second) {
        picojson::object t;
        t["text"] = picojson::value(p.text);
        t["size"] = picojson::value(std::round(p.size * 10) / 10);
        t["design_size"] = picojson::value(p.designSize);
        t["box"] = rect(p.box);
        t["ink"] = rect(p.ink);
        texts.emplace_back(t);
      }
      f["texts"] = picojson::value(texts);
      perLang[spec.name] = picojson::value(f);
    }
    root[lang] = picojson::value(perLang);
  }
  std::ofstream out(file, std::ios::binary);
  out << picojson::value(root).serialize(true);
  // One test is enough: a file that did not open leaves the stream failed, and the write does not
  // clear that.
  if (!out) {
    *error = "cannot write " + file;
    return false;
  }
  return true;
}

}  // namespace assetgen::ui
