// Many small independent tasks on several threads.
//
// forEachInParallel calls task(index) once for every index 0 .. count-1, on
// up to `jobs` of the run's threads (worker_threads.h), and returns when all
// are done. Threads take runs of consecutive indexes from one shared counter,
// so a task of a few microseconds costs no lock and no wake-up. Tasks may
// run in any order and at the same time: each must touch only what belongs
// to its index. An exception from a task stops the threads before their
// next run of indexes and is thrown again once all are done.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>

#include "run/worker_threads.h"

namespace biomasse {

template <typename Task>
void forEachInParallel(WorkerThreads& threads, int64_t count, int jobs, Task&& task, int64_t run = 16) {
  if (count <= 0) return;
  run = std::max<int64_t>(1, run);
  std::atomic<int64_t> next{0};
  std::mutex failed;
  std::exception_ptr failure;
  auto work = [&](int) {
    try {
      for (;;) {
        int64_t first = next.fetch_add(run, std::memory_order_relaxed);
        if (first >= count) return;
        for (int64_t index = first, end = std::min(count, first + run); index < end; ++index) task(index);
      }
    } catch (...) {
      next.store(count);  // the others stop before their next run
      std::lock_guard<std::mutex> lock(failed);
      if (!failure) failure = std::current_exception();
    }
  };
  threads.run(static_cast<int>(std::min<int64_t>(std::max(1, jobs), (count + run - 1) / run)), work);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace biomasse
