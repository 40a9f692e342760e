/*
 * Queues closures with HostCallbacks::post and steps frames by hand to pin down when they run, on
 * which thread and in what order. The fixture attaches the queue to the frame loop, so a posted
 * closure waits until a test calls frames(). A Director reset drops that hook but not the closures
 * already waiting.
 */
#include "platform/HostCallbacks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "PlatformFixture.h"

namespace {

using platform::HostCallbacks;

class HostCallbacksTest : public platformtest::PlatformFixture {};

TEST_F(HostCallbacksTest, AnswersFromOtherThreadsRunOnTheEngineThreadInOrder) {
  const std::thread::id engineThread = std::this_thread::get_id();
  // A plain vector without a lock is enough only because the closures that write to it run on the
  // engine thread, after the joins.
  std::vector<int> order;
  std::atomic<int> ranOffThread{0};
  std::vector<std::thread> hosts;
  for (int t = 0; t < 4; ++t) {
    hosts.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i)
        HostCallbacks::post([&, t, i] {
          if (std::this_thread::get_id() != engineThread) ++ranOffThread;
          // Answer 7 of thread 2 becomes 2007: dividing by 1000 gives back the thread, the
          // remainder its position.
          order.push_back(t * 1000 + i);
        });
    });
  }
  for (auto& h : hosts) h.join();
  EXPECT_TRUE(order.empty());  // nothing runs until a frame
  frames(1);
  ASSERT_EQ(order.size(), 200u);
  EXPECT_EQ(ranOffThread.load(), 0);
  // Each thread's answers keep their order.
  for (int t = 0; t < 4; ++t) {
    int last = -1;
    for (int v : order)
      if (v / 1000 == t) {
        // Only the order within one thread is checked; how the four threads interleave is left
        // open.
        EXPECT_GT(v % 1000, last);
        last = v % 1000;
      }
  }
}

TEST_F(HostCallbacksTest, WorkQueuedDuringDeliveryWaitsForTheNextFrame) {
  int first = 0, second = 0;
  HostCallbacks::post([&] {
    ++first;
    HostCallbacks::post([&] { ++second; });
  });
  frames(1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  frames(1);
  EXPECT_EQ(second, 1);
}

TEST_F(HostCallbacksTest, DeliveryNeedsTheFrameLoopHookAgainAfterAReset) {
  int ran = 0;
  engine::Director::getInstance()->resetForTests();
  EXPECT_FALSE(HostCallbacks::isAttached());
  HostCallbacks::post([&] { ++ran; });
  frames(1);
  EXPECT_EQ(ran, 0);
  // The closure posted while detached is still queued, and one frame after attaching delivers it.
  HostCallbacks::attach();
  HostCallbacks::attach();  // twice is once
  frames(1);
  EXPECT_EQ(ran, 1);
}

}  // namespace
