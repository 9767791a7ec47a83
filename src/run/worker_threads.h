// The threads a run works on, started once at its beginning and shared by
// its parallel parts (the inspection of the data directory's entries, the
// files' rows), so that those do not each start threads of their own and the
// threads are ready by the time the files have been chosen.
//
// WorkerThreads(count, atThreadEnd) starts one thread, which starts the
// other count - 1 while the caller goes on (listing the data directory, say);
// fewer when the system refuses more (no memory for their stacks, a limit of
// threads), or when limit() has lowered the count meanwhile. run(wanted,
// task) calls task(id) for the ids 0 .. n-1, n = min(wanted, threads
// started), each on a thread of its own, and returns n once every call has
// returned; with no thread at all, or after release(), it calls task(0) on
// the calling thread and returns 1. It waits for the starting to end first,
// so n does not depend on timing. A task must not throw (the callers catch
// what their work throws and hand it on themselves); an exception leaving a
// task ends the program. Each thread calls atThreadEnd (if given) as the
// last thing it does, for what belongs to the thread (a memo to give back).
//
// Thread-safety: one caller at a time (run, limit and the destructor from
// the thread that owns the object); the tasks of one run() run in parallel.
// The destructor waits for every thread to end.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace biomasse {

class WorkerThreads {
 public:
  // A task as run() takes it: a function of the thread's id, called without
  // a copy (the callable outlives the run).
  class Task {
   public:
    template <typename F>
    Task(F& f) : callable_(&f), call_([](void* c, int id) { (*static_cast<F*>(c))(id); }) {}
    void operator()(int id) const { call_(callable_, id); }

   private:
    void* callable_;
    void (*call_)(void*, int);
  };

  explicit WorkerThreads(int count, void (*atThreadEnd)() = nullptr);
  ~WorkerThreads();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // No more than count threads are started from now on (those running stay).
  void limit(int count);

  // The threads started, once the starting has ended.
  int size();

  int run(int wanted, Task task);

  // No more run(): the threads end now, while the caller goes on; the
  // destructor still waits for them.
  void release();

 private:
  void startOthers(int count);
  void serve(int id);
  void waitUntilStarted(std::unique_lock<std::mutex>& lock);

  void (*const atThreadEnd_)();
  std::atomic<int> limit_;
  std::thread first_;
  std::vector<std::thread> others_;  // written by the first thread until started_
  std::mutex mutex_;
  std::condition_variable work_, done_;
  bool started_ = false;
  int count_ = 0;  // threads started, once started_
  bool quit_ = false;
  uint64_t generation_ = 0;  // one more for every run()
  const Task* task_ = nullptr;
  int wanted_ = 0, running_ = 0;
};

}  // namespace biomasse
