// The daily stage: one stage a day, the same for every player on that day
// (UTC), made on the spot by the generator from the date and a fixed seed.
//
// Everything it depends on is fixed: the day's number, a table of themes
// (mechanics, sizes, trays) the days go round, the 32-bit engine and the
// shuffle of puzzle/Shuffle.h, integer scores. No clock, no thread count, no
// container order and no floating-point sum takes part, so every machine and
// every build make the same stage. The work is capped by a count of
// generator attempts, not by time (time would make slow machines differ).
//
// A day's stage passes the set's quality filters: proven by the solver, a
// strategy rung of at least 1 (plugging holes in tray order does not clear
// it), every tray block with a role (no dummy arrows or pads), most of its
// gimmicks on the cat's way, and clears that earn different stars preferred.
#pragma once

#include <cstdint>
#include <string>

#include "puzzle/StageFile.h"

namespace puzzle {

// Bump when a change makes any date's stage different, so that a result kept
// for a day can tell which stage it was for.
inline constexpr int kDailyVersion = 1;

struct CivilDate {
  int year = 1970, month = 1, day = 1;
  bool operator==(const CivilDate&) const = default;
};

// Whether the date exists in the Gregorian calendar (years 1 to 9999).
bool isValidDate(int year, int month, int day);
// Days since 1970-01-01 (negative before it).
int64_t daysFromCivil(int year, int month, int day);
CivilDate civilFromDays(int64_t days);
// The UTC date of a time in seconds since 1970-01-01 00:00 UTC.
CivilDate utcDateOf(int64_t unixSeconds);
// "YYYY-MM-DD"; false for anything else or a date that does not exist.
bool parseDate(const std::string& text, CivilDate& out);
std::string formatDate(const CivilDate& date);

struct DailyStats {
  int theme = -1;          // index of the day's theme
  int candidates = 0;      // generator runs made
  int attempts = 0;        // generator attempts over all runs (the capped budget)
  int proven = 0;          // candidates the generator proved
  int passed = 0;          // of those, the ones every filter passed
  int rung = -1;           // the chosen stage's strategy rung
  bool fallback = false;   // the day's theme gave nothing; the plain theme did
};

// The stage of a day. Empty when the date does not exist or, against all
// expectation, no candidate passed (the caller then offers no daily stage).
// Its "daily" member records the date, theme and version.
StageData dailyStage(int year, int month, int day, DailyStats* stats = nullptr);
StageData dailyStage(const CivilDate& date, DailyStats* stats = nullptr);

}  // namespace puzzle
