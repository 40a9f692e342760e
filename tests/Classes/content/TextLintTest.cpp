// A lint over every text the player reads: the words drawn into the UI art
// (content/ui/texts.txt), the catalogue's cat and theme names, the level
// names and the privacy pages. Rules, by language:
// - every text exists in Japanese, English and Spanish;
// - English and Spanish: no space before "!" or "?";
// - Spanish: a sentence that ends in "!" or "?" opens with "¡" or "¿", and
//   every "¡" / "¿" is closed in its sentence (texts drawn side by side are
//   read together, as the player sees them); quotes are «angled»;
// - Japanese: full-width punctuation only (no ASCII ! ? ( ) , . : ; " ',
//   no half-width katakana);
// - one term per thing (content/glossary.txt): each term in use, no variant;
// - the privacy pages as the text view lays them out: no line starts with a
//   closing mark (、。」 …) or ends with an opening one, and every line fits.
#include <gtest/gtest.h>
#include <picojson.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchFiles.h"
#include "ToolkitFixture.h"
#include "engine/scene/Label.h"
#include "platform/TextWebView.h"

namespace {

namespace fs = std::filesystem;
using platform::TextWebView;

const char* const kLangs[] = {"ja", "en", "es"};

std::string sourceDir() {
  const char* s = std::getenv("NEKO_SOURCE_DIR");
  return s ? s : ".";
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::u32string decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 1;
    char32_t v = len == 1 ? c : c & (0x7f >> len);
    for (size_t k = 1; k < len && i + k < s.size(); ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    out.push_back(v);
    i += len;
  }
  return out;
}

bool isLatinLetter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

char32_t fold(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;  // Á É Í Ñ Ó Ú Ü ...
  return c;
}

std::u32string folded(const std::string& s) {
  std::u32string u = decode(s);
  for (char32_t& c : u) c = fold(c);
  return u;
}

// Whether `term` occurs in `text`: anywhere in Japanese, at the start of a
// word (case folded) in English and Spanish.
bool isKatakana(char32_t c) { return c >= 0x30A1 && c <= 0x30FC; }

bool mentions(const std::string& lang, const std::string& text, const std::string& term) {
  if (lang == "ja") {
    // A katakana word is whole where its neighbours are not katakana
    // (スター is not found in スタート).
    const std::u32string t = decode(text), w = decode(term);
    if (w.empty()) return false;
    for (size_t at = t.find(w); at != std::u32string::npos; at = t.find(w, at + 1)) {
      const bool cutBefore = isKatakana(w.front()) && at > 0 && isKatakana(t[at - 1]);
      const bool cutAfter = isKatakana(w.back()) && at + w.size() < t.size() && isKatakana(t[at + w.size()]);
      if (!cutBefore && !cutAfter) return true;
    }
    return false;
  }
  const std::u32string t = folded(text), w = folded(term);
  for (size_t at = t.find(w); at != std::u32string::npos; at = t.find(w, at + 1))
    if (at == 0 || !isLatinLetter(t[at - 1])) return true;
  return false;
}

// One text the player reads, with where it comes from.
struct Text {
  std::string lang, text, where;
};

// content/ui/texts.txt: [key] then "ja = ...", "en = ...", "es = ...".
struct UiTexts {
  std::map<std::string, std::map<std::string, std::string>> byKey;
  std::vector<std::string> order;
  std::vector<std::string> problems;
};

UiTexts readUiTexts(const fs::path& p) {
  UiTexts t;
  std::istringstream in(readFile(p));
  std::string line, key;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      key = line.substr(1, line.size() - 2);
      t.order.push_back(key);
      t.byKey[key];
      continue;
    }
    const size_t eq = line.find('=');
    if (key.empty() || eq == std::string::npos) {
      t.problems.push_back("texts.txt:" + std::to_string(n) + ": not a text line");
      continue;
    }
    std::string value = trim(line.substr(eq + 1));
    for (size_t at = value.find("\\n"); at != std::string::npos; at = value.find("\\n", at)) value.replace(at, 2, "\n");
    t.byKey[key][trim(line.substr(0, eq))] = value;
  }
  return t;
}

// "~" draws nothing.
std::string shown(const std::string& s) { return s == "~" ? "" : s; }

// Texts drawn side by side that the player reads as one sentence, with the
// number the screen shows between them (same order in every language).
const std::vector<std::vector<std::string>> kPhrases = {
    {"alert_level", " 03 ", "alert_after"},              // the new-level alert
    {"lock_top", " 10 ", "lock_after", " ", "lock_bottom"},  // a locked level's panel
};

// Keys that are not sentences: the clear and failure lettering is a table of
// single letters, one per frame, placed by the play screen.
bool isLetterTable(const std::string& key) { return key.size() > 8 && key.ends_with("_letters"); }

struct Content {
  UiTexts ui;
  std::vector<Text> all;       // every text, one entry each
  std::vector<Text> readings;  // sentences as read: phrases joined, fragments left out
  std::vector<std::string> missing;
};

Content loadContent(const fs::path& root) {
  Content c;
  c.ui = readUiTexts(root / "content/ui/texts.txt");
  c.missing = c.ui.problems;
  std::set<std::string> fragments;
  for (const auto& phrase : kPhrases)
    for (const std::string& part : phrase)
      if (c.ui.byKey.count(part)) fragments.insert(part);
  for (const std::string& key : c.ui.order) {
    if (isLetterTable(key)) continue;
    for (const char* lang : kLangs) {
      auto it = c.ui.byKey[key].find(lang);
      if (it == c.ui.byKey[key].end() || it->second.empty()) {
        c.missing.push_back("texts.txt [" + key + "] has no '" + lang + "' text");
        continue;
      }
      const Text t{lang, shown(it->second), "texts.txt [" + key + "]"};
      c.all.push_back(t);
      if (!fragments.count(key)) c.readings.push_back(t);
    }
  }
  for (const auto& phrase : kPhrases)
    for (const char* lang : kLangs) {
      std::string joined, where;
      for (const std::string& part : phrase) {
        if (c.ui.byKey.count(part)) {
          joined += shown(c.ui.byKey[part][lang]);
          where += "[" + part + "]";
        } else {
          joined += part;
        }
      }
      c.readings.push_back({lang, joined, "texts.txt " + where});
    }

  auto names = [&](const fs::path& file, const char* listKey, const char* ja, const char* en, const char* es) {
    picojson::value v;
    const std::string err = picojson::parse(v, readFile(file));
    if (!err.empty() || !v.is<picojson::object>() || !v.get(listKey).is<picojson::array>()) {
      c.missing.push_back(file.filename().string() + ": no list '" + listKey + "' (" + err + ")");
      return;
    }
    int i = 0;
    for (const picojson::value& item : v.get(listKey).get<picojson::array>()) {
      const std::string where = file.filename().string() + " " + listKey + "[" + std::to_string(i++) + "]";
      const std::pair<const char*, const char*> fields[] = {{"ja", ja}, {"en", en}, {"es", es}};
      for (const auto& [lang, field] : fields) {
        const picojson::value& name = item.get(field);
        if (!name.is<std::string>() || name.get<std::string>().empty()) {
          c.missing.push_back(where + " has no '" + field + "'");
          continue;
        }
        const Text t{lang, name.get<std::string>(), where + "." + field};
        c.all.push_back(t);
        c.readings.push_back(t);
      }
    }
  };
  names(root / "content/catalog.json", "texture", "name", "nameEn", "nameSp");
  names(root / "content/catalog.json", "character", "name", "nameEn", "nameSp");
  names(root / "content/lists/levels.json", "levels", "nameJa", "name", "nameSp");

  for (const char* lang : kLangs) {
    const fs::path p = root / "content/privacy" / ("privacy_" + std::string(lang) + ".txt");
    const auto blocks = TextWebView::parseMarkup(readFile(p));
    if (blocks.empty()) c.missing.push_back(p.filename().string() + " is missing or empty");
    int i = 0;
    for (const auto& b : blocks) {
      ++i;
      if (b.text.empty()) continue;
      const Text t{lang, b.text, p.filename().string() + " block " + std::to_string(i)};
      c.all.push_back(t);
      c.readings.push_back(t);
    }
  }
  return c;
}

// The rules on one language's punctuation; an empty result means none broken.
std::vector<std::string> punctuationProblems(const std::vector<Text>& readings) {
  std::vector<std::string> out;
  for (const Text& t : readings) {
    const std::u32string u = decode(t.text);
    if (t.lang == "en" || t.lang == "es") {
      for (size_t i = 1; i < u.size(); ++i)
        if ((u[i] == U'!' || u[i] == U'?') && (u[i - 1] == U' ' || u[i - 1] == U'\n' || u[i - 1] == 0xA0))
          out.push_back(t.where + " (" + t.lang + "): space before '" + (u[i] == U'!' ? "!" : "?") + "': " + t.text);
    }
    if (t.lang == "es" && t.text.find('"') != std::string::npos)
      out.push_back(t.where + " (es): straight quotes where Spanish quotes «like this»: " + t.text);
    if (t.lang == "es") {
      // Sentences end at . ! ? : and at the end of the text.
      size_t start = 0;
      for (size_t i = 0; i <= u.size(); ++i) {
        const bool end = i == u.size() || u[i] == U'.' || u[i] == U'!' || u[i] == U'?' || u[i] == U':';
        if (!end) continue;
        size_t first = start;
        while (first < i && (u[first] == U' ' || u[first] == U'\n')) ++first;
        for (size_t k = first; k < i; ++k)
          if (u[k] == 0xA1 || u[k] == 0xBF) {
            const char32_t closer = u[k] == 0xA1 ? U'!' : U'?';
            if (i == u.size() || u[i] != closer || k != first)
              out.push_back(t.where + " (es): '" + (u[k] == 0xA1 ? "¡" : "¿") + "' not opening a sentence it closes: " +
                            t.text);
          }
        if (i < u.size() && (u[i] == U'!' || u[i] == U'?')) {
          const char32_t opener = u[i] == U'!' ? 0xA1 : 0xBF;
          // "¡¿...?!" and "!!" count as one close.
          const bool repeat = i > start && (u[i - 1] == U'!' || u[i - 1] == U'?');
          if (!repeat && (first >= i || u[first] != opener))
            out.push_back(t.where + " (es): sentence ending in '" + (u[i] == U'!' ? "!" : "?") + "' does not open with '" +
                          (opener == 0xA1 ? "¡" : "¿") + "': " + t.text);
        }
        start = i + 1;
      }
    }
    if (t.lang == "ja") {
      for (char32_t ch : u) {
        const bool ascii = ch == U'!' || ch == U'?' || ch == U'(' || ch == U')' || ch == U',' || ch == U'.' ||
                           ch == U':' || ch == U';' || ch == U'"' || ch == U'\'';
        const bool halfKana = ch >= 0xFF61 && ch <= 0xFF9F;
        if (ascii || halfKana) {
          out.push_back(t.where + " (ja): half-width mark in: " + t.text);
          break;
        }
      }
    }
  }
  return out;
}

struct GlossaryEntry {
  std::string name;
  std::map<std::string, std::string> term;
  std::map<std::string, std::vector<std::string>> avoid;
};

std::vector<GlossaryEntry> readGlossary(const fs::path& p) {
  std::vector<GlossaryEntry> out;
  std::istringstream in(readFile(p));
  std::string line;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      out.push_back({line.substr(1, line.size() - 2), {}, {}});
      continue;
    }
    const size_t eq = line.find('=');
    if (out.empty() || eq == std::string::npos) continue;
    const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
    if (key.ends_with(".not")) {
      std::istringstream vs(value);
      std::string v;
      while (std::getline(vs, v, ',')) out.back().avoid[key.substr(0, key.size() - 4)].push_back(trim(v));
    } else {
      out.back().term[key] = value;
    }
  }
  return out;
}

std::vector<std::string> glossaryProblems(const std::vector<GlossaryEntry>& glossary, const std::vector<Text>& texts) {
  std::vector<std::string> out;
  for (const GlossaryEntry& e : glossary) {
    for (const char* lang : kLangs) {
      auto term = e.term.find(lang);
      if (term == e.term.end()) {
        out.push_back("glossary [" + e.name + "] has no '" + lang + "' term");
        continue;
      }
      bool used = false;
      for (const Text& t : texts) used = used || (t.lang == lang && mentions(lang, t.text, term->second));
      if (!used) out.push_back("glossary [" + e.name + "]: '" + term->second + "' (" + lang + ") is in no text");
      auto avoid = e.avoid.find(lang);
      if (avoid == e.avoid.end()) continue;
      for (const std::string& variant : avoid->second)
        for (const Text& t : texts)
          if (t.lang == lang && mentions(lang, t.text, variant))
            out.push_back(t.where + " (" + lang + "): '" + variant + "' where the glossary says '" + term->second +
                          "' (" + e.name + "): " + t.text);
    }
  }
  return out;
}

std::string joinLines(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& l : v) s += "\n  " + l;
  return s;
}

// ---------------------------------------------------------------- the rules on small fixtures

TEST(TextLintRules, CatchEachKindOfSlip) {
  struct Case {
    Text text;
    bool slip;
  };
  const Case cases[] = {
      {{"en", "Need a hint?", "ok"}, false},
      {{"en", "Completed Stage 3 !", "space before !"}, true},
      {{"es", "¡NIVEL 03 desbloqueado!", "ok"}, false},
      {{"es", "NIVEL 03 ¡desbloqueado!", "¡ mid-sentence"}, true},
      {{"es", "¿Qué saldrá?", "ok"}, false},
      {{"es", "Qué saldrá?", "no ¿"}, true},
      {{"es", "¡NIVEL", "¡ never closed"}, true},
      {{"es", "Mira un video:\n+300 pt", "ok, no sentence mark"}, false},
      {{"es", "¡Una reseña haría\nmuy felices a los gatos!", "ok across a line break"}, false},
      {{"es", "Elige una fase. ¡Diviértete!", "ok, second sentence"}, false},
      {{"es", "Reúne 10 estrellas ?", "space before ?"}, true},
      {{"es", "el juego (la \"aplicación\")", "straight quotes"}, true},
      {{"ja", "ヒントをみる？", "ok"}, false},
      {{"ja", "ヒントをみる?", "half-width ?"}, true},
      {{"ja", "「ネコミチ」(以下「本アプリ」)", "half-width parentheses"}, true},
      {{"ja", "ｹﾞｰﾑ", "half-width kana"}, true},
      {{"ja", "どうがをみて\n+300pt", "ok"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(!punctuationProblems({c.text}).empty(), c.slip) << c.text.where << ": " << c.text.text;
}

TEST(TextLintRules, GlossaryFindsVariantsAtWordStartsAndUnusedTerms) {
  const std::vector<GlossaryEntry> glossary = {
      {"theme", {{"ja", "はいけい"}, {"en", "theme"}, {"es", "fondo"}}, {{"es", {"tema"}}, {"ja", {"テーマ"}}}},
  };
  const std::vector<Text> clean = {
      {"ja", "はいけい", "a"}, {"en", "THEMES", "b"}, {"es", "FONDOS", "c"}, {"es", "un sistema", "d"}};
  EXPECT_TRUE(glossaryProblems(glossary, clean).empty()) << joinLines(glossaryProblems(glossary, clean));
  std::vector<Text> variant = clean;
  variant.push_back({"es", "Temas que tienes", "e"});
  EXPECT_EQ(glossaryProblems(glossary, variant).size(), 1u);
  std::vector<Text> unused = {{"ja", "テーマ", "a"}, {"en", "THEMES", "b"}, {"es", "FONDOS", "c"}};
  EXPECT_EQ(glossaryProblems(glossary, unused).size(), 2u);  // はいけい unused, テーマ used
  EXPECT_TRUE(mentions("es", "CÁPSULA SORPRESA", "cápsula sorpresa"));
  EXPECT_FALSE(mentions("ja", "スタート", "スター"));
  EXPECT_TRUE(mentions("ja", "スター、ポイント", "スター"));
}

// ---------------------------------------------------------------- the shipped texts

TEST(TextLint, EveryTextHasAllThreeLanguages) {
  const Content c = loadContent(sourceDir());
  EXPECT_TRUE(c.missing.empty()) << joinLines(c.missing);
  EXPECT_GT(c.all.size(), 300u);  // the files were found and read
}

TEST(TextLint, PunctuationFollowsEachLanguage) {
  const Content c = loadContent(sourceDir());
  const auto problems = punctuationProblems(c.readings);
  EXPECT_TRUE(problems.empty()) << joinLines(problems);
}

TEST(TextLint, OneTermPerGlossaryEntry) {
  const Content c = loadContent(sourceDir());
  const auto glossary = readGlossary(fs::path(sourceDir()) / "content/glossary.txt");
  ASSERT_GE(glossary.size(), 9u);
  const auto problems = glossaryProblems(glossary, c.all);
  EXPECT_TRUE(problems.empty()) << joinLines(problems);
}

TEST(TextLint, PrivacyPagesHaveTheSameShapeInEveryLanguage) {
  std::vector<std::vector<std::pair<TextWebView::Block::Kind, std::string>>> shapes;
  for (const char* lang : kLangs) {
    shapes.emplace_back();
    for (const auto& b : TextWebView::parseMarkup(
             readFile(fs::path(sourceDir()) / "content/privacy" / ("privacy_" + std::string(lang) + ".txt"))))
      shapes.back().push_back({b.kind, b.url});
  }
  EXPECT_EQ(shapes[0], shapes[1]) << "ja and en privacy pages differ in their headings, paragraphs or links";
  EXPECT_EQ(shapes[0], shapes[2]) << "ja and es privacy pages differ in their headings, paragraphs or links";
}

// Texts set in the packaged font: the privacy pages through the text view.
class Typesetting : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    dir = testfiles::freshDir("textlint");
    testfiles::useFiles(dir, "Zq8Lm3Xv0Rt6Yb1Nc4Hs7Jd2Kf5Wg9Pa", true);
  }
  void TearDown() override {
    ToolkitFixture::TearDown();
    engine::FileUtils::destroyInstance();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

// Marks that may not start a line (closing brackets, punctuation, small
// kana, the long-vowel mark) and that may not end one (opening brackets).
bool closesOrTrails(char32_t c) {
  static const std::u32string marks = U"、。，．・：；？！）」』】〕〉》］｝〟’”…‥ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ,.:;!?)]}";
  return marks.find(c) != std::u32string::npos;
}
bool opens(char32_t c) {
  static const std::u32string marks = U"（「『【〔〈《［｛〝‘“([{";
  return marks.find(c) != std::u32string::npos;
}

TEST_F(Typesetting, NoLineStartsWithAClosingMarkAndEveryLineFits) {
  ASSERT_TRUE(engine::FileUtils::getInstance()->isFileExist("fonts/rounded-mplus-2p-bold.ttf"))
      << "packaged font missing: build the resources target";
  // The desktop page is 140 narrower than the visible width; phones and
  // windows differ, so a few widths.
  for (const float width : {940.0f, 760.0f, 620.0f, 480.0f}) {
    for (const char* lang : kLangs) {
      const std::string markup =
          readFile(fs::path(sourceDir()) / "content/privacy" / ("privacy_" + std::string(lang) + ".txt"));
      TextWebView* view = TextWebView::create(engine::Size(width, 800), markup, nullptr);
      ASSERT_NE(view, nullptr);
      scene->addChild(view);
      const auto& lines = view->getLines();
      ASSERT_GT(lines.size(), 10u) << lang;
      // Paragraph type (headings are larger and fewer; a line the view broke
      // too long shows at any size).
      auto* meter = engine::Label::createWithTTF("", "fonts/rounded-mplus-2p-bold.ttf", 34);
      for (size_t i = 0; i < lines.size(); ++i) {
        const std::u32string u = decode(lines[i]);
        ASSERT_FALSE(u.empty()) << lang << " width " << width << " line " << i;
        if (i > 0 && lang == std::string("ja")) {
          EXPECT_FALSE(closesOrTrails(u.front())) << lang << " width " << width << " line starts with a closing mark: "
                                                  << lines[i - 1] << " / " << lines[i];
        }
        if (i + 1 < lines.size() && lang == std::string("ja")) {
          EXPECT_FALSE(opens(u.back())) << lang << " width " << width << " line ends with an opening mark: " << lines[i];
        }
        meter->setString(lines[i]);
        EXPECT_LE(meter->getContentSize().width, width) << lang << " width " << width << ": " << lines[i];
      }
      view->removeFromParent();
    }
  }
}

}  // namespace
