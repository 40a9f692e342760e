/*
 * Checks child order, object lifetime, transforms, cascading colour and enter/exit of scene nodes
 * by calling them directly, with no renderer set up here. Nodes come out of create() autoreleased,
 * so a raw pointer in a test is good until the pool is drained, or longer if a parent or a
 * retain() holds the node. Lifetimes are observed through a node subclass whose destructor counts
 * into an int owned by the test. The Director is shared by the whole process, so the fixture
 * resets it before and after a test.
 */
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {

// Shows exactly when the last reference went. The counter is a plain pointer to a test's local, so
// a probe must die before that local goes out of scope.
class Probe : public Node {
 public:
  // The reference that new gives is handed to the pool by autorelease(), so a probe that nobody
  // retains or adds to a parent dies at the next drain.
  static Probe* create(int* deaths) {
    auto* p = new Probe();
    p->deaths_ = deaths;
    p->init();
    p->autorelease();
    return p;
  }
  ~Probe() override { ++*deaths_; }
  int* deaths_;
};

class NodeTest : public ::testing::Test {
 protected:
  void SetUp() override { Director::getInstance()->resetForTests(); }
  // The locals of the test body are already gone when this runs, so a node that lives until here
  // must not refer to them.
  void TearDown() override { Director::getInstance()->resetForTests(); }
  static void drain() { AutoreleasePool::getInstance()->clear(); }
};

// Sorts before reading, so the expectations see z order rather than call order. The result is a
// copy and does not follow later changes.
std::vector<Node*> sorted(Node* parent) {
  parent->sortAllChildren();
  return parent->getChildren();
}

TEST_F(NodeTest, EqualZKeepsArrivalOrderAndReorderMovesToTheEnd) {
  Node* p = Node::create();
  Node* a = Node::create();
  Node* b = Node::create();
  Node* c = Node::create();
  Node* d = Node::create();
  p->addChild(a, 1);
  p->addChild(b, 0);
  p->addChild(c, 1);
  p->addChild(d, -1);
  // z -1 and 0 come first; a and c tie at 1, and a was added before c.
  EXPECT_EQ(sorted(p), (std::vector<Node*>{d, b, a, c}));
  p->reorderChild(a, 1);  // same z, but it arrives again: after c
  EXPECT_EQ(sorted(p), (std::vector<Node*>{d, b, c, a}));
  c->setLocalZOrder(-5);
  EXPECT_EQ(sorted(p), (std::vector<Node*>{c, d, b, a}));
  c->setLocalZOrder(-5);  // unchanged z: no re-arrival
  // d now ties with c at -5 and arrives later, so it stays behind c.
  d->setLocalZOrder(-5);
  EXPECT_EQ(sorted(p), (std::vector<Node*>{c, d, b, a}));
}

TEST_F(NodeTest, AutoreleasedObjectsDieAtTheDrainUnlessRetained) {
  int deaths = 0;
  Probe::create(&deaths);
  Probe* kept = Probe::create(&deaths);
  // With the pool's reference this makes two, so the drain leaves one and the release() below ends
  // the object at once.
  kept->retain();
  EXPECT_EQ(deaths, 0);
  drain();
  EXPECT_EQ(deaths, 1);
  kept->release();
  EXPECT_EQ(deaths, 2);
}

TEST_F(NodeTest, ParentsKeepChildrenAndRemovingReleasesThem) {
  int deaths = 0;
  Node* parent = Node::create();
  // Without its own reference the parent would die in the first drain and take the children with
  // it.
  parent->retain();
  Probe* a = Probe::create(&deaths);
  Probe* b = Probe::create(&deaths);
  parent->addChild(a);
  parent->addChild(b, 0, 7);
  // From here the parent holds the last reference to a and b, so removing one destroys it on the
  // spot, with no further drain.
  drain();
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(parent->getChildByTag(7), b);
  parent->removeChild(a);
  EXPECT_EQ(deaths, 1);
  b->removeFromParent();
  EXPECT_EQ(deaths, 2);
  Probe* c = Probe::create(&deaths);
  parent->addChild(c);
  // Takes away the pool's reference to c, which would otherwise keep c alive past the parent's
  // release.
  drain();
  parent->release();  // the tree goes with its root
  EXPECT_EQ(deaths, 3);
}

TEST_F(NodeTest, ChildWithRunningActionOrScheduleDoesNotOutliveCleanup) {
  int deaths = 0;
  Scene* scene = Scene::create();
  Director::getInstance()->runWithScene(scene);
  // Gets the scene running first: a child added to a running scene is entered at once, as the
  // isRunning() check below expects.
  Director::getInstance()->stepFrame(1.0f / 60, false);
  Probe* p = Probe::create(&deaths);
  scene->addChild(p);
  int fired = 0;
  p->scheduleOnce([&](float) { ++fired; }, 0.1f, "k");
  EXPECT_TRUE(p->isRunning());
  p->removeFromParent();
  // 20 frames are about 0.33 s, well past the 0.1 s delay, so a callback that survived the removal
  // would have fired. No drain() is called: the frames themselves have to let go of the pool's
  // reference.
  for (int i = 0; i < 20; ++i) Director::getInstance()->stepFrame(1.0f / 60, false);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(fired, 0);
}

TEST_F(NodeTest, TransformsFollowAnchorScaleAndClockwiseRotation) {
  Node* parent = Node::create();
  parent->setPosition(100, 200);
  Node* n = Node::create();
  n->setContentSize(Size(40, 20));
  n->setAnchorPoint(Vec2(0.5f, 0.5f));
  n->setPosition(10, 10);
  parent->addChild(n);
  // Anchor (the centre) sits at the position.
  Vec2 w = n->convertToWorldSpace(Vec2(20, 10));
  // (20, 10) is the middle of the 40 x 20 node, so it lands on the parent's (100, 200) plus (10,
  // 10).
  EXPECT_NEAR(w.x, 110, 1e-4);
  EXPECT_NEAR(w.y, 210, 1e-4);
  // 90 degrees clockwise: the node's +x points down.
  n->setRotation(90);
  w = n->convertToWorldSpace(Vec2(30, 10));
  // (30, 10) lies 10 to the right of the anchor; after the turn it lies 10 below it, at 210 - 10 =
  // 200.
  EXPECT_NEAR(w.x, 110, 1e-4);
  EXPECT_NEAR(w.y, 200, 1e-4);
  // Round trip through the inverse.
  n->setScale(2, 3);
  // The uneven scale on top of the quarter turn matters: an inverse that undid the two in the
  // wrong order would not come back to (3, 7).
  const Vec2 back = n->convertToNodeSpace(n->convertToWorldSpace(Vec2(3, 7)));
  EXPECT_NEAR(back.x, 3, 1e-3);
  EXPECT_NEAR(back.y, 7, 1e-3);
  n->setRotation(0);
  n->setScale(1);
  // The box is in the parent's space, so the parent's own position is not in it: 10 - 0.5 * 40 =
  // -10 and 10 - 0.5 * 20 = 0.
  EXPECT_EQ(n->getBoundingBox(), Rect(-10, 0, 40, 20));
  EXPECT_NEAR(n->convertToNodeSpaceAR(Vec2(110, 210)).x, 0, 1e-4);
}

TEST_F(NodeTest, LayersIgnoreTheirAnchorAndSpritesCentreOnIt) {
  Layer* l = Layer::create();
  EXPECT_EQ(l->getContentSize(), Director::getInstance()->getVisibleSize());
  l->setScale(0.5f);  // with the anchor ignored the bottom-left corner stays at the position
  l->setPosition(10, 20);
  EXPECT_EQ(l->convertToWorldSpace(Vec2(0, 0)), Vec2(10, 20));
  EXPECT_NEAR(l->convertToWorldSpace(Vec2(l->getContentSize().width, 0)).x, 10 + l->getContentSize().width / 2,
              1e-3);
  Sprite* s = Sprite::create();
  EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(Node::create()->getAnchorPoint(), Vec2(0, 0));
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenEnabled) {
  Node* p = Node::create();
  Node* c = Node::create();
  Node* g = Node::create();
  p->addChild(c);
  c->addChild(g);
  p->setOpacity(128);
  EXPECT_EQ(c->getDisplayedOpacity(), 255);
  p->setCascadeOpacityEnabled(true);
  EXPECT_EQ(c->getDisplayedOpacity(), 128);
  EXPECT_EQ(g->getDisplayedOpacity(), 255);  // c does not cascade
  c->setCascadeOpacityEnabled(true);
  c->setOpacity(128);
  // Both opacities multiply: 128 * 128 / 255 is about 64.25, stored as 64.
  EXPECT_EQ(g->getDisplayedOpacity(), 64);
  p->setCascadeOpacityEnabled(false);
  EXPECT_EQ(c->getDisplayedOpacity(), 128);
  p->setCascadeColorEnabled(true);
  p->setColor(Color3B(255, 0, 128));
  EXPECT_EQ(c->getDisplayedColor(), Color3B(255, 0, 128));
  // A child added later picks up the cascade.
  Node* late = Node::create();
  p->addChild(late);
  EXPECT_EQ(late->getDisplayedColor(), Color3B(255, 0, 128));
}

TEST_F(NodeTest, EnterAndExitReachChildrenAddedOnTheWay) {
  struct Spawner : Node {
    Node* spawned = nullptr;
    void onEnter() override {
      Node::onEnter();
      // Adds a sibling while the parent is still entering its children, so the list grows during
      // the walk. The check on spawned keeps a second enter from adding another one.
      if (!spawned && getParent()) {
        spawned = Node::create();
        getParent()->addChild(spawned);
      }
    }
  };
  Scene* scene = Scene::create();
  auto* sp = new Spawner();
  // Node::create() would build a plain Node, so its steps are done by hand for the local type.
  sp->init();
  sp->autorelease();
  scene->addChild(sp);
  Director::getInstance()->runWithScene(scene);
  Director::getInstance()->stepFrame(1.0f / 60, false);
  ASSERT_NE(sp->spawned, nullptr);
  EXPECT_TRUE(sp->spawned->isRunning());
  EXPECT_TRUE(scene->isRunning());
}

}  // namespace
}  // namespace engine
