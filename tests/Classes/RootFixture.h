// The real root scene with every screen, on the engine without a backend,
// past the first start's privacy page: for tests that walk between screens.
#pragma once

#include "MainScene.h"
#include "SaveData.h"
#include "ToolkitFixture.h"
#include "engine/input/Event.h"

struct RootFixture : ToolkitFixture {
  MainScene* root = nullptr;
  void SetUp() override {
    ToolkitFixture::SetUp();
    SaveData::resetForTests();
    root = MainScene::create();
    ASSERT_NE(root, nullptr);
    scene->addChild(root);
    dismissPrivacyPage(root);
  }
  void TearDown() override {
    ToolkitFixture::TearDown();
    MainScene::resetInstanceForTests();
  }
  // The back key, down and up, as a window delivers it (no frame stepped).
  void pressBack() {
    input()->keyPressed(engine::EventKeyboard::KeyCode::KEY_ESCAPE);
    input()->keyReleased(engine::EventKeyboard::KeyCode::KEY_ESCAPE);
  }
};
