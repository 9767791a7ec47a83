/*
 * Runs the batch on a worker thread while the calling thread polls, and gathers status, warnings,
 * summary and table into one MemoryRun. The options are first turned into RunOptions; areas given
 * by name become the text of an area table, which a file system wrapper serves under the
 * argument's name. runPolling then starts the work, sets the shared interrupt flag when poll asks
 * for it, and joins the thread. Display, sink and summary are filled by the run and may be read
 * only after that join.
 */
#include "embed/embedded_run.h"

#include <cstring>
#include <future>
#include <new>
#include <thread>

#include "biomass/elementary_memo.h"
#include "build_info.h"
#include "display/display.h"
#include "embed/arguments.h"
#include "platform/system.h"
#include "run/messages.h"

namespace biomasse {

namespace {

// Collects what the run would show: its warnings, in order.
class CollectingDisplay final : public Display {
 public:
  void showStart(const std::string&) override {}
  void showPass(const PassScreen&) override {}
  // 1,000,000 ms is nearly 17 minutes between frames, as showPass discards them anyway.
  int frameIntervalMs() const override { return 1000000; }
  void showMessage(const std::string& text) override {
    warnings.push_back(RunWarning{messages::withoutWarningPrefix(text)});
  }
  // An error's text is kept as it comes; only showMessage has a prefix to strip.
  void showError(const std::string& text) override { warnings.push_back(RunWarning{text}); }
  void showFinished(const EndScreen&) override {}
  void waitForClose() override {}
  std::vector<RunWarning> warnings;
};

// An area table held in memory, read as any other through its name.
class TextFile final : public ReadableFile {
 public:
  // Only a reference is kept, so the WithAreaTable that owns the text must outlive each file
  // opened from it.
  explicit TextFile(const std::string& text) : text_(text) {}
  int64_t read(char* buffer, size_t capacity, std::string*, FailureKind*) override {
    // At the end the remainder is 0 and so is the result, which tells the reader to stop. Ten
    // bytes read with capacity 4 come as 4, 4, 2 and then 0.
    size_t n = std::min(capacity, text_.size() - at_);
    std::memcpy(buffer, text_.data() + at_, n);
    at_ += n;
    return static_cast<int64_t>(n);
  }

 private:
  const std::string& text_;
  size_t at_ = 0;
};

// The caller's file system with one more file: the area table made of the
// areas given by name, at a name that is no path (the argument's name), so
// that the run's messages about the table name the argument.
class WithAreaTable final : public FileSystem {
 public:
  WithAreaTable(FileSystem& base, std::string name, std::string text)
      : base_(base), name_(std::move(name)), text_(std::move(text)) {}

  bool listDirectory(const std::string& dir, std::vector<std::string>* names, std::string* error) override {
    return base_.listDirectory(dir, names, error);
  }
  EntryInfo inspect(const std::string& path) override {
    // The name is answered before the base is asked, so a real file called "areas" in the working
    // directory is hidden by the table.
    if (path == name_) return EntryInfo{EntryKind::RegularFile, FileIdentity{}, ""};
    return base_.inspect(path);
  }
  std::unique_ptr<ReadableFile> openForReading(const std::string& path, std::string* error,
                                               FailureKind* kind) override {
    if (path == name_) return std::make_unique<TextFile>(text_);
    return base_.openForReading(path, error, kind);
  }
  std::unique_ptr<AppendTarget> openForAppending(const std::string& path, std::string* error) override {
    return base_.openForAppending(path, error);
  }
  std::unique_ptr<AtomicFile> createAtomically(const std::string& path, const std::string& permissionsOf,
                                               std::string* error) override {
    return base_.createAtomically(path, permissionsOf, error);
  }
  OutputPlace locateOutput(const std::string& path) override { return base_.locateOutput(path); }
  std::vector<std::string> removeStaleTemporaries(const std::string& path) override {
    return base_.removeStaleTemporaries(path);
  }
  std::unique_ptr<ReplaceLock> lockReplacing(const std::string& path, std::string* error) override {
    return base_.lockReplacing(path, error);
  }
  std::string absolutePath(const std::string& path) override {
    // The name must stay as it is: made absolute, it would no longer equal name_ on opening, and
    // messages would show a path instead of the argument.
    return path == name_ ? name_ : base_.absolutePath(path);
  }
  std::string normalPath(const std::string& path) override { return base_.normalPath(path); }
  std::string joinPath(const std::string& dir, std::string_view name) override { return base_.joinPath(dir, name); }

 private:
  FileSystem& base_;
  const std::string name_;
  const std::string text_;
};

}  // namespace

std::string FlagInterrupts::name(int) { return messages::userInterruptName(); }
// 130 is the shell's convention for a program ended by Ctrl+C: 128 plus signal number 2.
int FlagInterrupts::exitStatus(int) { return 130; }

RunStatus outOfMemoryStatus() { return RunStatus::exhausted(messages::outOfMemory()); }

RunStatus runPolling(const std::function<RunStatus()>& work, const std::function<bool()>& poll,
                     FlagInterrupts& interrupts, std::chrono::milliseconds interval) {
  std::promise<RunStatus> promise;
  std::future<RunStatus> done = promise.get_future();
  std::thread thread;
  try {
    // The lambda borrows promise and work by reference, so this function must not return before
    // the thread is joined.
    thread = std::thread([&] {
      // An exception leaving a thread's function ends the whole process, so it is turned into a
      // status here. std::bad_alloc is caught first because it is a std::exception too.
      try {
        promise.set_value(work());
      } catch (const std::bad_alloc&) {
        promise.set_value(outOfMemoryStatus());
      } catch (const std::exception& error) {  // a thread the run could not start, say
        promise.set_value(RunStatus::exhausted(messages::threadUnstartable(error.what())));
      }
      // A run that could start no thread of its own worked here.
      ElementaryMemo::releaseThisThread();
    });
  } catch (const std::bad_alloc&) {
    // No thread was started, so there is nothing to join and the promise stays unused.
    return outOfMemoryStatus();
  } catch (const std::system_error& error) {
    return RunStatus::exhausted(messages::threadUnstartable(error.what()));
  }
  // wait_for returns as soon as the status is there, so work shorter than one interval is never
  // polled. After the flag is set the loop goes on waiting, since the work has to notice the flag
  // and end by itself.
  while (done.wait_for(interval) != std::future_status::ready) {
    if (!interrupts.isSet() && poll && poll()) interrupts.set();
  }
  // The status is ready before the thread has released its memo; the join waits for that as well.
  thread.join();
  return done.get();
}

MemoryRun runInMemory(const MemoryRunOptions& options, const std::function<bool()>& poll) {
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::unique_ptr<Clock> clock = makeSystemClock();
  return runInMemory(options, *fs, *clock, poll);
}

MemoryRun runInMemory(const MemoryRunOptions& options, FileSystem& fs, Clock& clock,
                      const std::function<bool()>& poll) {
  MemoryRun result;
  result.version = build::Version;
  try {
    RunOptions run;
    run.dataDir = options.dataDir;
    run.precision = options.precision;
    // hardware_concurrency may return 0 when the number of cores is unknown, hence at least 1.
    run.jobs = options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    run.maxFiles = options.maxFiles;
    run.format = options.table == MemoryTable::Long ? TableFormat::Long : TableFormat::Csv;
    // Declared outside the switch because the run reads through it until runPolling returns.
    std::unique_ptr<FileSystem> withAreas;
    switch (options.areas.kind) {
      case MemoryAreas::Kind::One:
        run.plotAreaHa = options.areas.areaHa;
        break;
      case MemoryAreas::Kind::Table:
        run.areasPath = options.areas.tablePath;
        break;
      case MemoryAreas::Kind::ByName:
        run.areasPath = options.areasArgumentName;
        withAreas = std::make_unique<WithAreaTable>(fs, run.areasPath, areaTableText(options.areas.byName));
        break;
      case MemoryAreas::Kind::None:
        break;
    }
    FlagInterrupts interrupts;
    CollectingDisplay display;
    // hasAreas looks at the options filled in above, so the sink can be made only after the
    // switch.
    auto sink = std::make_unique<MemoryTableSink>(options.table, hasAreas(run));
    RunSystem system{withAreas ? *withAreas : fs, clock, interrupts};
    result.status = runPolling([&] { return runBatch(run, system, display, &result.summary, *sink); }, poll, interrupts,
                               options.pollInterval);
    // The run's own out-of-memory text speaks of files and of ulimit; a
    // caller in memory gets the one of its kind.
    if (result.status.kind == StatusKind::Exhausted && result.status.message == messages::runOutOfMemory()) {
      result.status = outOfMemoryStatus();
    }
    // This says that poll asked for a stop, not that the run obeyed: a run that ended before it
    // saw the flag can be ok and have its table.
    result.interrupted = interrupts.isSet();
    result.warnings = std::move(display.warnings);
    // For any other status the sink, with whatever it kept, is freed at the end of this block.
    if (result.status.ok()) result.table = std::move(sink);
  } catch (const std::bad_alloc&) {
    result.table.reset();
    result.status = outOfMemoryStatus();
  }
  return result;
}

}  // namespace biomasse
