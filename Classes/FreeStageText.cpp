/*
 * Builds the sentences that go with player-made, coded and daily stages. Each text function but
 * pageOf() folds the language number into one of three languages through of() and picks its
 * wording there; sentences with values in them mostly go through format(), which sizes its result
 * to fit. Nothing is kept between calls, so the functions can be called in any order. Plurals are
 * chosen here, next to the sentence they belong to.
 */
#include "FreeStageText.h"

#include <cstdio>

#include "neko_deployment.h"

namespace free_text {
namespace {

enum Lang { JA, ES, EN };

// 9 gives JA and 5 gives ES; a number without wording of its own, such as 0 or 7, falls through to
// EN, so callers need not check the language first.
Lang of(int language) { return language == 9 ? JA : language == 5 ? ES : EN; }

// printf-style formatting into a std::string without a length limit. The arguments go straight to
// snprintf, so strings must be passed as c_str() and numbers must match their conversion.
std::string format(const char* f, auto... args) {
  char buf[512];
  // n is the full length in bytes without the terminator, even when the text was cut. Bytes are
  // not characters here: a kana takes three in UTF-8, so Japanese text fills the buffer soonest.
  const int n = std::snprintf(buf, sizeof buf, f, args...);
  // A negative count means the formatting itself failed; the caller gets an empty string.
  if (n < 0) return {};
  // Strictly less, because the terminator needs a byte too: 511 bytes fit the buffer, 512 do not.
  if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
  // The long case formats again into a string of the exact size. For n = 600 it holds 601 bytes,
  // snprintf writes its terminator into the last one, and the resize drops that byte.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), f, args...);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string stars(int n) {
  std::string s;
  // Three marks come out whatever n is: 2 gives ★★☆, a negative n gives three empty stars and 5
  // gives three full ones.
  for (int i = 0; i < 3; ++i) s += i < n ? "★" : "☆";
  return s;
}

}  // namespace

std::string stageSummary(int language, const puzzle::StageData& stage) {
  const int rows = stage.board.getRows(), cols = stage.board.getCols();
  // The cast matters beyond tidiness: %d reads an int, while size() returns a wider unsigned type.
  const int blocks = static_cast<int>(stage.haveBlock.size());
  // The first entry is the step limit for three stars. A stage without ranks shows 0 steps instead
  // of reading past an empty list.
  const int steps = stage.starRank.empty() ? 0 : stage.starRank[0];
  switch (of(language)) {
    case JA: return format("%d×%d　ブロック %d　%d ほ", rows, cols, blocks, steps);
    // One block gives "1 bloque", while 0 or 4 give "bloques". The Japanese line above needs no
    // such choice.
    case ES: return format("%d×%d · %d %s · %d pasos", rows, cols, blocks, blocks == 1 ? "bloque" : "bloques", steps);
    default: return format("%d×%d · %d %s · %d steps", rows, cols, blocks, blocks == 1 ? "block" : "blocks", steps);
  }
}

std::string unnamed(int language) {
  switch (of(language)) {
    case JA: return "なまえのないステージ";
    case ES: return "Fase sin nombre";
    default: return "Untitled stage";
  }
}

std::string codeRefusal(int language, puzzle::eCodeRefusal why) {
  using R = puzzle::eCodeRefusal;
  const Lang l = of(language);
  switch (why) {
    // No refusal means no sentence, so an empty result can be read as nothing to report.
    case R::NONE: return {};
    case R::EMPTY:
      return l == JA ? "コードを いれてね。" : l == ES ? "Escribe o pega un código." : "Type or paste a code first.";
    case R::NOT_A_CODE:
      return l == JA   ? "これは ステージの コードでは ないみたい。"
             : l == ES ? "Esto no parece un código de fase."
                       : "That does not look like a stage code.";
    case R::NEWER_VERSION:
      return l == JA   ? "あたらしい バージョンの コードです。ゲームを こうしんしてね。"
             : l == ES ? "Este código es de una versión más nueva. Actualiza el juego."
                       : "This code is from a newer version. Update the game to play it.";
    case R::DAMAGED:
      return l == JA   ? "コードが まちがっているか、とちゅうまでしか ありません。"
             : l == ES ? "El código tiene un error o está incompleto."
                       : "The code has a typo or was copied only in part.";
    case R::CUT_SHORT:
      return l == JA   ? "コードが とちゅうで きれています。"
             : l == ES ? "El código está cortado."
                       : "The code is cut short.";
    case R::BAD_STAGE:
      return l == JA   ? "このコードの ステージは あそべません。"
             : l == ES ? "La fase de este código no se puede jugar."
                       : "The stage in this code cannot be played.";
  }
  // Reached by a value that has no case above. The switch has no default, which lets a compiler
  // warn when a new refusal is added without its sentence.
  return {};
}

std::string codePlaceholder(int language) {
  switch (of(language)) {
    case JA: return "ここに コードを はりつけ";
    case ES: return "Pega aquí el código";
    default: return "Paste a code here";
  }
}

std::string codeTitle(int language) {
  switch (of(language)) {
    case JA: return "コードの ステージ";
    case ES: return "Fase de un código";
    default: return "Stage from a code";
  }
}

std::string codeShareText(int language, const std::string& name, const std::string& code) {
  // A nameless stage gets sentences of its own, which avoids a post with empty quotation marks. In
  // both sets the code stands on a line by itself.
  if (name.empty()) {
    switch (of(language)) {
      case JA:
        return format("このステージ、クリアできるかな？ コードで あそんでね：\n%s\n#ネコミチ\nAndroid：%s", code.c_str(),
                      neko::deployment::kSTORE_URL_ANDROID);
      case ES:
        return format("¿Puedes superar esta fase? Juégala con este código:\n%s\n#nekomichi\nAndroid: %s", code.c_str(),
                      neko::deployment::kSTORE_URL_ANDROID);
      default:
        return format("Can you clear this stage? Play it with this code:\n%s\n#nekomichi\nAndroid: %s", code.c_str(),
                      neko::deployment::kSTORE_URL_ANDROID);
    }
  }
  switch (of(language)) {
    case JA:
      return format("ステージ「%s」をつくったよ！ コードで あそんでね：\n%s\n#ネコミチ\nAndroid：%s", name.c_str(),
                    code.c_str(), neko::deployment::kSTORE_URL_ANDROID);
    case ES:
      return format("He creado la fase «%s». Juégala con este código:\n%s\n#nekomichi\nAndroid: %s", name.c_str(),
                    code.c_str(), neko::deployment::kSTORE_URL_ANDROID);
    default:
      // The arguments follow the order of the %s marks: name, code, store address. A translation
      // that moves them must move the arguments as well.
      return format("I made the stage \"%s\". Play it with this code:\n%s\n#nekomichi\nAndroid: %s", name.c_str(),
                    code.c_str(), neko::deployment::kSTORE_URL_ANDROID);
  }
}

std::string codeCopied(int language) {
  switch (of(language)) {
    case JA: return "コードを コピーしました";
    case ES: return "Código copiado";
    default: return "Code copied";
  }
}

std::string emptyList(int language) {
  switch (of(language)) {
    case JA: return "まだ ステージが ありません。\nつくるか、もらった コードを いれてね。";
    case ES: return "Aún no hay fases.\nCrea una o escribe un código que te hayan enviado.";
    default: return "No stages yet.\nMake one, or enter a code a friend sent you.";
  }
}

std::string pageOf(int language, int page, int pages) {
  (void)language;
  // Both numbers are printed as given, so a caller that counts pages from 0 has to add the 1
  // itself.
  return format("%d / %d", page, pages);
}

std::string deleteQuestion(int language, const std::string& name) {
  switch (of(language)) {
    case JA: return format("「%s」を けしますか？", name.c_str());
    case ES: return format("¿Borrar «%s»?", name.c_str());
    default: return format("Delete \"%s\"?", name.c_str());
  }
}

std::string dailyTitle(int language, const puzzle::CivilDate& date) {
  // The date is formatted once, the same way for the three languages; the wording around it is
  // what differs.
  const std::string day = puzzle::formatDate(date);
  switch (of(language)) {
    case JA: return "きょうの ステージ " + day;
    case ES: return "Fase del día " + day;
    default: return "Daily stage " + day;
  }
}

std::string dailyMaking(int language) {
  switch (of(language)) {
    case JA: return "きょうの ステージを つくっています…";
    case ES: return "Preparando la fase del día…";
    default: return "Making today's stage…";
  }
}

std::string dailyUnavailable(int language) {
  switch (of(language)) {
    case JA: return "きょうの ステージは つくれませんでした。";
    case ES: return "Hoy no se pudo preparar la fase del día.";
    default: return "Today's stage could not be made.";
  }
}

std::string streak(int language, int days) {
  // Covers negative counts as well as 0, so no line claims a streak that does not exist.
  if (days <= 0) return {};
  switch (of(language)) {
    case JA: return format("%d にち れんぞく", days);
    // Spanish changes the noun: 1 gives "racha de 1 día", 3 gives "racha de 3 días". English keeps
    // "day" in both, as in "1-day streak".
    case ES: return days == 1 ? std::string("racha de 1 día") : format("racha de %d días", days);
    default: return format("%d-day streak", days);
  }
}

// The screen's font has no star glyphs: the count is said in words there.
std::string dailyBest(int language, int starCount, int steps, int streakDays) {
  switch (of(language)) {
    case JA: return format("きょうの ベスト：ほし %d つ・%d ほ\n%d にち れんぞく", starCount, steps, streakDays);
    case ES:
      // Stars and days choose their plurals separately: 1 star with a streak of 3 gives "1
      // estrella" and "3 días". Unlike streak(), this prints the streak line for 0 too.
      return format("Mejor de hoy: %d %s en %d pasos\nracha de %d %s", starCount, starCount == 1 ? "estrella" : "estrellas",
                    steps, streakDays, streakDays == 1 ? "día" : "días");
    default:
      return format("Today's best: %d %s in %d steps\n%d-day streak", starCount, starCount == 1 ? "star" : "stars", steps,
                    streakDays);
  }
}

std::string dailyShareText(int language, const puzzle::CivilDate& date, int starCount, const std::string& code) {
  // Kept in locals because format() receives bare pointers into these strings, which must stay
  // alive until it returns.
  const std::string day = puzzle::formatDate(date);
  const std::string s = stars(starCount);
  switch (of(language)) {
    case JA:
      return format("きょうの ステージ %s を %s でクリア！\n%s\n#ネコミチ\nAndroid：%s", day.c_str(), s.c_str(),
                    code.c_str(), neko::deployment::kSTORE_URL_ANDROID);
    case ES:
      return format("¡Fase del día %s superada con %s!\n%s\n#nekomichi\nAndroid: %s", day.c_str(), s.c_str(),
                    code.c_str(), neko::deployment::kSTORE_URL_ANDROID);
    default:
      return format("Daily stage %s cleared with %s!\n%s\n#nekomichi\nAndroid: %s", day.c_str(), s.c_str(),
                    code.c_str(), neko::deployment::kSTORE_URL_ANDROID);
  }
}

}  // namespace free_text
