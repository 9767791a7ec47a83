// Remembered results of the elementary functions (elementary_functions.h).
//
// The diameters and heights are single-precision values read from short
// fixed-point fields, so a run meets only a few thousand distinct ones: their
// ln and pow, and the exp of what depends on the diameter alone, are computed
// once per worker and then looked up. Every answer is exactly what the
// function gives for the same argument, so the memo can change speed only,
// never a value. Two ways of looking up:
// - byTenths(function, tenths, compute): for a field value known by its tenths
//   (TreeLine::diameterTenths, 0 to TenthsCount - 1), a row of cells per
//   value, one per function: compute() is called the first time only. The
//   caller numbers its functions (below FunctionCount) and must give each
//   number one function of the value only. rowOf and inRow do the same in
//   two steps, for several functions of one value.
// - ln(x), exp(x), pow(x, y): for any argument, keyed by its bits (and pow's
//   exponent) in two-way set-associative tables, where a new argument pushes
//   out the older of the two in its slot.
//
// Thread-safety: a memo belongs to one thread at a time. forThisThread()
// gives the calling thread its own memo on its first use (under a lock): one
// that an ended thread gave back (releaseThisThread), else a new one. Memos
// are freed when the program ends; lookups share nothing, so nothing is
// locked.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "biomass/elementary_functions.h"
#include "core/core.h"
#include "input/tree_line.h"

namespace biomasse {

class ElementaryMemo {
 public:
  static constexpr int FunctionCount = 32;

  static ElementaryMemo& forThisThread() {
    // In the header, so that the lookup is a load from the thread's own
    // storage at each call (one per tree), not a call.
    ElementaryMemo*& memo = threadMemo();
    if (memo == nullptr) [[unlikely]]
      memo = newForThisThread();
    return *memo;
  }

  // Gives the calling thread's memo, if it has one, to the next thread that
  // asks for one, its values kept (they are the functions' own). For a
  // thread about to end: a process that runs batch after batch on new
  // threads (the R and Python modules) then keeps as many memos as it ever
  // had threads at once, not one for every thread it ever started. The
  // thread must not use the memo afterwards; forThisThread() gives it one
  // again.
  static void releaseThisThread();

  // Memos made so far in the process (for tests).
  static int64_t madeSoFar();

  ElementaryMemo();
  ~ElementaryMemo();
  ElementaryMemo(const ElementaryMemo&) = delete;
  ElementaryMemo& operator=(const ElementaryMemo&) = delete;

  // The cells of one field value (tenths 0 to TenthsCount - 1), one per
  // function: a caller that looks up several functions of one value finds
  // its row once.
  using Row = uint64_t*;
  Row rowOf(int32_t tenths) {
    Row& chunk = rowChunks_[static_cast<size_t>(tenths / RowsPerChunk)];
    if (chunk == nullptr) chunk = newChunk();
    return chunk + static_cast<size_t>(tenths % RowsPerChunk) * FunctionCount;
  }

  // byTenths in a row rowOf gave.
  template <typename Compute>
  double inRow(Row row, int function, Compute compute) {
    if constexpr (!UseFastPaths) return compute();
    // A cell holds the result's bits exclusive-or Unfilled, so that the zeros
    // of fresh memory mean "not yet computed". Unfilled is a signalling NaN,
    // which no function returns; if one ever did, it would merely be computed
    // again each time.
    uint64_t& cell = row[function];
    if (cell != 0) return std::bit_cast<double>(cell ^ Unfilled);
    const double value = compute();
    cell = std::bit_cast<uint64_t>(value) ^ Unfilled;
    ++computed_;
    return value;
  }

  template <typename Compute>
  double byTenths(int function, int32_t tenths, Compute compute) {
    if constexpr (!UseFastPaths) return compute();
    return inRow(rowOf(tenths), function, compute);
  }

  double ln(double x) {
    if constexpr (!UseFastPaths) return elementary::ln(x);
    return lookUp(hashed().ln, Key{std::bit_cast<uint64_t>(x), 0}, [x] { return elementary::ln(x); });
  }
  double exp(double x) {
    if constexpr (!UseFastPaths) return elementary::exp(x);
    return lookUp(hashed().exp, Key{std::bit_cast<uint64_t>(x), 0}, [x] { return elementary::exp(x); });
  }
  double pow(double x, double y) {
    if constexpr (!UseFastPaths) return elementary::pow(x, y);
    return lookUp(hashed().pow, Key{std::bit_cast<uint64_t>(x), std::bit_cast<uint64_t>(y)},
                  [x, y] { return elementary::pow(x, y); });
  }

  // Calls of the elementary functions so far (for tests and benchmarks).
  int64_t computed() const { return computed_; }

 private:
  static constexpr uint64_t Unfilled = 0x7ff0000000000001ULL;

  static ElementaryMemo* newForThisThread();
  static ElementaryMemo*& threadMemo() {
    thread_local ElementaryMemo* memo = nullptr;
    return memo;
  }

  struct Key {
    uint64_t first;
    uint64_t second;  // pow's exponent; 0 for ln and exp
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    Key key;
    double value;
    double unused;  // two entries fill half a cache line
  };
  // Two entries per slot, the newer first: two arguments that share a slot
  // both stay; a third pushes out the older.
  struct alignas(64) Slot {
    Entry entries[2];
  };
  template <int Bits>
  struct Table {
    Slot slots[size_t{1} << Bits];
  };
  struct Hashed {
    Hashed();
    Table<11> ln;   // 4096 entries
    Table<10> exp;  // 2048 entries
    Table<12> pow;  // 8192 entries
  };

  Hashed& hashed() {
    if (!hashed_) hashed_ = std::make_unique<Hashed>();  // only runs with unusual fields need it
    return *hashed_;
  }

  template <int Bits, typename Compute>
  double lookUp(Table<Bits>& table, Key key, Compute compute) {
    // Fibonacci hashing: the key times 2^64 / golden ratio, top bits.
    const uint64_t mixed = (key.first ^ std::rotl(key.second, 29)) * 0x9E3779B97F4A7C15ULL;
    Slot& slot = table.slots[mixed >> (64 - Bits)];
    if (slot.entries[0].key == key) return slot.entries[0].value;
    if (slot.entries[1].key == key) return slot.entries[1].value;
    slot.entries[1] = slot.entries[0];
    slot.entries[0] = Entry{key, compute(), 0.0};
    ++computed_;
    return slot.entries[0].value;
  }

  // TenthsCount rows of FunctionCount cells, in chunks of one page made (and
  // written, so zeroed) on their first lookup: a run touches only the rows of
  // the values it meets. A page of zeros that were merely allocated would be
  // read first and written later, and turning the kernel's shared zero page
  // into a page of one's own makes every core that runs the process flush
  // its address translations: with fifteen workers that cost more than the
  // lookups save.
  static constexpr int32_t RowsPerChunk = 16;  // 16 rows of 32 cells: 4 KiB
  static constexpr int32_t ChunkCount = (TenthsCount + RowsPerChunk - 1) / RowsPerChunk;
  uint64_t* newChunk();
  std::unique_ptr<uint64_t*[]> rowChunks_;
  std::vector<std::unique_ptr<uint64_t[]>> chunkStore_;
  std::unique_ptr<Hashed> hashed_;
  int64_t computed_ = 0;
};

}  // namespace biomasse
