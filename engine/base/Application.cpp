/*
 * Holds the pointer to the current application object, works out the language and opens addresses
 * through SDL. The override, or else the system's first preferred locale, is cut to a bare code
 * and looked up in a table; whatever doesn't match becomes English.
 */
#include "engine/base/Application.h"

#include <SDL.h>

#include <cctype>

#include "engine/base/Log.h"

namespace engine {

namespace {
Application* g_app = nullptr;
// Must stay in LanguageType order, since the index is cast to the enum and back: "ja" sits at 9,
// JAPANESE.
const char* const kCodes[] = {"en", "zh", "fr", "it", "de", "es", "nl", "ru", "ko", "ja",
                              "hu", "pt", "ar", "nb", "pl", "tr", "uk", "ro", "bg", "be"};
}  // namespace

Application::Application() { g_app = this; }
Application::~Application() {
  // A later instance may have taken over the pointer, and it must keep it.
  if (g_app == this) g_app = nullptr;
}
Application* Application::getInstance() { return g_app; }

LanguageType Application::languageFromCode(const std::string& iso) {
  std::string c;
  for (char ch : iso) {
    // Drops the region, so "pt_BR" is looked up as "pt".
    if (ch == '_' || ch == '-' || ch == '.') break;
    c.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
  }
  if (c == "no" || c == "nn") c = "nb";
  for (size_t i = 0; i < sizeof kCodes / sizeof kCodes[0]; ++i)
    if (c == kCodes[i]) return static_cast<LanguageType>(i);
  return LanguageType::ENGLISH;
}

LanguageType Application::getCurrentLanguage() const {
  if (!languageOverride_.empty()) return languageFromCode(languageOverride_);
  LanguageType result = LanguageType::ENGLISH;
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    if (locales[0].language) result = languageFromCode(locales[0].language);
    SDL_free(locales);
  }
  return result;
}

std::string Application::getCurrentLanguageCode() const {
  return kCodes[static_cast<int>(getCurrentLanguage())];
}

bool Application::openURL(const std::string& url) const {
  if (SDL_OpenURL(url.c_str()) != 0) {
    NEKO_LOGW("cannot open '%s': %s", url.c_str(), SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace engine
