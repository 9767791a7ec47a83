// Work on many items in parallel, results taken in order.
//
// runOrdered calls work(worker, index, slot) for the indexes 0 .. count-1 on
// up to `jobs` of the run's threads (worker_threads.h), and consume(index,
// slot) strictly in index order, one call at a time: the thread that
// finishes the oldest item not yet consumed goes on to consume it and every
// finished item after it, so a result is taken where it was made (no
// hand-off to another thread, no wake-up) and the calls to consume may come
// from any of the threads, each one after the other's return. At most `window` items are in flight (claimed
// but not yet consumed), so memory stays bounded whatever the count; each has
// one of `window` slots, reused round-robin; a worker that finds every slot
// taken waits until a quarter of them (or enough for the items left) has
// come free. When consume returns false, no further item starts or is
// consumed, the workers finish what they hold, and runOrdered returns false.
// It returns when all threads are done. An exception from work or consume
// (std::bad_alloc: memory ran out) stops the run as a false from consume
// does and is thrown again once every thread is done. With fewer threads
// than asked, those there are do all the work.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <vector>

#include "run/worker_threads.h"

namespace biomasse {

template <typename Slot, typename Work, typename Consume>
bool runOrdered(WorkerThreads& threads, int64_t count, int jobs, int window, Work&& work, Consume&& consume) {
  if (count <= 0) return true;
  if (jobs < 1) jobs = 1;
  if (window < jobs) window = jobs;
  std::vector<Slot> slots(static_cast<size_t>(window));
  std::vector<char> done(static_cast<size_t>(window), 0);
  std::mutex mutex;
  std::condition_variable slotFree;
  int64_t nextClaim = 0, nextConsume = 0;
  int waitingForSlot = 0;
  bool consuming = false;  // one thread at a time takes the finished items in order
  bool stop = false;
  std::exception_ptr failure;  // the first exception of a worker
  auto slotOf = [&](int64_t index) { return static_cast<size_t>(index % window); };
  const int64_t wakeBatch = std::max(1, window / 4);

  auto run = [&](int id) {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      if (!stop && nextClaim < count && nextClaim >= nextConsume + window) {
        ++waitingForSlot;
        slotFree.wait(lock, [&] { return stop || nextClaim >= count || nextClaim < nextConsume + window; });
        --waitingForSlot;
      }
      if (stop || nextClaim >= count) return;
      int64_t index = nextClaim++;
      lock.unlock();
      work(id, index, slots[slotOf(index)]);
      lock.lock();
      done[slotOf(index)] = 1;
      if (consuming || index != nextConsume) continue;  // the consuming thread, or the oldest item's, takes it
      consuming = true;
      bool wake = false;  // waiting workers to be woken when the lock is next given up
      while (!stop && nextConsume < count && done[slotOf(nextConsume)] != 0) {
        size_t slot = slotOf(nextConsume);
        lock.unlock();
        if (wake) slotFree.notify_all();
        wake = false;
        bool goOn = consume(nextConsume, slots[slot]);
        lock.lock();
        done[slot] = 0;
        ++nextConsume;
        if (!goOn) {
          stop = true;
          slotFree.notify_all();
        } else if (waitingForSlot > 0) {
          // Waiting workers are woken once a batch of slots has come free, or
          // enough for every item left: a wake-up per item would cost the
          // consuming thread, which sets the pace with many small files, a
          // system call per item.
          const int64_t freeSlots = nextConsume + window - nextClaim;
          wake = freeSlots >= wakeBatch || nextClaim + freeSlots >= count;
        }
      }
      consuming = false;
      if (wake) {
        lock.unlock();
        slotFree.notify_all();
        lock.lock();
      }
    }
  };
  auto worker = [&](int id) {
    try {
      run(id);
    } catch (...) {
      // The lock is not held here: run() gives it up before its calls.
      std::lock_guard<std::mutex> lock(mutex);
      if (!failure) failure = std::current_exception();
      stop = true;
      slotFree.notify_all();
    }
  };

  threads.run(static_cast<int>(std::min<int64_t>(jobs, count)), worker);
  if (failure) std::rethrow_exception(failure);
  return !stop;
}

}  // namespace biomasse
