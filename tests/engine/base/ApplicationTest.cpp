/*
 * Checks how a language code string becomes the engine's language number, and that an override set
 * on the application decides the current language it reports.
 */
#include "engine/base/Application.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class NullApp : public Application {
 public:
  bool applicationDidFinishLaunching() override { return true; }
};

TEST(ApplicationTest, LanguageCodesMapToTheEngineNumbers) {
  struct Case {
    const char* code;
    int expected;
  };
  // Whatever follows _ or - is ignored, and so is case: "EN" gives 0. Unknown and empty codes fall
  // back to that same 0.
  const Case cases[] = {{"ja", 9}, {"ja_JP.UTF-8", 9}, {"es", 5}, {"es-MX", 5}, {"EN", 0},
                        {"fr", 2}, {"pt_BR", 11},      {"xx", 0}, {"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(static_cast<int>(Application::languageFromCode(c.code)), c.expected);
  }
}

TEST(ApplicationTest, LanguageOverrideWinsOverTheSystem) {
  NullApp app;
  EXPECT_EQ(Application::getInstance(), &app);
  app.setLanguageOverride("es");
  EXPECT_EQ(app.getCurrentLanguage(), LanguageType::SPANISH);
  EXPECT_EQ(app.getCurrentLanguageCode(), "es");
  app.setLanguageOverride("ja");
  EXPECT_EQ(app.getCurrentLanguage(), LanguageType::JAPANESE);
}

}  // namespace
}  // namespace engine
