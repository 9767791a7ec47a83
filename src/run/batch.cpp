#include "run/batch.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "biomass/elementary_memo.h"
#include "output/wide_csv.h"
#include "platform/path_text.h"
#include "run/display_pacing.h"
#include "run/messages.h"
#include "run/ordered_pipeline.h"
#include "run/output_check.h"
#include "run/run_areas.h"
#include "run/run_record.h"
#include "run/tree_file.h"

namespace biomasse {

const char* formatName(TableFormat format) {
  switch (format) {
    case TableFormat::Csv:
      return "csv";
    case TableFormat::Long:
      return "long";
    case TableFormat::Legacy:
      break;
  }
  return "legacy";
}

bool hasAreas(const RunOptions& options) { return options.plotAreaHa > 0 || !options.areasPath.empty(); }

std::string tablePath(const RunOptions& options, FileSystem& fs) {
  return options.outputPath.empty() ? fs.joinPath(options.dataDir, ResultFileName) : options.outputPath;
}

namespace {

// The per-tree rows that the files in flight may hold in all, and the least
// any one file may hold.
constexpr size_t TreeRowsInFlight = size_t{32} << 20;
constexpr size_t MinTreeBudget = size_t{64} << 10;

// One run, phase by phase. Each phase returns the status to end the run
// with, or an ok status to go on. The phases' helpers own the rest: the
// areas (RunAreas), the per-tree file (TreeFile), what the log, the report
// and the description tell (RunRecord) and when the progress is shown
// (DisplayPacing).
class BatchRun {
 public:
  BatchRun(const RunOptions& options, const RunSystem& system, Display& display, RunSummary* summary, TableSink& sink,
           bool sinkOfOptions)
      : options_(options),
        fs_(system.fileSystem),
        interrupts_(system.interrupts),
        display_(display),
        summary_(summary),
        sink_(sink),
        sinkOfOptions_(sinkOfOptions),
        systemClock_(system.clock),
        clock_(system.clock),
        record_(options, *summary),
        notices_(display, summary->warnings, summary->diagnostics, record_.notes()),
        sinkContext_{fs_, display, interrupts_, clock_, summary->warnings},
        areas_(fs_, options),
        trees_(fs_, options, interrupts_),
        pacing_(display, clock_),
        threads_(std::max(1, options.jobs), &ElementaryMemo::releaseThisThread) {}

  RunStatus run() {
    for (RunStatus (BatchRun::*phase)() :
         {&BatchRun::selectInputs, &BatchRun::checkOutputFiles, &BatchRun::readAreas, &BatchRun::openOutputs,
          &BatchRun::chooseFiles, &BatchRun::computeAndWrite, &BatchRun::finish}) {
      RunStatus status = (this->*phase)();
      if (!status.ok()) return status;
    }
    return RunStatus{};
  }

 private:
  // Workers turn files into finished rows in these slots.
  struct Slot {
    FileRows rows;
    bool ok = false;
    std::string error;
    FailureKind failure = FailureKind::File;
  };

  // Outputs that would overwrite one another or an input are a usage error,
  // found before any file is created. (A sink of the caller's is no file.)
  RunStatus checkOutputFiles() {
    std::vector<OutputFile> outputs = outputFilesOf(options_, tablePath(options_, fs_));
    if (!sinkOfOptions_) {
      std::erase_if(outputs, [](const OutputFile& output) {
        return output.role == OutputRole::Table || output.role == OutputRole::DefaultTable ||
               output.role == OutputRole::Description;
      });
    }
    inputs_.reserve(selection_.entries.size() + 1);
    for (const InputEntry& entry : selection_.entries) {
      if (entry.identity.known) inputs_.push_back({entry.path, entry.identity});
    }
    if (!options_.areasPath.empty()) {
      inputs_.push_back({options_.areasPath, fs_.inspect(options_.areasPath).identity, InputKind::AreaTable});
    }
    std::string conflict = checkOutputs(fs_, options_.dataDir, inputs_, outputs);
    if (!conflict.empty()) return RunStatus::usage(conflict);
    for (const OutputFile& output : outputs) passedOutputs_.push_back(checkedIdentity(fs_, output.path));
    return RunStatus{};
  }

  // The data directory listed and the run's files chosen from it, once
  // (input_selection.h), before any output is opened.
  RunStatus selectInputs() {
    if (RunStatus status = listInputs(fs_, options_.dataDir, &names_); !status.ok()) return status;
    // No more threads than entries: a run over a few files with many
    // workers asked for starts only those it can use.
    threads_.limit(static_cast<int>(std::min<size_t>(names_.size(), static_cast<size_t>(MaxJobs))));
    ownFiles_ = ownFiles();
    choose();
    return RunStatus{};
  }

  // The run's own files as they are now, which are no tree lists: the table
  // and its description (with a caller's sink the table the program writes
  // there), the per-tree file and the area table.
  std::vector<FileIdentity> ownFiles() {
    std::vector<std::string> paths = {options_.treesPath, options_.areasPath};
    if (options_.outputPath != "-") {
      paths.push_back(tablePath(options_, fs_));
      if (sinkOfOptions_ && options_.format != TableFormat::Legacy) paths.push_back(tablePath(options_, fs_) + ".json");
    }
    std::vector<FileIdentity> files;
    for (const std::string& path : paths) {
      if (path.empty()) continue;
      EntryInfo info = fs_.inspect(path);
      if (info.kind == EntryKind::RegularFile && info.identity.known) files.push_back(info.identity);
    }
    return files;
  }

  void choose() {
    selection_ = chooseInputs(fs_, options_.dataDir, names_, options_.maxFiles, threads_, std::max(1, options_.jobs),
                              ownFiles_);
  }

  // The area table, read and checked before anything is created: every
  // problem of its rows, and every file of the run without an area, ends the
  // run as a usage error (exit status 2).
  RunStatus readAreas() { return areas_.assign(selection_.files); }

  // The log's, report's and per-tree file's temporary files first, so that a
  // path that cannot be written ends the run before the table is touched;
  // then the table.
  RunStatus openOutputs() {
    if (int interrupt = interrupts_.received()) return interruptedBeforeWriting(interrupt);
    removeStaleTemporaries();
    RunStatus record = record_.create(fs_), trees = trees_.create();
    if (!record.ok() || !trees.ok()) {
      return RunStatus::output(record.message + (record.ok() || trees.ok() ? "" : "\n") + trees.message);
    }
    if (RunStatus status = sink_.open(sinkContext_); !status.ok()) return status;
    // What the opened files reach, once more before their first byte.
    std::vector<OpenedOutput> opened = {{OutputRole::Log, options_.logPath, record_.logTarget()},
                                        {OutputRole::Report, options_.reportPath, record_.reportTarget()},
                                        {OutputRole::Trees, options_.treesPath, trees_.target()}};
    if (sinkOfOptions_) {
      for (const FileIdentity& file : sink_.files())
        opened.push_back({OutputRole::Table, tablePath(options_, fs_), file});
    }
    if (std::string changed = checkOpenedOutputs(inputs_, passedOutputs_, opened); !changed.empty()) {
      sink_.abandon();
      return RunStatus::output(changed);
    }
    display_.showStart(fs_.absolutePath(options_.dataDir));
    return RunStatus{};
  }

  // Temporary files that killed runs left beside the outputs go, each noted.
  void removeStaleTemporaries() {
    std::vector<std::string> paths = {options_.logPath, options_.reportPath, options_.treesPath};
    if (sinkOfOptions_ && options_.format != TableFormat::Legacy) {
      paths.push_back(tablePath(options_, fs_));
      paths.push_back(tablePath(options_, fs_) + ".json");
    }
    for (const std::string& path : paths) {
      if (path.empty()) continue;
      for (const std::string& removed : fs_.removeStaleTemporaries(path)) {
        notices_.show(messages::staleTemporaryRemoved(removed));
        record_.note(removed, messages::staleTemporaryKind());
      }
    }
  }

  // The files of the run, told: the selection and its warnings, the options
  // that no output shows. The table as opened is the run's own file too
  // (standard output redirected into the data directory): when it is among
  // the files chosen, they are chosen again without it, and a file that then
  // comes in without an area ends the run before it writes.
  RunStatus chooseFiles() {
    record_.started(systemClock_);
    warnOfOutputsInsideDataDir();
    if (sinkOfOptions_ && takesOwnTable()) {
      for (const FileIdentity& file : sink_.files()) ownFiles_.push_back(file);
      choose();
      if (RunStatus status = areas_.assign(selection_.files); !status.ok()) {
        sink_.abandon();
        return status;
      }
    }
    tellSelection(selection_, notices_);
    files_ = selection_.files;
    record_.selected(selection_);
    warnOfOptionsWithoutOutput();
    areas_.warnOfUnusedRows(notices_);
    return RunStatus{};
  }

  bool takesOwnTable() const {
    for (const FileIdentity& table : sink_.files()) {
      if (std::find(ownFiles_.begin(), ownFiles_.end(), table) != ownFiles_.end()) continue;
      for (const InputEntry& file : selection_.files) {
        if (file.identity.known && file.identity == table) return true;
      }
    }
    return false;
  }

  // Areas or a dialect that no output shows.
  void warnOfOptionsWithoutOutput() {
    bool legacyOnly = options_.format == TableFormat::Legacy;
    if (hasAreas(options_) && legacyOnly && options_.reportPath.empty()) {
      notices_.warn(messages::areasWithoutOutput());
    }
    if (options_.csvDialect != CsvDialect::Standard && legacyOnly && options_.treesPath.empty()) {
      notices_.warn(messages::dialectWithoutCsv());
    }
  }

  // A log, report or table (other than the default one) that lies in the data
  // directory would be read as a tree list by the next run over it.
  void warnOfOutputsInsideDataDir() {
    FileIdentity dataDir = fs_.inspect(options_.dataDir).identity;
    if (!dataDir.known) return;
    auto inside = [&](const std::string& path) {
      if (path.empty()) return false;
      FileIdentity parent = fs_.inspect(parentDirectory(path)).identity;
      return parent.known && parent == dataDir;
    };
    if (inside(options_.logPath)) notices_.warn(messages::logInsideDataDir(options_.logPath, options_.dataDir));
    if (inside(options_.reportPath)) {
      notices_.warn(messages::reportInsideDataDir(options_.reportPath, options_.dataDir));
    }
    if (inside(options_.treesPath)) notices_.warn(messages::treesInsideDataDir(options_.treesPath, options_.dataDir));
    if (!sinkOfOptions_ || options_.outputPath == "-") return;
    const std::string path = tablePath(options_, fs_);
    if (options_.format != TableFormat::Legacy) {
      if (inside(path)) notices_.warn(messages::tableInsideDataDir(path, options_.dataDir));
      return;
    }
    std::vector<FileIdentity> table = sink_.files();
    if (options_.outputPath.empty() || table.empty() || !inside(path)) return;
    FileIdentity defaultTable = fs_.inspect(fs_.joinPath(options_.dataDir, ResultFileName)).identity;
    if (!(defaultTable.known && defaultTable == table.front())) {
      notices_.warn(messages::tableInsideDataDir(path, options_.dataDir));
    }
  }

  RunStatus computeAndWrite() {
    clock_.restart();
    pacing_.start(static_cast<int64_t>(files_.size()));
    if (int interrupt = interrupts_.received()) return interruptedBeforeWriting(interrupt);
    if (RunStatus status = sink_.begin(); !status.ok()) return status;
    if (RunStatus status = trees_.begin(); !status.ok()) return status;
    prepareNames();
    const int jobs = std::max(1, options_.jobs);
    std::vector<ReadBuffer> buffers(static_cast<size_t>(jobs));
    const FileRowOptions rowOptions = sink_.rowOptions();
    const int64_t filesBefore = summary_->filesProcessed, rowsBefore = summary_->rowsWritten;
    const int window = 8 * jobs + 8;
    // The per-tree rows the files in flight hold, TreeRowsInFlight in all: a
    // file with more has them written from a second reading in its turn.
    const size_t treeBudget = std::max(MinTreeBudget, TreeRowsInFlight / static_cast<size_t>(window));
    // Workers turn files into finished rows, which are taken in listing order
    // (runOrdered), so the table is the same for any number of workers. Eight
    // files in flight per worker: a worker that the system holds up for a
    // while (the machines are shared) does not stall the others, and the rows
    // held meanwhile are a few hundred kilobytes.
    bool completed = runOrdered<Slot>(
        threads_, static_cast<int64_t>(files_.size()), jobs, window,
        [&](int worker, int64_t index, Slot& slot) {
          size_t i = static_cast<size_t>(index);
          FileRowOptions options = rowOptions;
          // A sink that keeps the per-tree rows itself (a table in memory)
          // is given all of them; for the per-tree file the files in flight
          // hold at most the budget.
          options.trees = rowOptions.trees || trees_.open();
          if (!rowOptions.trees) options.treeBudget = treeBudget;
          options.dialect = options_.csvDialect;
          options.areaHa = areas_.areaOf(i);
          if (!csvFileNames_.empty()) {
            options.fileName = csvFileNames_[i];
            options.plotName = csvPlotNames_[i];
          }
          slot.ok = readFileRows(fs_, options_.precision, files_[i].path, plotNames_[i],
                                 &buffers[static_cast<size_t>(worker)], &slot.rows, &slot.error, options,
                                 &slot.failure);
        },
        [&](int64_t index, Slot& slot) { return takeFile(index, slot); });
    threads_.release();  // they end while the table is made durable
    int64_t filesWritten = 0;
    if (RunStatus status = sink_.drain(&filesWritten); !status.ok()) {
      // The files whose rows did not get into the table count as not processed.
      summary_->filesProcessed = filesBefore + filesWritten;
      summary_->rowsWritten = rowsBefore + filesWritten * sink_.rowsPerFile();
      return status;
    }
    if (!failure_.ok()) {
      sink_.abandon();
      return failure_;
    }
    pacing_.finish(completed);
    if (completed) return RunStatus{};
    return sink_.interrupted(interrupts_.received(), summary_->filesProcessed, static_cast<int64_t>(files_.size()));
  }

  // The names as the rows show them: the table's plot name, and for the CSV
  // files the file's name and the plot name in UTF-8.
  void prepareNames() {
    plotNames_.resize(files_.size());
    for (size_t i = 0; i < files_.size(); ++i) plotNames_[i] = plotNameOf(files_[i].name);
    if (sink_.rowOptions().format == TableFormat::Legacy && !sink_.rowOptions().trees && !trees_.open()) return;
    for (size_t i = 0; i < files_.size(); ++i) {
      csvFileNames_.push_back(csvFileName(files_[i].name));
      csvPlotNames_.push_back(csvPlotName(plotNames_[i]));
    }
  }

  // One file's rows, taken in listing order: false stops the run.
  bool takeFile(int64_t index, Slot& slot) {
    if (interrupts_.received() != 0) return false;  // before a file's rows, never inside them
    const size_t i = static_cast<size_t>(index);
    const InputEntry& file = files_[i];
    if (!slot.ok && slot.failure == FailureKind::Exhausted) {
      // Out of descriptors or memory: the next files would fare no better,
      // and skipping them would pass a broken run for a good one.
      failure_ = RunStatus::exhausted(messages::inputResourcesExhausted(file.path, slot.error, summary_->filesProcessed,
                                                                        static_cast<int64_t>(files_.size())));
      return false;
    }
    if (!slot.ok) {
      if (slot.error.empty()) slot.error = messages::notRegularFile();
      notices_.warn(messages::skippedVanished(file.path, slot.error));
      record_.skipped(file.path, messages::vanishedReason(slot.error));
      return true;
    }
    if (slot.rows.isTable) {
      // An earlier run's table among the input is no tree list.
      notices_.warn(messages::skippedTable(file.path));
      record_.skipped(file.path, messages::tableReason());
      return true;
    }
    // A file too big to hold its per-tree rows has them written now, before
    // the table gets its rows, so that a file changed in between ends the
    // run without them.
    if (!trees_.streamLeftOut(file.path, csvFileNames_.empty() ? "" : csvFileNames_[i], slot.rows, &failure_)) {
      return false;
    }
    notices_.addDiagnostics(file.path, slot.rows, sink_.rowOptions().format == TableFormat::Legacy);
    // The screen before the hand-over, which waits while the table's writes
    // are held up (a full disk, a pipe that is not read).
    pacing_.taking(index);
    if (!sink_.take(SinkFile{file.name, slot.rows, areas_.areaOf(i)})) return false;  // drain() says why
    if (RunStatus status = trees_.write(slot.rows); !status.ok()) {
      failure_ = std::move(status);
      return false;
    }
    // A CSV table has no rows for a file without tree lines (file_rows.h).
    const int64_t rows = hasTableRows(sink_.rowOptions().format, slot.rows) ? sink_.rowsPerFile() : 0;
    record_.processed(file, slot.rows, rows, areas_.reportValues(i, slot.rows.tonnes));
    return true;
  }

  // The per-tree file in place first, so that a failure leaves the earlier
  // table (a CSV table is then not renamed over it); then the table, the log
  // and the report.
  RunStatus finish() {
    if (RunStatus status = trees_.commit(); !status.ok()) {
      sink_.abandon();
      return status;
    }
    if (RunStatus status = sink_.commit(record_.facts(fs_)); !status.ok()) return status;
    notices_.finish(options_.logPath);
    summary_->elapsedMs = clock_.tick();
    summary_->tablePath = sink_.pathShown();
    return record_.write(fs_, sink_.pathShown(), sink_.rowOptions().format, clock_.elapsedMs() / 1000.0);
  }

  RunStatus interruptedBeforeWriting(int interrupt) {
    return RunStatus::interrupted(interrupts_.exitStatus(interrupt),
                                  messages::interrupted(interrupts_.name(interrupt), 0, 0, false));
  }

  const RunOptions& options_;
  FileSystem& fs_;
  Interrupts& interrupts_;
  Display& display_;
  RunSummary* summary_;
  TableSink& sink_;
  const bool sinkOfOptions_;  // the table is the options' own (-o, --format)
  Clock& systemClock_;
  RunClock clock_;
  RunRecord record_;
  RunNotices notices_;
  SinkContext sinkContext_;
  RunAreas areas_;
  TreeFile trees_;
  DisplayPacing pacing_;

  std::vector<std::string> names_;
  std::vector<InputFile> inputs_;            // what the run reads, which no output may reach
  std::vector<FileIdentity> passedOutputs_;  // the files the outputs reach, as the check passed them
  std::vector<FileIdentity> ownFiles_;
  InputSelection selection_;
  std::vector<InputEntry> files_;
  std::vector<std::string> plotNames_, csvFileNames_, csvPlotNames_;
  RunStatus failure_;  // a failure of the per-tree file while the rows are taken
  // Started with the run, while the data directory is listed; ended first
  // (declared last), when their work is long done.
  WorkerThreads threads_;
};

}  // namespace

RunStatus runBatch(const RunOptions& options, const RunSystem& system, Display& display, RunSummary* summary,
                   TableSink& sink) {
  *summary = RunSummary{};
  try {
    return BatchRun(options, system, display, summary, sink, false).run();
  } catch (const std::bad_alloc&) {
    return RunStatus::exhausted(messages::runOutOfMemory());  // the run's temporary files went with it
  }
}

RunStatus runBatch(const RunOptions& options, const RunSystem& system, Display& display, RunSummary* summary) {
  std::unique_ptr<TableSink> sink = makeTableSink(options.format, options.precision,
                                                  tablePath(options, system.fileSystem),
                                                  CsvTableForm{options.csvDialect, hasAreas(options)});
  *summary = RunSummary{};
  try {
    return BatchRun(options, system, display, summary, *sink, true).run();
  } catch (const std::bad_alloc&) {
    return RunStatus::exhausted(messages::runOutOfMemory());  // the run's temporary files went with it
  }
}

}  // namespace biomasse
