// Text templates for the pixel art: palettes (character -> colour), character
// grids and free-form records, each remembering the file and line it came
// from so that a malformed source names its place.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace pixel {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

// Thrown for every malformed source; what() reads "file:line: message".
class SourceError : public std::runtime_error {
 public:
  SourceError(const std::string& file, int line, const std::string& message);
  const std::string& file() const { return file_; }
  int line() const { return line_; }

 private:
  std::string file_;
  int line_;
};

struct Where {
  std::string file;
  int line = 0;
  [[noreturn]] void fail(const std::string& message) const;
};

struct Palette {
  Where where;
  std::map<char, Rgba> colours;
  // The colour of `c`; a missing character is an error at `at`.
  Rgba get(char c, const Where& at) const;
  bool has(char c) const { return colours.count(c) != 0; }
};

struct Grid {
  Where where;
  int width = 0, height = 0;
  std::vector<std::string> rows;
  char at(int x, int y) const { return rows[static_cast<size_t>(y)][static_cast<size_t>(x)]; }
};

// One line "keyword arg arg ..." outside palette and grid blocks.
struct Record {
  Where where;
  std::string keyword;
  std::vector<std::string> args;
  const std::string& arg(size_t i) const;  // fails with file and line when missing
  int intArg(size_t i) const;
  double numArg(size_t i) const;
};

struct TemplateFile {
  std::string path;
  std::map<std::string, Palette> palettes;
  std::map<std::string, Grid> grids;
  std::vector<Record> records;

  const Palette& palette(const std::string& name, const Where& at) const;
  const Grid& grid(const std::string& name, const Where& at) const;
  std::vector<const Record*> find(const std::string& keyword) const;
};

// "#rrggbb" or "#rrggbbaa".
bool parseColour(const std::string& text, Rgba& out);

TemplateFile parseTemplate(const std::string& text, const std::string& path);
TemplateFile loadTemplate(const std::string& path);

}  // namespace pixel
