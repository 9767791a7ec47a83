// The batch run inside another program's process (the R package, the Python
// module): the program's own runBatch over the system's file system and
// clock, into a MemoryTableSink (value_table.h), with the options a library
// caller gives, and everything the CLI would print returned as values.
//
// runInMemory runs the batch on a thread of its own and calls poll() on the
// calling thread every pollInterval (50 ms) until the run is done: the glue asks its
// language there whether the user pressed Ctrl+C (R_CheckUserInterrupt,
// PyErr_CheckSignals may only be called on the main thread) and returns
// true to stop the run before its next file. Out of memory (std::bad_alloc)
// anywhere in the run, or while the result is made, becomes a status of kind
// Exhausted with its German message; no exception leaves these functions.
//
// Nothing is written into the data directory or anywhere else; no window
// opens; nothing is printed.
//
// Thread-safety: one call per run; the calls of different runs are
// independent. poll() is called on the calling thread only.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "embed/value_table.h"
#include "run/batch.h"
#include "run/run_status.h"

namespace biomasse {

// Interrupts set by the glue: received() reads the flag, which any thread
// may set.
class FlagInterrupts final : public Interrupts {
 public:
  static constexpr int UserInterrupt = 1;
  int received() override { return flag_.load() ? UserInterrupt : 0; }
  std::string name(int interrupt) override;
  int exitStatus(int interrupt) override;
  void set() { flag_.store(true); }
  bool isSet() const { return flag_.load(); }

 private:
  std::atomic<bool> flag_{false};
};

// The plots' areas of a run, as a library caller gives them.
struct MemoryAreas {
  enum class Kind { None, One, ByName, Table };
  Kind kind = Kind::None;
  double areaHa = 0;                                   // One: every plot's
  std::vector<std::pair<std::string, double>> byName;  // ByName: name (UTF-8) -> area, as an area table's rows
  std::string tablePath;                               // Table: the path of an area table (as --flaechen)
};

struct MemoryRunOptions {
  std::string dataDir;
  MemoryTable table = MemoryTable::Wide;
  MemoryAreas areas;
  Precision precision = Precision::Legacy;
  int jobs = 0;  // 0: one per core
  int64_t maxFiles = MaxFiles;
  // How messages name the areas given by name ("areas" in R and Python).
  std::string areasArgumentName = "areas";
  std::chrono::milliseconds pollInterval{50};  // how often poll() is called
};

// A warning of the run, without prefix.
struct RunWarning {
  std::string message;  // German, UTF-8
};

struct MemoryRun {
  RunStatus status;                  // ok, or why there is no table (message without prefix)
  std::vector<RunWarning> warnings;  // in the order the run gave them
  RunSummary summary;
  std::unique_ptr<MemoryTableSink> table;  // the rows and the run's record; set when status is ok
  std::string version;                     // the program's version
  bool interrupted = false;                // poll() asked the run to stop
};

// The run; poll() returns true to interrupt it (it may be empty).
MemoryRun runInMemory(const MemoryRunOptions& options, const std::function<bool()>& poll);
// The same over a file system and clock of the caller's (the tests' fakes).
MemoryRun runInMemory(const MemoryRunOptions& options, FileSystem& fs, Clock& clock, const std::function<bool()>& poll);

// Runs work on a thread of its own and calls poll() on this thread every
// interval until it is done; when poll() returns true, interrupts is set
// (once). A std::bad_alloc thrown by work is returned as the Exhausted
// status. For the glue's other long calls (reading a result table).
RunStatus runPolling(const std::function<RunStatus()>& work, const std::function<bool()>& poll,
                     FlagInterrupts& interrupts, std::chrono::milliseconds interval = std::chrono::milliseconds(50));

// The status for an out-of-memory at this boundary.
RunStatus outOfMemoryStatus();

}  // namespace biomasse
