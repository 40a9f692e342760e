// A running scene on the engine without any backend: tests add nodes to
// `scene`, inject touches through the dispatcher and step logic frames.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/asset/SpriteFrame.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"

struct ToolkitFixture : ::testing::Test {
  engine::Scene* scene = nullptr;
  void SetUp() override {
    auto* d = engine::Director::getInstance();
    d->resetForTests();
    scene = engine::Scene::create();
    d->runWithScene(scene);
    d->stepFrame(1.0f / 60, false);  // the scene switch happens on a frame
  }
  void TearDown() override { engine::Director::getInstance()->resetForTests(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine::Director::getInstance()->stepFrame(1.0f / 60, false);
  }
  void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }
  engine::EventDispatcher* input() { return engine::Director::getInstance()->getEventDispatcher(); }
  // The first start opens the privacy page over the title; tests of other
  // screens take it away as a player would have.
  static void dismissPrivacyPage(engine::Node* root) {
    for (const char* name : {"privacy.dark", "privacy.panel"})
      if (engine::Node* n = root->getChildByName(name)) n->removeFromParent();
  }
  // A frame of that size and no picture, for laying screens out without
  // their atlases.
  static void addBlankFrame(const std::string& name, float w, float h) {
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(
        engine::SpriteFrame::createWithTexture(nullptr, engine::Rect(0, 0, w, h)), name);
  }
  void tap(float x, float y) {
    input()->touchBegan(0, {x, y});
    frames(1);
    input()->touchEnded(0, {x, y});
    frames(1);
  }
};
