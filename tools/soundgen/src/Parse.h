// Shared pieces of the two text formats (tunes and effect recipes): line
// splitting, numbers, note names, chord symbols and errors that name the
// file and line.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "Instruments.h"

namespace soundgen {

class ParseError : public std::runtime_error {
 public:
  ParseError(const std::string& file, int line, const std::string& message);
  const std::string& file() const { return file_; }
  int line() const { return line_; }

 private:
  std::string file_;
  int line_;
};

struct Line {
  int number = 0;                   // 1-based
  std::vector<std::string> words;  // '#' comments removed, split on blanks
};

// Splits text into non-empty lines of words.
std::vector<Line> splitLines(const std::string& text);

// Reads a whole file; throws ParseError (line 0) when it cannot be read.
std::string readTextFile(const std::string& path);

// A number such as "0.5", "-3" or the fraction "1/3". False when malformed.
bool parseNumber(const std::string& s, double& out);

// Note name with octave: "C4", "F#5", "Bb2" -> MIDI number (C4 = 60).
bool parseNote(const std::string& s, int& midi);

// Chord symbol -> pitch classes above the root, e.g. "Am7" -> root 9,
// intervals {0, 3, 7, 10}. Qualities: "", m, 7, maj7, m7, 6, m6, sus2, sus4,
// add9, dim, aug.
bool parseChord(const std::string& s, int& rootPc, std::vector<int>& intervals);

// "key=value" pairs of instrument parameters. Values are numbers, except
// that freq/to accept note names (converted to Hz) and wave accepts
// sine/tri/square/saw. `extra` lists keys the caller handles itself.
// Throws ParseError naming the bad key.
void parseParams(const std::string& file, const Line& line, size_t first, Kind kind,
                 const std::vector<std::string>& extra, Params& out);

}  // namespace soundgen
