#include "run/ordered_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <random>
#include <thread>
#include <vector>

namespace biomasse {
namespace {

struct Slot {
  int64_t index = -1;
  int64_t square = 0;
};

// Work that takes a random while, so that items finish out of order.
void busyFor(int64_t index) {
  std::minstd_rand random(static_cast<unsigned>(index));
  std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
}

TEST(OrderedPipeline, ConsumesEveryItemInOrderWithItsOwnResultAndBoundsWhatIsInFlight) {
  struct Case {
    int64_t count;
    int jobs, window;
  };
  for (Case c : {Case{200, 4, 10}, Case{200, 1, 1}, Case{50, 8, 8}, Case{3, 16, 34}, Case{1, 2, 6}}) {
    SCOPED_TRACE(::testing::Message() << c.count << " items, " << c.jobs << " jobs, window " << c.window);
    std::atomic<int> inFlight{0}, mostInFlight{0}, consumingNow{0};
    std::vector<int64_t> consumed;
    std::vector<char> workerSeen(static_cast<size_t>(c.jobs), 0);
    WorkerThreads threads(c.jobs);
    bool completed = runOrdered<Slot>(
        threads, c.count, c.jobs, c.window,
        [&](int worker, int64_t index, Slot& slot) {
          int now = ++inFlight;
          int most = mostInFlight.load();
          while (now > most && !mostInFlight.compare_exchange_weak(most, now)) {
          }
          workerSeen[static_cast<size_t>(worker)] = 1;
          busyFor(index);
          slot.index = index;
          slot.square = index * index;
        },
        [&](int64_t index, Slot& slot) {
          // One call at a time, whichever thread makes it.
          EXPECT_EQ(++consumingNow, 1);
          EXPECT_EQ(slot.index, index);
          EXPECT_EQ(slot.square, index * index);
          consumed.push_back(index);
          if (index % 7 == 0) busyFor(index);  // a slow consumer: the others go on meanwhile
          --inFlight;
          --consumingNow;
          return true;
        });
    EXPECT_TRUE(completed);
    ASSERT_EQ(consumed.size(), static_cast<size_t>(c.count));
    for (int64_t i = 0; i < c.count; ++i) EXPECT_EQ(consumed[static_cast<size_t>(i)], i);
    // Claimed but not consumed: never more than the window (at least the jobs).
    EXPECT_LE(mostInFlight.load(), std::max(c.window, c.jobs));
    EXPECT_LE(std::count(workerSeen.begin(), workerSeen.end(), 1), std::min<int64_t>(c.jobs, c.count));
  }
}

TEST(OrderedPipeline, StopsEarlyWhenTheConsumerSaysSo) {
  constexpr int64_t Count = 1000, StopAt = 37;
  constexpr int Jobs = 4, Window = 10;
  std::atomic<int64_t> highestStarted{-1};
  std::atomic<int> started{0};
  std::vector<int64_t> consumed;
  WorkerThreads threads(Jobs);
  bool completed = runOrdered<Slot>(
      threads, Count, Jobs, Window,
      [&](int, int64_t index, Slot& slot) {
        ++started;
        int64_t high = highestStarted.load();
        while (index > high && !highestStarted.compare_exchange_weak(high, index)) {
        }
        busyFor(index);
        slot.index = index;
      },
      [&](int64_t index, Slot&) {
        consumed.push_back(index);
        return index < StopAt;
      });
  EXPECT_FALSE(completed);
  ASSERT_EQ(consumed.size(), static_cast<size_t>(StopAt + 1)) << "nothing is consumed after the stop";
  EXPECT_EQ(consumed.back(), StopAt);
  // No item starts once the stop is known; those already claimed finish.
  EXPECT_LT(highestStarted.load(), StopAt + 1 + Window);
  EXPECT_LT(started.load(), StopAt + 1 + Window);
}

TEST(OrderedPipeline, NothingToDoCallsNothing) {
  bool called = false;
  WorkerThreads threads(4);
  EXPECT_TRUE(runOrdered<Slot>(
      threads, 0, 4, 10, [&](int, int64_t, Slot&) { called = true; },
      [&](int64_t, Slot&) {
        called = true;
        return true;
      }));
  EXPECT_FALSE(called);
}

// Memory that runs out in a worker or in the consumer ends the run with the
// exception on the caller's thread, once every worker is done: no abort.
TEST(OrderedPipeline, AnExceptionIsThrownAgainAfterAllThreadsAreDone) {
  for (bool inConsume : {false, true}) {
    std::atomic<int> running{0};
    std::atomic<int64_t> consumedAfter{0};
    bool thrown = false;
    WorkerThreads threads(4);
    try {
      runOrdered<Slot>(
          threads, 1000, 4, 16,
          [&](int, int64_t index, Slot&) {
            ++running;
            if (!inConsume && index == 100) {
              --running;
              throw std::bad_alloc();
            }
            --running;
          },
          [&](int64_t index, Slot&) {
            if (index > 100) ++consumedAfter;
            if (inConsume && index == 100) throw std::bad_alloc();
            return true;
          });
    } catch (const std::bad_alloc&) {
      thrown = true;
    }
    EXPECT_TRUE(thrown) << inConsume;
    EXPECT_EQ(running.load(), 0) << "a worker still runs after the return";
    EXPECT_EQ(consumedAfter.load(), 0) << "nothing is consumed after the failure";
  }
}

}  // namespace
}  // namespace biomasse
