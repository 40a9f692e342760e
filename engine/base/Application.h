// The game's application object. The backend creates the surface, then calls
// initGLContextAttrs() and applicationDidFinishLaunching() once; background
// and foreground notifications follow window minimise/restore.
#pragma once

#include <string>

namespace engine {

// Engine language codes (the numeric values are part of the contract:
// SPANISH is 5, JAPANESE is 9).
enum class LanguageType {
  ENGLISH = 0,
  CHINESE,
  FRENCH,
  ITALIAN,
  GERMAN,
  SPANISH,
  DUTCH,
  RUSSIAN,
  KOREAN,
  JAPANESE,
  HUNGARIAN,
  PORTUGUESE,
  ARABIC,
  NORWEGIAN,
  POLISH,
  TURKISH,
  UKRAINIAN,
  ROMANIAN,
  BULGARIAN,
  BELARUSIAN
};

class Application {
 public:
  Application();
  virtual ~Application();
  static Application* getInstance();

  virtual void initGLContextAttrs() {}
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() {}
  virtual void applicationWillEnterForeground() {}

  // The desktop's preferred locale (SDL_GetPreferredLocales), unless the
  // run options gave --lang.
  LanguageType getCurrentLanguage() const;
  // ISO 639-1 code of getCurrentLanguage() ("en", "ja", "es", ...).
  std::string getCurrentLanguageCode() const;
  // Set by the backend from --lang; empty = ask the system.
  void setLanguageOverride(const std::string& isoCode) { languageOverride_ = isoCode; }

  // Opens an address in the system browser. Returns false on failure.
  bool openURL(const std::string& url) const;

  // Maps an ISO 639-1 code to the engine enum (unknown -> ENGLISH).
  static LanguageType languageFromCode(const std::string& iso);

 private:
  std::string languageOverride_;
};

}  // namespace engine
