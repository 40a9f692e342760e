// assetgen: draws the UI atlases of every language into the resource folder.
//
//   assetgen --content DIR --font FILE --out DIR     write the scrambled atlases
//   assetgen ... --contact-sheet DIR                 one review PNG per atlas
//   assetgen ... --preview DIR                       frames laid out as the screens use them
//   assetgen ... --text-layout FILE.json             with --out: where each frame's
//                                                    texts went (layout tests)
//   assetgen --content DIR --list-frames             every frame name, one a line
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "Generator.h"
#include "Manifest.h"
#include "Preview.h"

namespace {
void usage() {
  std::fprintf(stderr,
               "usage: assetgen --content DIR [--font FILE] [--out DIR] [--contact-sheet DIR] [--preview DIR] [--text-layout FILE.json] [--list-frames]\n");
}
}  // namespace

int main(int argc, char** argv) {
  std::string content, font, out, sheets, preview, textLayout;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&](std::string* v) {
      if (i + 1 >= argc) return false;
      *v = argv[++i];
      return true;
    };
    bool ok = true;
    if (a == "--content") ok = next(&content);
    else if (a == "--font") ok = next(&font);
    else if (a == "--out") ok = next(&out);
    else if (a == "--contact-sheet") ok = next(&sheets);
    else if (a == "--preview") ok = next(&preview);
    else if (a == "--text-layout") ok = next(&textLayout);
    else if (a == "--list-frames") list = true;
    else ok = false;
    if (!ok) {
      usage();
      return 2;
    }
  }
  if (content.empty()) {
    usage();
    return 2;
  }
  std::string error;
  if (list) {
    assetgen::ui::TextTable texts;
    std::vector<assetgen::ui::FrameSpec> frames;
    if (!texts.load(content + "/texts.txt", &error) ||
        !assetgen::ui::loadManifest(content + "/frames.txt", texts, &frames, &error)) {
      std::fprintf(stderr, "assetgen: %s\n", error.c_str());
      return 1;
    }
    for (auto& f : frames) std::printf("%s\n", f.name.c_str());
    return 0;
  }
  if (font.empty() || (out.empty() && sheets.empty() && preview.empty())) {
    usage();
    return 2;
  }
  auto gen = assetgen::ui::Generator::create(content, font, &error);
  if (!gen) {
    std::fprintf(stderr, "assetgen: %s\n", error.c_str());
    return 1;
  }
  if (!out.empty() && !gen->writeAll(out, &error)) {
    std::fprintf(stderr, "assetgen: %s\n", error.c_str());
    return 1;
  }
  if (!textLayout.empty() && (out.empty() || !gen->writeTextLayout(textLayout, &error))) {
    std::fprintf(stderr, "assetgen: %s\n", out.empty() ? "--text-layout needs --out" : error.c_str());
    return 1;
  }
  if (!sheets.empty() && !gen->writeContactSheets(sheets, &error)) {
    std::fprintf(stderr, "assetgen: %s\n", error.c_str());
    return 1;
  }
  if (!preview.empty() && !assetgen::ui::writePreviews(*gen, preview, &error)) {
    std::fprintf(stderr, "assetgen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
