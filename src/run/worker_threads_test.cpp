#include "run/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace biomasse {
namespace {

TEST(WorkerThreads, EachRunCallsEveryIdOnceOnThreadsOfItsOwn) {
  struct Case {
    int threads;
    std::vector<int> wanted;  // one run() after the other on the same threads
  };
  for (const Case& c : {Case{4, {4, 1, 3, 4, 2, 9}}, Case{1, {1, 5, 1}}, Case{15, {4, 15, 15, 1, 15}}}) {
    SCOPED_TRACE(::testing::Message() << c.threads << " threads");
    WorkerThreads threads(c.threads);
    std::set<std::thread::id> seen;  // over all runs
    for (int round = 0; round < 20; ++round) {
      for (int wanted : c.wanted) {
        std::vector<std::atomic<int>> calls(static_cast<size_t>(c.threads));
        std::mutex mutex;
        std::set<std::thread::id> ofThisRun;
        auto task = [&](int id) {
          ++calls[static_cast<size_t>(id)];
          std::lock_guard<std::mutex> lock(mutex);
          ofThisRun.insert(std::this_thread::get_id());
        };
        const int n = threads.run(wanted, task);
        ASSERT_EQ(n, std::min(wanted, c.threads));
        for (int id = 0; id < c.threads; ++id) EXPECT_EQ(calls[static_cast<size_t>(id)].load(), id < n ? 1 : 0);
        EXPECT_EQ(ofThisRun.size(), static_cast<size_t>(n));
        EXPECT_EQ(ofThisRun.count(std::this_thread::get_id()), 0u);
        seen.insert(ofThisRun.begin(), ofThisRun.end());
      }
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(c.threads));  // the same threads every time
  }
}

TEST(WorkerThreads, TheTasksOfARunRunAtTheSameTime) {
  // Each task waits until all have begun: one after the other, they would not.
  constexpr int Count = 8;
  WorkerThreads threads(Count);
  std::atomic<int> begun{0};
  std::atomic<bool> allMet{true};
  auto task = [&](int) {
    ++begun;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (begun.load() < Count) {
      if (std::chrono::steady_clock::now() > deadline) {
        allMet = false;
        return;
      }
      std::this_thread::yield();
    }
  };
  EXPECT_EQ(threads.run(Count, task), Count);
  EXPECT_TRUE(allMet.load());
}

TEST(WorkerThreads, WithoutThreadsTheCallerDoesTheWork) {
  WorkerThreads threads(0);
  EXPECT_EQ(threads.size(), 0);
  std::thread::id ranOn;
  int calls = 0;
  auto task = [&](int id) {
    EXPECT_EQ(id, 0);
    ++calls;
    ranOn = std::this_thread::get_id();
  };
  EXPECT_EQ(threads.run(4, task), 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(WorkerThreads, EndsWhileStillStartingAndAfterALimit) {
  // Ended at once, the first thread may still be starting the others; a
  // limit stops the starting where it is.
  for (int i = 0; i < 20; ++i) {
    WorkerThreads threads(32);
    if (i % 2 == 1) {
      threads.limit(2);
      EXPECT_GE(threads.size(), 1);
    }
  }
  WorkerThreads limited(32);
  limited.limit(0);
  const int started = limited.size();
  EXPECT_GE(started, 1);  // the first is always there
  std::atomic<int> calls{0};
  auto task = [&](int) { ++calls; };
  EXPECT_EQ(limited.run(32, task), started);
  EXPECT_EQ(calls.load(), started);
}

// What a thread keeps of its own is given back as it ends: atThreadEnd runs
// once on every thread, after its last task.
std::mutex endedMutex;
std::multiset<std::thread::id> ended;
void noteEnd() {
  std::lock_guard<std::mutex> lock(endedMutex);
  ended.insert(std::this_thread::get_id());
}

TEST(WorkerThreads, EveryThreadCallsItsEndOnceAsItsLastThing) {
  {
    std::lock_guard<std::mutex> lock(endedMutex);
    ended.clear();
  }
  std::set<std::thread::id> worked;
  {
    WorkerThreads threads(6, &noteEnd);
    std::mutex mutex;
    auto task = [&](int) {
      std::lock_guard<std::mutex> lock(mutex);
      worked.insert(std::this_thread::get_id());
    };
    ASSERT_EQ(threads.run(6, task), 6);
    threads.run(6, task);
    threads.release();
  }
  std::lock_guard<std::mutex> lock(endedMutex);
  EXPECT_EQ(ended.size(), 6u);
  for (std::thread::id id : worked) EXPECT_EQ(ended.count(id), 1u);
}

}  // namespace
}  // namespace biomasse
