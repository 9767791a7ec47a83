#include "run/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

namespace biomasse {
namespace {

TEST(ParallelFor, RunsEveryIndexExactlyOnceOnAtMostTheGivenThreads) {
  struct Case {
    int64_t count;
    int jobs;
    int64_t run;
  };
  for (Case c :
       {Case{1000, 4, 16}, Case{1000, 1, 16}, Case{5, 8, 16}, Case{37, 3, 1}, Case{1, 15, 16}, Case{0, 4, 16}}) {
    SCOPED_TRACE(::testing::Message() << c.count << " tasks, " << c.jobs << " jobs, runs of " << c.run);
    std::vector<std::atomic<int>> calls(static_cast<size_t>(c.count));
    std::mutex mutex;
    std::set<std::thread::id> threads;
    WorkerThreads workers(c.jobs);
    forEachInParallel(
        workers, c.count, c.jobs,
        [&](int64_t index) {
          ++calls[static_cast<size_t>(index)];
          std::lock_guard<std::mutex> lock(mutex);
          threads.insert(std::this_thread::get_id());
        },
        c.run);
    for (int64_t i = 0; i < c.count; ++i) EXPECT_EQ(calls[static_cast<size_t>(i)].load(), 1) << "index " << i;
    EXPECT_LE(threads.size(), static_cast<size_t>(c.jobs));
  }
}

TEST(ParallelFor, AnExceptionIsThrownAgainAfterAllThreadsAreDone) {
  std::atomic<int> running{0};
  bool thrown = false;
  WorkerThreads workers(4);
  try {
    forEachInParallel(workers, 10000, 4, [&](int64_t index) {
      ++running;
      if (index == 777) {
        --running;
        throw std::bad_alloc();
      }
      --running;
    });
  } catch (const std::bad_alloc&) {
    thrown = true;
  }
  EXPECT_TRUE(thrown);
  EXPECT_EQ(running.load(), 0);
}

}  // namespace
}  // namespace biomasse
