// The engine's application object: start-up (surface, frame rate, design
// resolution, the launch frame; on the next frame the scramble settings,
// atlases of the device language, save data, volumes and the one scene with
// the root layer) and background/foreground.
#pragma once

#include "engine/base/Application.h"

class AppDelegate : public engine::Application {
 public:
  AppDelegate() = default;
  ~AppDelegate() override = default;

  void initGLContextAttrs() override;
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;

  // The seven language atlases of an engine language code, in load order.
  static const char* const* atlasesForLanguage(int languageCode);
  static int getLaunchLanguage();
  // Design policy for a frame: fixed width when height / width > 1.5.
  static bool usesFixedWidth(float frameWidth, float frameHeight);
  // The start-up after the launch frame: everything up to the scene with the
  // root layer, which cross-fades in. False when the root layer failed.
  static bool startGame();
};
