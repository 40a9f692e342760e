// Stage codes: a stage as a short text a player can paste, share in a
// message or put in a link. The code is a compact binary form of what the
// game plays (extents, cells, tray, hint, star limits) with a version byte
// and a checksum, in URL-safe base64 without padding (A-Z a-z 0-9 - _).
//
// A code holds the four members the game reads; other members of a stage
// file (how a stage was generated) are not carried. Decoding goes through
// the stage reader itself, so a code is refused for exactly what a stage
// file is refused for, and every stage has one code (decoding and encoding
// again gives the same text).
//
// Layout, version 1. Byte 0 is the version. Then a bit stream, each field
// written lowest bit first, bytes filled from their lowest bit:
//   rows - 1 (4 bits), cols - 1 (4), levels - 1 (4)
//   per level y from 0: 1 bit "holds a block"; when set, per cell x then z:
//     1 bit "the id the cell is predicted to hold", else the id (see below).
//     The prediction is the cell before it in the row (x, y, z - 1), at the
//     start of a row the row before (x - 1, y, 0), at the first cell of a
//     level the cell under it.
//   tray count (4 bits), then each tray id
//   per tray block: 1 bit "has a hint", then x, y, z in as many bits as the
//     rows, levels and cols need
//   three star limits: 5 bits, or 31 followed by 10 bits
//   zero bits up to the byte
// Then two bytes of CRC-16 (CCITT, initial 0xFFFF) over every byte before
// them, high byte first.
// An id is 4 bits: 0 to 14 index the common ids (air, the five plain
// materials, the can, the cat, snow, a pad, switches, an arrow, a red
// block); 15 is followed by the id in 6 bits.
#pragma once

#include <string>

#include "puzzle/StageFile.h"

namespace puzzle {

inline constexpr int kStageCodeVersion = 1;
// A code longer than this is not one this game wrote (a 9 x 9 board of
// sixteen levels of wild ids stays below it).
inline constexpr size_t kMaxStageCodeLength = 4096;

// The stage's code. False with a reason (and `code` empty) when the stage is
// one a code cannot hold or the reader would refuse: an empty board, more
// than 16 levels or 15 tray blocks.
bool encodeStageCode(const StageData& stage, std::string& code, std::string* error = nullptr);
// Convenience for callers that checked the stage already: "" when refused.
std::string encodeStageCode(const StageData& stage);

// Why a code was refused, for a screen to say it in the player's language.
enum class eCodeRefusal {
  NONE,
  EMPTY,          // nothing was entered
  NOT_A_CODE,     // characters, length or form no game writes
  NEWER_VERSION,  // made by a newer version of the game
  DAMAGED,        // the checksum does not match: mistyped or copied in part
  CUT_SHORT,      // the checksum holds, the stage ends early
  BAD_STAGE,      // a stage the stage reader refuses (no cat, two cats, ...)
};

// The stage of a code (surrounding spaces and line breaks are ignored). On
// any problem `out` is left empty, `error` says what is wrong in a sentence
// for the log (and the tool) and `kind` which of the refusals it is.
bool decodeStageCode(const std::string& code, StageData& out, std::string* error = nullptr,
                     eCodeRefusal* kind = nullptr);

// URL-safe base64 without padding, and back; false with a reason on a
// character outside the alphabet, a length no encoding has, or stray bits in
// the last character.
std::string toBase64Url(const std::string& bytes);
bool fromBase64Url(const std::string& text, std::string& bytes, std::string* error = nullptr);

}  // namespace puzzle
