#include "biomass/elementary_memo.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace biomasse {

ElementaryMemo::ElementaryMemo() : rowChunks_(std::make_unique<uint64_t*[]>(static_cast<size_t>(ChunkCount))) {}

ElementaryMemo::~ElementaryMemo() = default;

uint64_t* ElementaryMemo::newChunk() {
  // value-initialised: written as zeros
  chunkStore_.push_back(std::make_unique<uint64_t[]>(static_cast<size_t>(RowsPerChunk) * FunctionCount));
  return chunkStore_.back().get();
}

ElementaryMemo::Hashed::Hashed() {
  // Every entry starts out holding a true result, so a lookup never needs to
  // ask whether its entry was ever filled: ln(1), exp(0) and pow(1, 1).
  const Entry lnOfOne{Key{std::bit_cast<uint64_t>(1.0), 0}, elementary::ln(1.0), 0.0};
  const Entry expOfZero{Key{std::bit_cast<uint64_t>(0.0), 0}, elementary::exp(0.0), 0.0};
  const Entry oneToTheOne{Key{std::bit_cast<uint64_t>(1.0), std::bit_cast<uint64_t>(1.0)}, elementary::pow(1.0, 1.0),
                          0.0};
  for (Slot& slot : ln.slots) slot.entries[0] = slot.entries[1] = lnOfOne;
  for (Slot& slot : exp.slots) slot.entries[0] = slot.entries[1] = expOfZero;
  for (Slot& slot : pow.slots) slot.entries[0] = slot.entries[1] = oneToTheOne;
}

namespace {

// Every memo made, owned until the program ends, and those given back. A
// thread's own pointer to its memo has no destructor: with MinGW-w64 (the
// Windows build) the destructors of thread_local objects run after the
// thread's storage has been given back, so a thread_local owner would free a
// pointer read from freed memory when a worker ends. Threads that end give
// their memo back themselves (releaseThisThread) before they do.
struct MemoRegistry {
  std::mutex mutex;
  std::vector<std::unique_ptr<ElementaryMemo>> memos;
  std::vector<ElementaryMemo*> givenBack;
};

MemoRegistry& registry() {
  static MemoRegistry registry;
  return registry;
}

}  // namespace

ElementaryMemo* ElementaryMemo::newForThisThread() {
  MemoRegistry& memos = registry();
  {
    std::lock_guard<std::mutex> lock(memos.mutex);
    if (!memos.givenBack.empty()) {
      ElementaryMemo* memo = memos.givenBack.back();
      memos.givenBack.pop_back();
      return memo;
    }
  }
  auto memo = std::make_unique<ElementaryMemo>();
  std::lock_guard<std::mutex> lock(memos.mutex);
  // Room to give every memo back, so that releaseThisThread, at a thread's
  // end, never needs memory.
  memos.givenBack.reserve(memos.memos.size() + 1);
  memos.memos.push_back(std::move(memo));
  return memos.memos.back().get();
}

void ElementaryMemo::releaseThisThread() {
  ElementaryMemo*& memo = threadMemo();
  if (memo == nullptr) return;
  MemoRegistry& memos = registry();
  std::lock_guard<std::mutex> lock(memos.mutex);
  memos.givenBack.push_back(memo);
  memo = nullptr;
}

int64_t ElementaryMemo::madeSoFar() {
  MemoRegistry& memos = registry();
  std::lock_guard<std::mutex> lock(memos.mutex);
  return static_cast<int64_t>(memos.memos.size());
}

}  // namespace biomasse
