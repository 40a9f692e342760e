/*
 * Feeds touches, keys and text straight into the dispatcher and checks which listeners hear them
 * and in what order. The fixture runs a scene, nodeAt() adds nodes to it, and listen() attaches
 * named listeners whose callbacks append to the shared log_. A touch is first offered from the
 * topmost listener down; those returning true from onTouchBegan claim it, and only they receive
 * its later moves and its end.
 */
#include "engine/input/EventDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::getInstance()->resetForTests();
    scene_ = Scene::create();
    Director::getInstance()->runWithScene(scene_);
    Director::getInstance()->stepFrame(1.0f / 60, false);
  }
  void TearDown() override { Director::getInstance()->resetForTests(); }
  EventDispatcher* ed() const { return Director::getInstance()->getEventDispatcher(); }

  // A node at z with a touch listener that records its name and claims per `claim`.
  EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claim, bool swallow) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    // name and claim are captured by value because the callbacks outlive this call. They also use
    // log_ through this, so they must not run once the fixture is gone; TearDown resets the
    // Director before that.
    l->onTouchBegan = [this, name, claim](Touch*, Event*) {
      log_.push_back(name + ":began");
      return claim;
    };
    l->onTouchMoved = [this, name](Touch*, Event*) { log_.push_back(name + ":moved"); };
    l->onTouchEnded = [this, name](Touch*, Event*) { log_.push_back(name + ":ended"); };
    ed()->addEventListenerWithSceneGraphPriority(l, node);
    return l;
  }
  // Without a parent argument the node goes straight into the scene. No reference is kept here, so
  // the node lives only as long as its parent, or the pool, holds it.
  Node* nodeAt(int z, Node* parent = nullptr) {
    Node* n = Node::create();
    (parent ? parent : scene_)->addChild(n, z);
    return n;
  }
  // The shared id 0 ties the three calls into one touch. The nodes have no size, yet their
  // listeners are called: the position is not tested against the node before onTouchBegan.
  void tap() {
    ed()->touchBegan(0, Vec2(10, 10));
    ed()->touchMoved(0, Vec2(12, 10));
    ed()->touchEnded(0, Vec2(12, 10));
  }

  Scene* scene_ = nullptr;
  std::vector<std::string> log_;
};

using Log = std::vector<std::string>;

TEST_F(DispatchTest, TopmostNodeFirstAndFixedPrioritiesAroundTheSceneGraph) {
  listen(nodeAt(0), "low", false, false);
  Node* top = nodeAt(5);
  listen(top, "top", false, false);
  listen(nodeAt(1, top), "topChild", false, false);  // drawn after its parent: above it
  listen(nodeAt(5), "laterSameZ", false, false);     // same z, arrived later: above `top`
  auto fixed = [&](int prio, const std::string& name) {
    auto* l = EventListenerTouchOneByOne::create();
    // Claims nothing, so the touch travels on and the whole order ends up in the log.
    l->onTouchBegan = [this, name](Touch*, Event*) {
      log_.push_back(name);
      return false;
    };
    ed()->addEventListenerWithFixedPriority(l, prio);
  };
  fixed(10, "fixed+10");
  fixed(-1, "fixed-1");
  fixed(-7, "fixed-7");
  ed()->touchBegan(0, Vec2(1, 1));
  // Negative priorities come before the scene graph, lowest first, and positive ones after it.
  // Nodes in between go in reverse drawing order. The z of topChild counts only among the children
  // of top, so with z 1 it is still above its parent but below laterSameZ, whose z of 5 is
  // compared with that of top.
  EXPECT_EQ(log_, (Log{"fixed-7", "fixed-1", "laterSameZ:began", "topChild:began", "top:began", "low:began",
                       "fixed+10"}));
}

TEST_F(DispatchTest, SwallowingClaimStopsOthersAndOnlyClaimersGetTheRest) {
  listen(nodeAt(0), "below", true, false);
  listen(nodeAt(1), "declines", false, true);  // swallows only what it claims
  tap();
  // The swallow flag of "declines" has no effect without a claim: the touch goes on to "below",
  // and "declines" hears neither the move nor the end.
  EXPECT_EQ(log_, (Log{"declines:began", "below:began", "below:moved", "below:ended"}));
  log_.clear();
  listen(nodeAt(2), "swallower", true, true);
  tap();
  // The two earlier listeners are still registered, but they sit lower and are not even asked.
  EXPECT_EQ(log_, (Log{"swallower:began", "swallower:moved", "swallower:ended"}));
}

TEST_F(DispatchTest, NonSwallowingClaimersAllHearTheTouch) {
  listen(nodeAt(0), "a", true, false);
  listen(nodeAt(1), "b", true, false);
  tap();
  // Each phase goes to all claimers, top first, before the next phase starts.
  EXPECT_EQ(log_, (Log{"b:began", "a:began", "b:moved", "a:moved", "b:ended", "a:ended"}));
}

TEST_F(DispatchTest, ListenerRemovedDuringDispatchIsNotCalledAgain) {
  Node* lowNode = nodeAt(0);
  auto* low = listen(lowNode, "low", true, false);
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](Touch*, Event*) {
    log_.push_back("remover");
    ed()->removeEventListener(low);
    // The listener is removed while its own callback runs, and the next line still uses the
    // captures, so the dispatcher has to keep it alive until the call returns.
    ed()->removeEventListener(l);  // itself, too
    listen(nodeAt(9), "addedDuring", true, false);  // joins from the next touch
    return false;
  };
  ed()->addEventListenerWithSceneGraphPriority(l, nodeAt(3));
  tap();
  // low is dropped before its turn comes. The new listener sits above everything at z 9, yet gets
  // neither this touch's began nor its move and end.
  EXPECT_EQ(log_, (Log{"remover"}));
  log_.clear();
  tap();
  EXPECT_EQ(log_, (Log{"addedDuring:began", "addedDuring:moved", "addedDuring:ended"}));
}

TEST_F(DispatchTest, NodeDestroyedWhileHoldingATouchIsForgotten) {
  Node* n = nodeAt(1);
  listen(n, "doomed", true, true);
  listen(nodeAt(0), "other", true, false);
  ed()->touchBegan(0, Vec2(1, 1));
  // The claim on touch 0 is still open here, so the end that follows must not reach the destroyed
  // listener.
  n->removeFromParent();  // dies: its listener goes with it
  ed()->touchEnded(0, Vec2(1, 1));
  // "other" stays silent: the touch was swallowed at its start, and losing the claimer does not
  // pass it on to those below.
  EXPECT_EQ(log_, (Log{"doomed:began"}));
}

TEST_F(DispatchTest, PausedOrNotRunningNodesAreSkipped) {
  Node* paused = nodeAt(2);
  listen(paused, "paused", true, true);
  paused->pause();
  Node* loose = Node::create();  // not in the scene
  loose->retain();
  listen(loose, "loose", true, true);
  listen(nodeAt(0), "live", true, false);
  // "paused" lies above "live" and would swallow the touch, so "live" hearing all of it shows that
  // a paused node does not block either.
  tap();
  EXPECT_EQ(log_, (Log{"live:began", "live:moved", "live:ended"}));
  log_.clear();
  paused->resume();
  ed()->touchBegan(0, Vec2(1, 1));
  EXPECT_EQ(log_, (Log{"paused:began"}));
  // Closes the touch that "paused" has just claimed, so no claim on id 0 stays open.
  ed()->touchCancelled(0, Vec2(1, 1));
  loose->release();
}

TEST_F(DispatchTest, TouchCarriesStartPreviousAndDelta) {
  Vec2 start, prev, loc, delta;
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [](Touch*, Event*) { return true; };
  l->onTouchMoved = [&](Touch* t, Event*) {
    start = t->getStartLocation();
    prev = t->getPreviousLocation();
    loc = t->getLocation();
    delta = t->getDelta();
  };
  ed()->addEventListenerWithSceneGraphPriority(l, nodeAt(0));
  ed()->touchBegan(0, Vec2(10, 10));
  ed()->touchMoved(0, Vec2(15, 12));
  ed()->touchMoved(0, Vec2(20, 20));
  EXPECT_EQ(start, Vec2(10, 10));
  // Each move overwrites the four values, so they describe the second one. Previous is the last
  // reported point, not the start: (20, 20) - (15, 12) = (5, 8).
  EXPECT_EQ(prev, Vec2(15, 12));
  EXPECT_EQ(loc, Vec2(20, 20));
  EXPECT_EQ(delta, Vec2(5, 8));
}

TEST_F(DispatchTest, BackKeyArrivesAsEscapeToKeyboardListeners) {
  std::vector<EventKeyboard::KeyCode> released;
  auto* k = EventListenerKeyboard::create();
  k->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) { released.push_back(code); };
  ed()->addEventListenerWithSceneGraphPriority(k, nodeAt(0));
  // Only onKeyReleased is set, so the press has to pass a listener with an empty callback.
  ed()->keyPressed(EventKeyboard::KeyCode::KEY_BACK);
  ed()->keyReleased(EventKeyboard::KeyCode::KEY_BACK);
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0], EventKeyboard::KeyCode::KEY_ESCAPE);
}

TEST_F(DispatchTest, AListenerCanBeRegisteredOnlyOnce) {
  Node* a = nodeAt(0);
  auto* l = listen(a, "a", true, false);
  // l already belongs to a, so this call changes nothing: l is neither called twice nor moved to
  // the new node. A clone carries the same callbacks but counts as a listener of its own.
  ed()->addEventListenerWithSceneGraphPriority(l, nodeAt(1));
  ed()->addEventListenerWithSceneGraphPriority(l->clone(), nodeAt(2));
  ed()->touchBegan(0, Vec2(1, 1));
  EXPECT_EQ(log_, (Log{"a:began", "a:began"}));  // the clone (on top) and the original
  EXPECT_EQ(l->getAssociatedNode(), a);
}

// A paste goes to the field's paste function, or is typed where the field
// has none (a name field inserts it); a disabled dispatcher drops both.
TEST_F(DispatchTest, PastedTextGoesToThePasteFunctionElseAsTyped) {
  std::vector<std::string> got;
  ed()->setTextInputFunc([&](const std::string& t) { got.push_back("typed " + t); });
  ed()->paste("abc");
  ed()->setPasteFunc([&](const std::string& t) { got.push_back("pasted " + t); });
  ed()->paste("def");
  // Typed text keeps going to the typing function even while a paste function is set.
  ed()->textInput("g");
  ed()->setEnabled(false);
  ed()->paste("lost");
  ed()->textInput("lost");
  ed()->setEnabled(true);
  // Both functions hold got by reference, so they are cleared before it goes out of scope. With
  // neither set, the last paste is dropped.
  ed()->setPasteFunc(nullptr);
  ed()->setTextInputFunc(nullptr);
  ed()->paste("nobody");
  EXPECT_EQ(got, (std::vector<std::string>{"typed abc", "pasted def", "typed g"}));
}

}  // namespace
}  // namespace engine
