#include "run/worker_threads.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace biomasse {

WorkerThreads::WorkerThreads(int count, void (*atThreadEnd)()) : atThreadEnd_(atThreadEnd), limit_(std::max(0, count)) {
  if (limit_.load() > 0) {
    try {
      first_ = std::thread([this] {
        startOthers(limit_.load());
        serve(0);
      });
      return;
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
  }
  started_ = true;  // no thread: run() works on the calling thread
}

WorkerThreads::~WorkerThreads() {
  limit(0);  // a run that ends early need not wait for the rest to start
  release();
  std::unique_lock<std::mutex> lock(mutex_);
  waitUntilStarted(lock);  // the first thread has written others_
  lock.unlock();
  if (first_.joinable()) first_.join();
  for (std::thread& thread : others_) thread.join();
}

void WorkerThreads::release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  work_.notify_all();
}

void WorkerThreads::limit(int count) {
  int current = limit_.load();
  while (count < current && !limit_.compare_exchange_weak(current, count)) {
  }
}

int WorkerThreads::size() {
  std::unique_lock<std::mutex> lock(mutex_);
  waitUntilStarted(lock);
  return count_;
}

// On the first thread, while the owner goes on with its own work. What
// cannot be had (a thread, the memory for one) ends the starting there:
// nothing may leave this thread.
void WorkerThreads::startOthers(int count) {
  try {
    others_.reserve(static_cast<size_t>(std::max(0, count - 1)));
    for (int id = 1; id < count && id < limit_.load(); ++id) others_.emplace_back([this, id] { serve(id); });
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    count_ = 1 + static_cast<int>(others_.size());
    started_ = true;
  }
  done_.notify_all();
}

void WorkerThreads::waitUntilStarted(std::unique_lock<std::mutex>& lock) {
  done_.wait(lock, [this] { return started_; });
}

void WorkerThreads::serve(int id) {
  uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return quit_ || generation_ != seen; });
    if (quit_) break;
    seen = generation_;
    if (id >= wanted_) continue;
    const Task* task = task_;
    lock.unlock();
    (*task)(id);
    lock.lock();
    if (--running_ == 0) done_.notify_all();
  }
  lock.unlock();
  if (atThreadEnd_ != nullptr) atThreadEnd_();
}

int WorkerThreads::run(int wanted, Task task) {
  std::unique_lock<std::mutex> lock(mutex_);
  waitUntilStarted(lock);
  const int n = quit_ ? 0 : std::min(std::max(1, wanted), count_);
  if (n == 0) {
    lock.unlock();
    task(0);
    return 1;
  }
  task_ = &task;
  wanted_ = running_ = n;
  ++generation_;
  lock.unlock();
  work_.notify_all();
  lock.lock();
  done_.wait(lock, [this] { return running_ == 0; });
  task_ = nullptr;
  wanted_ = 0;
  return n;
}

}  // namespace biomasse
