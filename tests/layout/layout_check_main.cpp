// layout_check TEXT_LAYOUT.json LANG DUMP.json...: prints every fault of the
// dumps (see LayoutCheck.h) and exits 1 when there is one, 2 on bad input.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "LayoutCheck.h"

namespace {
// Both failures are printed here with the file's name, so the caller only has to return its exit
// code.
bool readJson(const std::string& file, picojson::value& v) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "layout_check: cannot read %s\n", file.c_str());
    return false;
  }
  // The extra parentheses keep this from being read as a function declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string err = picojson::parse(v, text);
  if (!err.empty()) {
    std::fprintf(stderr, "layout_check: %s: %s\n", file.c_str(), err.c_str());
    return false;
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  // Four counts the program name, the text layout, the language and at least one dump.
  if (argc < 4) {
    std::fprintf(stderr, "usage: layout_check TEXT_LAYOUT.json LANG DUMP.json...\n");
    return 2;
  }
  picojson::value all;
  if (!readJson(argv[1], all)) return 2;
  layoutcheck::TextLayout texts;
  std::string error;
  if (!layoutcheck::readTextLayout(all, argv[2], texts, error)) {
    std::fprintf(stderr, "layout_check: %s\n", error.c_str());
    return 2;
  }
  int faults = 0;
  for (int i = 3; i < argc; ++i) {
    picojson::value dump;
    // An unreadable dump ends the run with 2 at once, even if earlier dumps had faults; those are
    // already printed, but the total is not.
    if (!readJson(argv[i], dump)) return 2;
    for (const auto& f : layoutcheck::check(dump, texts)) {
      std::printf("%s: %s\n", argv[i], f.c_str());
      ++faults;
    }
  }
  if (faults) std::printf("%d layout fault(s)\n", faults);
  // The count itself is no exit code: where only eight bits are kept, 256 faults would read as 0.
  return faults ? 1 : 0;
}
