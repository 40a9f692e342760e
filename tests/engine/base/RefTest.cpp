#include "engine/base/Ref.h"

#include <gtest/gtest.h>

#include "engine/base/Director.h"

namespace engine {
namespace {

struct Counted : Ref {
  static int alive;
  Counted() { ++alive; }
  ~Counted() override { --alive; }
};
int Counted::alive = 0;

// A create() built on autoreleased: a refused init leaves nothing behind and
// gives null; an accepted one lives until the pool drains, unless retained.
TEST(RefTest, AutoreleasedKeepsOnlyWhatInitAccepted) {
  Director::getInstance()->resetForTests();
  Counted::alive = 0;
  EXPECT_EQ(autoreleased(new Counted(), [](Counted&) { return false; }), nullptr);
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_EQ(autoreleased(static_cast<Counted*>(nullptr), [](Counted&) { return true; }), nullptr);

  int initialised = 0;
  Counted* kept = autoreleased(new Counted(), [&](Counted&) { return ++initialised == 1; });
  Counted* dropped = autoreleased(new Counted(), [](Counted&) { return true; });
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(dropped, nullptr);
  kept->retain();
  EXPECT_EQ(Counted::alive, 2);
  Director::getInstance()->stepFrame(1.0f / 60, false);  // drains the pool
  EXPECT_EQ(Counted::alive, 1);
  kept->release();
  EXPECT_EQ(Counted::alive, 0);
  Director::getInstance()->resetForTests();
}

}  // namespace
}  // namespace engine
