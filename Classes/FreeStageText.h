// The words of the screens around stages from outside the stage list (the
// player's own, codes, the daily stage) that carry a name, a number or a
// code and so cannot be drawn into the atlas: one function each, in the
// game's three languages (Helper::getCurrentLanguage(): 9 Japanese,
// 5 Spanish, anything else English).
#pragma once

#include <string>

#include "puzzle/Daily.h"
#include "puzzle/StageCode.h"
#include "puzzle/StageFile.h"

namespace free_text {

// "5×5 · 4 blocks · 12 steps": the board, the tray and the three-star limit.
std::string stageSummary(int language, const puzzle::StageData& stage);
// A stage saved without a name.
std::string unnamed(int language);
// What is wrong with a code, in a sentence the player can act on.
std::string codeRefusal(int language, puzzle::eCodeRefusal why);
// What the code field shows while empty.
std::string codePlaceholder(int language);
// The play screen's header for a stage from a code.
std::string codeTitle(int language);
// The post of a shared stage: its name, the code and how to play it.
std::string codeShareText(int language, const std::string& name, const std::string& code);
// The note after a share: the code is on the clipboard.
std::string codeCopied(int language);
// The list with nothing in it yet.
std::string emptyList(int language);
// "page 2 / 3".
std::string pageOf(int language, int page, int pages);
// Asked before a stage is deleted.
std::string deleteQuestion(int language, const std::string& name);
// The daily stage's header ("Daily stage 2026-12-26").
std::string dailyTitle(int language, const puzzle::CivilDate& date);
// Shown while the day's stage is being made.
std::string dailyMaking(int language);
// Shown when no stage could be made for the day.
std::string dailyUnavailable(int language);
// "3-day streak"; empty for 0.
std::string streak(int language, int days);
// The result's line for the day: its best clear and the streak.
std::string dailyBest(int language, int stars, int steps, int streakDays);
// The post of a daily clear, with the day, the stars and the stage's code.
std::string dailyShareText(int language, const puzzle::CivilDate& date, int stars, const std::string& code);

}  // namespace free_text
