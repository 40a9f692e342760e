// Shared fixture for the action tests: a running root node and a way to step
// the Director's ActionManager like the frame loop does.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "engine/action/ActionManager.h"
#include "engine/base/Director.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace engine::testing {

// A node that reports its destruction.
class ProbeNode : public Node {
 public:
  static ProbeNode* create(bool* destroyed) {
    auto* n = new ProbeNode();
    n->destroyed_ = destroyed;
    n->init();
    n->autorelease();
    return n;
  }
  ~ProbeNode() override {
    if (destroyed_) *destroyed_ = true;
  }

 private:
  bool* destroyed_ = nullptr;
};

class ActionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::getInstance()->resetForTests();
    root_ = Node::create();
    root_->retain();
    root_->onEnter();
  }
  void TearDown() override {
    root_->onExit();
    root_->cleanup();
    root_->release();
    Director::getInstance()->resetForTests();
  }

  ActionManager* manager() const { return Director::getInstance()->getActionManager(); }

  // A running node under the root.
  Node* makeNode() {
    Node* n = Node::create();
    root_->addChild(n);
    return n;
  }

  void step(float dt, int times = 1) {
    for (int i = 0; i < times; ++i) manager()->update(dt);
  }

  // Steps until `node` has no running action; returns the number of steps
  // (or -1 after `limit`).
  int runToEnd(Node* node, float dt, int limit = 100000) {
    for (int i = 1; i <= limit; ++i) {
      manager()->update(dt);
      if (node->getNumberOfRunningActions() == 0) return i;
    }
    return -1;
  }

  void drainPool() { AutoreleasePool::getInstance()->clear(); }

  Node* root_ = nullptr;
};

}  // namespace engine::testing
