/*
 * Packs a stage into a bit stream with a version byte in front and a checksum behind, turns that
 * into text, and reverses it. Encoding first passes the stage through the text writer and parser,
 * so the bit writer sees only values that fit its fields. Decoding peels the layers in reverse
 * order, rebuilds the board cell by cell, then sends the result through the same parser. Writer
 * and reader share the id table, the cell prediction and the field widths, so a change to one side
 * or to a shared helper breaks codes already in circulation.
 */
#include "puzzle/StageCode.h"

#include <array>
#include <cstdint>

namespace puzzle {

namespace {

// Ids a board is mostly made of, each in one nibble; the rest escape.
constexpr std::array<int, 15> kCommonIds = {EMPTY, 1, 2, 3, 4, 5, GOAL, START, SNOW, JUMP_PAD,
                                            RED_SWITCH, BLUE_SWITCH, ARROW_FRONT_RIGHT, ARROW_BACK_LEFT, RED_BLOCK};
// The first value past the table's indexes 0 to 14, so a nibble is either an index or this marker.
// The table's order is part of the format: moving an entry changes what existing codes mean.
constexpr int kEscape = 15;
// Levels are stored as count minus one, so 4 bits reach 16. The tray count is stored as it is,
// because it may be zero, so the same 4 bits reach only 15.
constexpr int kMaxCodeLevels = 16;
constexpr int kMaxCodeTray = 15;
constexpr int kShortLimit = 31;  // limits below it take 5 bits

int commonIndex(int id) {
  for (size_t i = 0; i < kCommonIds.size(); ++i)
    if (kCommonIds[i] == id) return int(i);
  return -1;
}

int bitsFor(int n) {  // bits that hold 0 to n - 1
  // For n = 9, 1 << 3 is 8 and still too small, so the result is 4. For n = 1 it is 0: a
  // coordinate on a one-level board takes no bits and reads back as 0.
  int b = 0;
  while ((1 << b) < n) ++b;
  return b;
}

uint16_t crc16(const std::string& bytes, size_t n) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < n; ++i) {
    // The cast to uint8_t matters where char is signed: a byte of 0x80 or more would otherwise be
    // sign-extended before it is shifted into the high half.
    crc ^= uint16_t(uint8_t(bytes[i]) << 8);
    for (int k = 0; k < 8; ++k) crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

class BitWriter {
 public:
  // Fields may straddle bytes. On an empty stream, put(5, 4) gives 0x05, and put(3, 2) then fills
  // bits 4 and 5 to give 0x35. Bits of v above the given width are silently dropped, so callers
  // must check ranges first.
  void put(uint32_t v, int bits) {
    for (int i = 0; i < bits; ++i) {
      if (used_ == 0) bytes_.push_back('\0');
      if ((v >> i) & 1u) bytes_.back() = char(uint8_t(bytes_.back()) | (1u << used_));
      used_ = (used_ + 1) % 8;
    }
  }
  void putId(int id) {
    const int c = commonIndex(id);
    if (c >= 0) {
      put(uint32_t(c), 4);
    } else {
      put(kEscape, 4);
      put(uint32_t(id), 6);
    }
  }
  void putLimit(int v) {
    if (v < kShortLimit) {
      put(uint32_t(v), 5);
    } else {
      // 30 takes 5 bits; 31 takes 15, the marker and then the number itself. Ten bits reach 1023,
      // enough for kMaxStarLimit.
      put(kShortLimit, 5);
      put(uint32_t(v), 10);
    }
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  // Next free bit in the last byte; 0 means the next bit needs a new byte.
  int used_ = 0;
};

// Reads the stream; any read past the end sets `short_` and gives zeros, so
// a cut code is found once at the end instead of at every field.
class BitReader {
 public:
  // Takes byte positions but counts in bits. The string is held by reference and must outlive the
  // reader.
  BitReader(const std::string& bytes, size_t begin, size_t end) : bytes_(bytes), at_(begin * 8), end_(end * 8) {}
  uint32_t get(int bits) {
    uint32_t v = 0;
    for (int i = 0; i < bits; ++i) {
      if (at_ >= end_) {
        // The position stays at the end after a failed read, so later reads of one bit or more
        // fail too, and at_ never passes end_.
        short_ = true;
        return 0;
      }
      if ((uint8_t(bytes_[at_ / 8]) >> (at_ % 8)) & 1u) v |= 1u << i;
      ++at_;
    }
    return v;
  }
  // -1 for an escaped id that has a nibble of its own (no encoder writes it).
  int getId() {
    const uint32_t c = get(4);
    // Four bits give at most 15, and 15 is the escape, so the index stays inside the table.
    if (c != kEscape) return kCommonIds[c];
    const int id = int(get(6));
    return commonIndex(id) >= 0 ? -1 : id;
  }
  int getLimit(bool& canonical) {
    const int v = int(get(5));
    if (v < kShortLimit) return v;
    const int longV = int(get(10));
    // A small limit in the long form would give the same stage a second text. The flag is only
    // ever cleared here, so one result can be gathered over several calls.
    if (longV < kShortLimit) canonical = false;
    return longV;
  }
  bool cutShort() const { return short_; }
  // Bits left in the stream, all of which must be the final byte's zero fill.
  bool onlyZeroFillLeft() const {
    // The writer adds a byte only when it has a bit to put in it, so eight or more bits left means
    // a surplus byte. The subtraction cannot wrap because reading stops at end_.
    if (end_ - at_ >= 8) return false;
    for (size_t b = at_; b < end_; ++b)
      if ((uint8_t(bytes_[b / 8]) >> (b % 8)) & 1u) return false;
    return true;
  }

 private:
  const std::string& bytes_;
  size_t at_, end_;
  bool short_ = false;
};

// What a cell is expected to hold before it is read: the grid is mostly
// runs of one material.
int predicted(const Board& b, int x, int y, int z) {
  // Looks only at cells that come earlier in y, x, z order. The decoder relies on this, since
  // later cells are not filled in yet.
  if (z > 0) return b.getId(x, y, z - 1);
  if (x > 0) return b.getId(x - 1, y, 0);
  if (y > 0) return b.getId(0, y - 1, 0);
  return EMPTY;
}

bool fail(std::string* error, const std::string& why) {
  // A null error is allowed. The fixed false result lets callers report and return in one
  // statement.
  if (error) *error = why;
  return false;
}

// The stage as the reader sees it: one hint per tray block, nothing the
// reader would drop or refuse.
bool canonical(const StageData& stage, StageData& out, std::string* error) {
  std::string why;
  // Writing sorts the hints and keeps one per tray block; parsing drops those outside the board or
  // beyond the tray. It also guarantees one start cell, at most kMaxExtent rows and columns, and
  // exactly three limits, which the encoder relies on without checking again.
  if (!parseStage(writeStage(stage), out, &why)) return fail(error, why.empty() ? "the stage is empty" : why);
  out.extra.clear();
  return true;
}

const char* kNotACode = "not a stage code";

}  // namespace

std::string toBase64Url(const std::string& bytes) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  // Rounds up to the unpadded length: 1 byte gives 2 characters, 2 give 3 and 3 give 4.
  out.reserve((bytes.size() * 4 + 2) / 3);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t v = 0;
    // Missing bytes count as zero, which supplies the zero bits fromBase64Url demands at the end.
    // The single byte 0x01 becomes 0x010000, whose first two groups are 0 and 16: "AQ".
    for (size_t k = 0; k < 3; ++k) v = (v << 8) | (k < n ? uint8_t(bytes[i + k]) : 0u);
    for (size_t k = 0; k < n + 1; ++k) out.push_back(kAlphabet[(v >> (18 - 6 * k)) & 63u]);
  }
  return out;
}

bool fromBase64Url(const std::string& text, std::string& bytes, std::string* error) {
  bytes.clear();
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
  };
  for (size_t i = 0; i < text.size(); ++i)
    if (value(text[i]) < 0) {
      const char c = text[i];
      const std::string shown = c == ' '             ? std::string("a space")
                                : c > ' ' && c < 127 ? std::string("'") + c + "'"
                                                     : std::string("a control or non-ASCII byte");
      return fail(error, "character " + std::to_string(i + 1) + " is " + shown +
                             ", and a code holds only A-Z, a-z, 0-9, - and _");
    }
  // A single leftover character carries 6 bits, less than a byte. Refusing it here also means each
  // group below yields at least one byte.
  if (text.size() % 4 == 1) return fail(error, "its length fits no code (a character missing or one too many)");
  for (size_t i = 0; i < text.size(); i += 4) {
    const size_t n = std::min<size_t>(4, text.size() - i);
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
      const int d = k < n ? value(text[i + k]) : 0;
      v = (v << 6) | uint32_t(d);
    }
    // n characters carry n - 1 bytes; the bits past them must be zero so
    // that each byte string has one text.
    const size_t got = n - 1;
    // "AQ" gives 0x010000, whose low 16 bits are zero, so it passes. "AR" gives 0x011000 and is
    // refused, although its first byte is the same.
    if (got < 3 && (v & ((1u << (8 * (3 - got))) - 1u)) != 0)
      return fail(error, "its last character cannot end a code (a typo, or cut short)");
    for (size_t k = 0; k < got; ++k) bytes.push_back(char((v >> (16 - 8 * k)) & 0xFFu));
  }
  return true;
}

bool encodeStageCode(const StageData& stage, std::string& code, std::string* error) {
  code.clear();
  StageData s;
  if (!canonical(stage, s, error)) return false;
  const Board& b = s.board;
  // The parser limits rows and columns but neither the level count nor the tray size, so both are
  // checked before they go into 4-bit fields.
  if (b.getLevels() > kMaxCodeLevels)
    return fail(error, "the board has " + std::to_string(b.getLevels()) + " levels; a code holds up to " +
                           std::to_string(kMaxCodeLevels));
  if (int(s.haveBlock.size()) > kMaxCodeTray)
    return fail(error, "the tray holds " + std::to_string(s.haveBlock.size()) + " blocks; a code holds up to " +
                           std::to_string(kMaxCodeTray));
  BitWriter w;
  w.put(uint32_t(b.getRows() - 1), 4);
  w.put(uint32_t(b.getCols() - 1), 4);
  w.put(uint32_t(b.getLevels() - 1), 4);
  for (int y = 0; y < b.getLevels(); ++y) {
    bool any = false;
    for (int x = 0; x < b.getRows() && !any; ++x)
      for (int z = 0; z < b.getCols() && !any; ++z) any = b.getId(x, y, z) != EMPTY;
    w.put(any ? 1 : 0, 1);
    if (!any) continue;
    for (int x = 0; x < b.getRows(); ++x)
      for (int z = 0; z < b.getCols(); ++z) {
        const int id = b.getId(x, y, z);
        // On the lowest level, a first row of five 2s costs 9 bits: a 0 bit and a nibble for the
        // first cell, then one bit for each of the other four.
        const bool asPredicted = id == predicted(b, x, y, z);
        w.put(asPredicted ? 1 : 0, 1);
        if (!asPredicted) w.putId(id);
      }
  }
  w.put(uint32_t(s.haveBlock.size()), 4);
  for (int id : s.haveBlock) w.putId(id);
  // The decoder derives the same widths from the extents it has read, so the widths themselves are
  // not stored.
  const int xb = bitsFor(b.getRows()), yb = bitsFor(b.getLevels()), zb = bitsFor(b.getCols());
  for (size_t i = 0; i < s.haveBlock.size(); ++i) {
    const HintEntry* h = nullptr;
    for (const auto& e : s.hints)
      if (e.trayIndex == int(i)) h = &e;
    w.put(h ? 1 : 0, 1);
    if (!h) continue;
    w.put(uint32_t(h->cell.x), xb);
    w.put(uint32_t(h->cell.y), yb);
    w.put(uint32_t(h->cell.z), zb);
  }
  // No count is written: the parser left exactly three limits, and the decoder reads three.
  for (int v : s.starRank) w.putLimit(v);
  std::string bytes(1, char(kStageCodeVersion));
  bytes += w.bytes();
  // Computed before the two checksum bytes are appended, and it covers the version byte as well.
  const uint16_t crc = crc16(bytes, bytes.size());
  bytes.push_back(char(crc >> 8));
  bytes.push_back(char(crc & 0xFF));
  code = toBase64Url(bytes);
  return true;
}

std::string encodeStageCode(const StageData& stage) {
  std::string code;
  // The reason is dropped; a refusal leaves code empty because the encoder clears it first.
  encodeStageCode(stage, code, nullptr);
  return code;
}

namespace {

// Appends to the lists in s, so s must be freshly made. On refusal it may be left half filled,
// which decodeStageCode hides from its caller.
bool decodeInto(const std::string& input, StageData& s, std::string* error, eCodeRefusal* kind) {
  auto refuse = [&](eCodeRefusal k, const std::string& why) {
    if (kind) *kind = k;
    return fail(error, why);
  };
  size_t begin = 0, end = input.size();
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (begin < end && space(input[begin])) ++begin;
  while (end > begin && space(input[end - 1])) --end;
  const std::string text = input.substr(begin, end - begin);
  if (text.empty()) return refuse(eCodeRefusal::EMPTY, "the code is empty");
  if (text.size() > kMaxStageCodeLength)
    return refuse(eCodeRefusal::NOT_A_CODE, std::string(kNotACode) + ": " + std::to_string(text.size()) + " characters, far longer than any stage");
  std::string bytes, why;
  if (!fromBase64Url(text, bytes, &why)) return refuse(eCodeRefusal::NOT_A_CODE, std::string(kNotACode) + ": " + why);
  if (bytes.empty()) return refuse(eCodeRefusal::NOT_A_CODE, std::string(kNotACode) + ": too short");
  // Tested before length and checksum, so a code from a newer version is reported as such whatever
  // the rest of it looks like.
  const int version = uint8_t(bytes[0]);
  if (version != kStageCodeVersion) {
    if (version > kStageCodeVersion)
      return refuse(eCodeRefusal::NEWER_VERSION, "the code was made by a newer version of the game (code version " + std::to_string(version) +
                             ", this game reads " + std::to_string(kStageCodeVersion) + ")");
    return refuse(eCodeRefusal::NOT_A_CODE, std::string(kNotACode) + ": unknown code version " + std::to_string(version));
  }
  // The version and the two checksum bytes are the minimum. With exactly three the bit stream is
  // empty, and the reader reports that as cut short.
  if (bytes.size() < 3) return refuse(eCodeRefusal::CUT_SHORT, "the code is cut short");
  const size_t body = bytes.size() - 2;
  const uint16_t want = uint16_t((uint8_t(bytes[body]) << 8) | uint8_t(bytes[body + 1]));
  if (crc16(bytes, body) != want) return refuse(eCodeRefusal::DAMAGED, "the code is damaged (its checksum does not match): check it was copied whole");

  // From here on the checksum held, so a problem is a code no game wrote.
  BitReader r(bytes, 1, body);
  bool canonicalForm = true;
  // The declarations are evaluated left to right, so the reads follow the stream order. Four bits
  // can say 16, hence the check against kMaxExtent that follows.
  const int rows = int(r.get(4)) + 1, cols = int(r.get(4)) + 1, levels = int(r.get(4)) + 1;
  if (rows > kMaxExtent || cols > kMaxExtent)
    return refuse(eCodeRefusal::BAD_STAGE, "the code's board is " + std::to_string(rows) + " x " + std::to_string(cols) + ", beyond " +
                           std::to_string(kMaxExtent) + " x " + std::to_string(kMaxExtent));
  Board b(levels, rows, cols);
  for (int y = 0; y < levels && !r.cutShort(); ++y) {
    if (!r.get(1)) continue;
    bool any = false;
    for (int x = 0; x < rows; ++x)
      for (int z = 0; z < cols; ++z) {
        int id = predicted(b, x, y, z);
        if (!r.get(1)) {
          const int literal = r.getId();
          // An id equal to the prediction should have been the single 1 bit. Such faults are only
          // noted here and refused after the whole stream is read.
          if (literal < 0 || literal == id) canonicalForm = false;
          id = literal;
        }
        // Six bits can exceed the block set. A -1 passes this test, but it has already cleared
        // canonicalForm, so the code is still refused.
        if (id > kMaxBlockId) return refuse(eCodeRefusal::BAD_STAGE, "the code's board holds " + std::to_string(id) + ", not a block id");
        // Must happen before the next cell is read, because predicted() looks back into this
        // board.
        b.setId(x, y, z, id);
        any = any || id != EMPTY;
      }
    if (!any) canonicalForm = false;
  }
  s.board = b;
  const int tray = int(r.get(4));
  for (int i = 0; i < tray; ++i) {
    const int id = r.getId();
    if (id < 0) canonicalForm = false;
    if (id > kMaxBlockId) return refuse(eCodeRefusal::BAD_STAGE, "the code's tray holds " + std::to_string(id) + ", not a block id");
    s.haveBlock.push_back(id);
  }
  const int xb = bitsFor(rows), yb = bitsFor(levels), zb = bitsFor(cols);
  for (int i = 0; i < tray; ++i) {
    if (!r.get(1)) continue;
    Cell c;
    c.x = int(r.get(xb));
    c.y = int(r.get(yb));
    c.z = int(r.get(zb));
    // Extents that are not powers of two leave spare values: with 9 rows, x has 4 bits and could
    // be 12. After a short read the coordinates mean nothing, so that case is left to the
    // cut-short refusal.
    if (!r.cutShort() && !b.contains(c.x, c.y, c.z))
      return refuse(eCodeRefusal::BAD_STAGE, "the hint of tray block " + std::to_string(i) + " is outside the board");
    s.hints.push_back({i, c});
  }
  for (int i = 0; i < 3; ++i) s.starRank.push_back(r.getLimit(canonicalForm));
  // Comes before the form check, because the zeros a short read returns can themselves clear
  // canonicalForm and would hide the real reason.
  if (r.cutShort()) return refuse(eCodeRefusal::CUT_SHORT, "the code is cut short");
  if (!r.onlyZeroFillLeft() || !canonicalForm)
    return refuse(eCodeRefusal::NOT_A_CODE, std::string(kNotACode) + ": it was not written by the game");

  // The same checks as a stage file, by the same reader.
  StageData read;
  // Catches what the bit fields allow but a stage does not, such as no start cell, air in the tray
  // or a limit of 1000.
  if (!parseStage(writeStage(s), read, &why)) return refuse(eCodeRefusal::BAD_STAGE, "the code's stage is refused: " + why);
  s = std::move(read);
  return true;
}

}  // namespace

bool decodeStageCode(const std::string& code, StageData& out, std::string* error, eCodeRefusal* kind) {
  // Decoding works on a local stage, so out never shows a partly read one.
  StageData s;
  if (kind) *kind = eCodeRefusal::NONE;
  if (!decodeInto(code, s, error, kind)) {
    out = StageData{};
    return false;
  }
  out = std::move(s);
  return true;
}

}  // namespace puzzle
