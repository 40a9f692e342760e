// Instant actions on their own and the custom-action extension point.
#include "ActionTestSupport.h"
#include "engine/action/Actions.h"

namespace engine::testing {
namespace {

class InstantTest : public ActionFixture {};

TEST_F(InstantTest, EachActsOnceOnTheFirstStep) {
  Node* n = makeNode();
  n->runAction(Hide::create());
  n->runAction(Place::create(Vec2(3, 4)));
  step(1.0f / 60);
  EXPECT_FALSE(n->isVisible());
  EXPECT_EQ(n->getPosition(), Vec2(3, 4));
  n->runAction(Show::create());
  step(1.0f / 60);
  EXPECT_TRUE(n->isVisible());
  n->runAction(ToggleVisibility::create());
  step(1.0f / 60);
  EXPECT_FALSE(n->isVisible());
  Node* got = nullptr;
  n->runAction(CallFuncN::create([&](Node* t) { got = t; }));
  step(1.0f / 60);
  EXPECT_EQ(got, n);
  // An instant finishes within the step that runs it, so after five of them nothing is left on the
  // node.
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(InstantTest, RemoveSelfWithoutCleanupKeepsOtherActions) {
  Node* n = makeNode();
  // RemoveSelf takes n off its parent, and the checks below still read n. This reference keeps it
  // valid until the matching release().
  n->retain();
  n->runAction(Sequence::create(RemoveSelf::create(false), nullptr));
  n->runAction(MoveBy::create(1.0f, Vec2(1, 0)));
  step(1.0f / 60);
  EXPECT_EQ(n->getParent(), nullptr);
  // The one left is the MoveBy: 1/60 s into its 1 s when the sequence has already ended. It is
  // stopped before the release below.
  EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
  n->stopAllActions();
  n->release();
}

TEST_F(InstantTest, ReversesOfInstants) {
  EXPECT_NE(dynamic_cast<Hide*>(Show::create()->reverse()), nullptr);
  EXPECT_NE(dynamic_cast<Show*>(Hide::create()->reverse()), nullptr);
  EXPECT_NE(dynamic_cast<FadeOut*>(FadeIn::create(1)->reverse()), nullptr);
  // A MoveTo knows where to end but not where it began, so it offers no reverse.
  EXPECT_EQ(MoveTo::create(1, Vec2())->reverse(), nullptr);
}

}  // namespace
}  // namespace engine::testing
