#include "run/batch.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "input/area_table.h"
#include "output/csv_text.h"
#include "output/number_format.h"
#include "output/report_figures.h"
#include "output/report_log.h"
#include "output/report_page.h"
#include "output/tree_csv.h"
#include "output/wide_csv.h"
#include "run/messages.h"
#include "run/ordered_pipeline.h"
#include "run/output_check.h"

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

// The directory a path names its file in: what stands before the last
// separator ("/", and "\\" as on Windows), "." when there is none.
std::string parentDirectory(const std::string& path) {
  size_t separator = path.find_last_of("/\\");
  if (separator == std::string::npos) return ".";
  if (separator == 0 || path[separator - 1] == ':') return path.substr(0, separator + 1);  // "/", "C:\\"
  return path.substr(0, separator);
}

// One run, phase by phase. Each phase returns the status to end the run
// with, or an ok status to go on.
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
        keepsReportData_(!options.logPath.empty() || !options.reportPath.empty()),
        notices_(display, summary->warnings, summary->diagnostics, keepsReportData_ ? &reportData_ : nullptr),
        sinkContext_{fs_, display, interrupts_, clock_, summary->warnings} {}

  RunStatus run() {
    for (RunStatus (BatchRun::*phase)() :
         {&BatchRun::checkOutputFiles, &BatchRun::selectInputs, &BatchRun::readAreas, &BatchRun::openOutputs,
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
    std::string conflict = checkOutputs(fs_, options_.dataDir, outputs);
    if (conflict.empty()) return RunStatus{};
    return RunStatus::usage(conflict);
  }

  RunStatus selectInputs() { return listInputs(fs_, options_.dataDir, &names_); }

  // The area table, read and checked before anything is created: every
  // problem of its rows, and every tree list of the run without an area, ends
  // the run as a usage error (exit status 2).
  RunStatus readAreas() {
    if (options_.areasPath.empty()) return RunStatus{};
    std::string bytes, error;
    if (!readWholeFile(options_.areasPath, &bytes, &error)) {
      return RunStatus::input(messages::areaTableUnreadable(options_.areasPath, error));
    }
    std::vector<AreaProblem> problems;
    AreaTable table = parseAreaTable(bytes, &problems);
    if (!problems.empty()) {
      std::string text;
      for (const AreaProblem& problem : problems) {
        text += (text.empty() ? "" : "\n") + messages::areaProblem(options_.areasPath, problem);
      }
      return RunStatus::inputOfCall(text);
    }
    std::vector<InputEntry> candidates = likelyTreeLists();
    std::vector<std::string> fileNames, plotNames;
    for (const InputEntry& entry : candidates) {
      fileNames.push_back(csvFileName(entry.name));
      plotNames.push_back(csvPlotName(plotNameOf(entry.name)));
    }
    AreaAssignment assignment = assignAreas(table, fileNames, plotNames);
    if (!assignment.missing.empty()) {
      std::vector<std::string> paths;
      for (size_t index : assignment.missing) {
        if (needsArea(candidates[index].path)) paths.push_back(candidates[index].path);
      }
      if (!paths.empty()) return RunStatus::inputOfCall(messages::areasMissing(options_.areasPath, paths));
    }
    for (size_t i = 0; i < candidates.size(); ++i) areaByName_[candidates[i].name] = assignment.areaHa[i];
    unusedAreas_ = assignment.unused;
    return RunStatus{};
  }

  // The entries the run will take as tree lists, as far as can be told before
  // the outputs are opened: the first maxFiles regular files that are none of
  // the outputs as they stand now (chooseInputs decides, once they are open)
  // (needsArea tells which of them need an area).
  std::vector<InputEntry> likelyTreeLists() {
    std::vector<FileIdentity> outputs;
    std::vector<std::string> written = {options_.treesPath, options_.areasPath};
    if (sinkOfOptions_ && options_.outputPath != "-") {
      written.push_back(tablePath(options_, fs_));
      if (options_.format != TableFormat::Legacy) written.push_back(tablePath(options_, fs_) + ".json");
    }
    for (const std::string& path : written) {
      if (path.empty()) continue;
      EntryInfo info = fs_.inspect(path);
      if (info.kind == EntryKind::RegularFile && info.identity.known) outputs.push_back(info.identity);
    }
    std::vector<InputEntry> files;
    for (const std::string& name : names_) {
      if (static_cast<int64_t>(files.size()) >= options_.maxFiles) break;
      std::string path = fs_.joinPath(options_.dataDir, name);
      EntryInfo info = fs_.inspect(path);
      if (info.kind != EntryKind::RegularFile) continue;
      if (info.identity.known && std::find(outputs.begin(), outputs.end(), info.identity) != outputs.end()) continue;
      files.push_back({name, std::move(path)});
    }
    return files;
  }

  // Whether a file without an area in the area table is a plot that needs
  // one: read as the workers read it, not a table an earlier run left and
  // with tree lines of the periods 1 to 11 (a file without them gets no CSV
  // rows). Read only for the files the table does not name.
  bool needsArea(const std::string& path) {
    ReadBuffer buffer;
    FileRows rows;
    std::string error;
    FailureKind kind = FailureKind::File;
    FileRowOptions options;
    options.tableText = false;
    if (!readFileRows(fs_, options_.precision, path, "", &buffer, &rows, &error, options, &kind)) return true;
    return rows.hasTreeLines() && !rows.isTable;
  }

  bool readWholeFile(const std::string& path, std::string* bytes, std::string* error) {
    FailureKind kind = FailureKind::File;  // any failure ends the run
    std::unique_ptr<ReadableFile> file = fs_.openForReading(path, error, &kind);
    if (!file) {
      if (error->empty()) *error = messages::notRegularFile();
      return false;
    }
    char buffer[16 * 1024];
    for (;;) {
      int64_t n = file->read(buffer, sizeof buffer, error, &kind);
      if (n < 0) return false;
      if (n == 0) return true;
      bytes->append(buffer, static_cast<size_t>(n));
    }
  }

  // After the files are chosen: each file's area, and the warning for the
  // table's rows that no file takes. A file that came in after the table was
  // checked has no area: the run ends before it writes. Areas or a dialect
  // that no output shows are warned about.
  RunStatus takeAreas() {
    bool legacyOnly = options_.format == TableFormat::Legacy;
    if (hasAreas(options_) && legacyOnly && options_.reportPath.empty()) {
      notices_.warn(messages::areasWithoutOutput());
    }
    if (options_.csvDialect != CsvDialect::Standard && legacyOnly && options_.treesPath.empty()) {
      notices_.warn(messages::dialectWithoutCsv());
    }
    if (options_.areasPath.empty()) return RunStatus{};
    std::vector<std::string> missing;
    areas_.clear();
    for (const InputEntry& file : files_) {
      auto found = areaByName_.find(file.name);
      areas_.push_back(found == areaByName_.end() ? 0.0 : found->second);
      if (found == areaByName_.end() && needsArea(file.path)) missing.push_back(file.path);
    }
    if (!missing.empty()) {
      sink_.abandon();
      return RunStatus::inputOfCall(messages::areasMissing(options_.areasPath, missing));
    }
    if (unusedAreas_ > 0) notices_.warn(messages::areasUnused(options_.areasPath, unusedAreas_));
    return RunStatus{};
  }

  // The area of file i of the run in hectares; 0 without areas.
  double areaOf(size_t i) const { return options_.areasPath.empty() ? options_.plotAreaHa : areas_[i]; }

  // What the report shows of a file: its values per hectare when it has an
  // area, else its tonnes.
  PlotTonnes reportValues(size_t i, const PlotTonnes& tonnes) const {
    if (!hasAreas(options_)) return tonnes;
    PlotTonnes values;
    for (size_t period = 0; period < values.size(); ++period) values[period] = perHectare(tonnes[period], areaOf(i));
    return values;
  }

  // The log's, report's and per-tree file's temporary files first, so that a
  // path that cannot be written ends the run before the table is touched;
  // then the table.
  RunStatus openOutputs() {
    if (int interrupt = interrupts_.received()) return interruptedBeforeWriting(interrupt);
    std::string error, failures;
    auto create = [&](const std::string& path, std::unique_ptr<AtomicFile>* file,
                      std::string (*uncreatable)(const std::string&, const std::string&)) {
      if (path.empty() || (*file = fs_.createAtomically(path, &error))) return;
      failures += (failures.empty() ? "" : "\n") + uncreatable(path, error);
    };
    create(options_.logPath, &log_, messages::logUncreatable);
    create(options_.reportPath, &report_, messages::reportUncreatable);
    create(options_.treesPath, &trees_, messages::treesUncreatable);
    if (!failures.empty()) return RunStatus::output(failures);
    if (RunStatus status = sink_.open(sinkContext_); !status.ok()) return status;
    display_.showStart(fs_.absolutePath(options_.dataDir));
    return RunStatus{};
  }

  // The files of the run, in listing order (input_selection.h).
  RunStatus chooseFiles() {
    // The run's own files are no tree lists: what it writes, and the area
    // table; with a caller's sink also the table the program writes there.
    std::vector<FileIdentity> ownFiles = sink_.files();
    const std::string programsTable = sinkOfOptions_ ? "" : tablePath(options_, fs_);
    for (const std::string& path : {options_.treesPath, options_.areasPath, programsTable}) {
      if (path.empty()) continue;
      EntryInfo info = fs_.inspect(path);
      if (info.kind == EntryKind::RegularFile && info.identity.known) ownFiles.push_back(info.identity);
    }
    reportData_.startedAt = systemClock_.localDateTime();
    startedAt_ = systemClock_.localNow();
    warnOfOutputsInsideDataDir();
    InputSelection selection = chooseInputs(fs_, options_.dataDir, names_, options_.maxFiles,
                                            std::min(4, std::max(1, options_.jobs)), ownFiles, notices_);
    files_ = std::move(selection.files);
    summary_->filesSkipped += static_cast<int64_t>(selection.skipped.size());
    summary_->filesLeftOut = selection.leftOut;
    summary_->leftOutPaths = selection.leftOutPaths;
    reportData_.leftOut = std::move(selection.leftOutPaths);
    reportData_.skipped = std::move(selection.skipped);
    return takeAreas();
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
    lastFrame_ = clock_.nowMs();
    if (int interrupt = interrupts_.received()) return interruptedBeforeWriting(interrupt);
    if (RunStatus status = sink_.begin(); !status.ok()) return status;
    std::string error;
    if (trees_ && !trees_->write(csvHeaderLine(treeCsvColumns(), options_.csvDialect), &error)) {
      return RunStatus::output(messages::treesWriteFailed(options_.treesPath, error));
    }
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
        static_cast<int64_t>(files_.size()), jobs, window,
        [&](int worker, int64_t index, Slot& slot) {
          size_t i = static_cast<size_t>(index);
          FileRowOptions options = rowOptions;
          // A sink that keeps the per-tree rows itself (a table in memory)
          // is given all of them; for the per-tree file the files in flight
          // hold at most the budget.
          options.trees = rowOptions.trees || trees_ != nullptr;
          if (!rowOptions.trees) options.treeBudget = treeBudget;
          options.dialect = options_.csvDialect;
          options.areaHa = areaOf(i);
          if (!csvFileNames_.empty()) {
            options.fileName = csvFileNames_[i];
            options.plotName = csvPlotNames_[i];
          }
          slot.ok = readFileRows(fs_, options_.precision, files_[i].path, plotNames_[i],
                                 &buffers[static_cast<size_t>(worker)], &slot.rows, &slot.error, options,
                                 &slot.failure);
        },
        [&](int64_t index, Slot& slot) { return takeFile(index, slot); });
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
    // Always the final state; after an interrupt drawn again even when it is
    // on the screen already, over the terminal's echo of the ^C.
    if (lastIndex_ != shownIndex_ || (!completed && lastIndex_ >= 0)) showScreen(lastIndex_);
    if (completed) return RunStatus{};
    return sink_.interrupted(interrupts_.received(), summary_->filesProcessed, static_cast<int64_t>(files_.size()));
  }

  // The names as the rows show them: the table's plot name, and for the CSV
  // files the file's name and the plot name in UTF-8.
  void prepareNames() {
    plotNames_.resize(files_.size());
    for (size_t i = 0; i < files_.size(); ++i) plotNames_[i] = plotNameOf(files_[i].name);
    if (sink_.rowOptions().format == TableFormat::Legacy && !sink_.rowOptions().trees && !trees_) return;
    for (size_t i = 0; i < files_.size(); ++i) {
      csvFileNames_.push_back(csvFileName(files_[i].name));
      csvPlotNames_.push_back(csvPlotName(plotNames_[i]));
    }
  }

  // One file's rows, taken in listing order: false stops the run.
  bool takeFile(int64_t index, Slot& slot) {
    if (interrupts_.received() != 0) return false;  // before a file's rows, never inside them
    const InputEntry& file = files_[static_cast<size_t>(index)];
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
      ++summary_->filesSkipped;
      reportData_.skipped.push_back({file.path, messages::vanishedReason(slot.error)});
      return true;
    }
    if (slot.rows.isTable) {
      // An earlier run's table among the input is no tree list.
      notices_.warn(messages::skippedTable(file.path));
      ++summary_->filesSkipped;
      reportData_.skipped.push_back({file.path, messages::tableReason()});
      return true;
    }
    // A file too big to hold its per-tree rows has them written now, before
    // the table gets its rows, so that a file changed in between ends the
    // run without them.
    if (slot.rows.treesLeftOut && !streamTrees(index, slot.rows)) return false;
    notices_.addDiagnostics(file.path, slot.rows);
    // The screen before the hand-over, which waits while the table's writes
    // are held up (a full disk, a pipe that is not read).
    lastIndex_ = index;
    uint32_t now = clock_.nowMs();
    if (static_cast<int32_t>(now - lastFrame_) >= display_.frameIntervalMs()) {
      showScreen(index);
      lastFrame_ = now;
    }
    if (!sink_.take(SinkFile{file.name, slot.rows})) return false;  // drain() says why
    std::string error;
    if (trees_ && !slot.rows.treesLeftOut && !trees_->write(slot.rows.treeText, &error)) {
      failure_ = RunStatus::output(messages::treesWriteFailed(options_.treesPath, error));
      return false;
    }
    ++summary_->filesProcessed;
    // A CSV table has no rows for a file without tree lines (file_rows.h).
    const bool hasRows = slot.rows.hasTreeLines() || sink_.rowOptions().format == TableFormat::Legacy;
    summary_->rowsWritten += hasRows ? sink_.rowsPerFile() : 0;
    if (!slot.rows.hasTreeLines()) withoutTreeLines_.push_back(file.path);
    if (!options_.reportPath.empty()) {
      if (slot.rows.hasTreeLines()) {
        reportData_.addPlot(file.name, reportValues(static_cast<size_t>(index), slot.rows.tonnes));
      } else {
        reportData_.addPlotWithoutTreeLines(file.name);
      }
    }
    return true;
  }

  // Writes the per-tree rows of a file from a second reading of it, in
  // pieces; the file must give the rows of the first. False sets failure_,
  // or leaves it when an interrupt stopped the writing (the file's rows are
  // then not taken, as if the interrupt had come before them).
  bool streamTrees(int64_t index, const FileRows& rows) {
    const size_t i = static_cast<size_t>(index);
    FileRowOptions options;
    options.trees = true;
    options.fileName = csvFileNames_[i];
    std::string error;
    bool changed = false;
    auto write = [&](std::string_view piece) { return interrupts_.received() == 0 && trees_->write(piece, &error); };
    if (streamTreeRows(fs_, options_.precision, files_[i].path, rows, &streamBuffer_, options, write, &changed,
                       &error)) {
      return true;
    }
    if (!changed && interrupts_.received() != 0) return false;
    failure_ = changed ? RunStatus::input(messages::inputChangedDuringRun(files_[i].path))
                       : RunStatus::output(messages::treesWriteFailed(options_.treesPath, error));
    return false;
  }

  void showScreen(int64_t index) {
    const double fileCount = static_cast<double>(files_.size());
    const double elapsedMs = clock_.now();
    PassScreen screen;
    screen.fileNumber = formatDisplayNumber(static_cast<double>(index) + 1.0);
    screen.elapsedSeconds = formatDisplayNumber(elapsedMs / 1000.0);
    screen.progress = formatDisplayNumber(static_cast<double>(index) * 100.0 / fileCount);
    screen.statusLine = messages::statusLine(index + 1, static_cast<int64_t>(files_.size()), elapsedMs);
    display_.showPass(screen);
    shownIndex_ = index;
  }

  // The per-tree file in place first, so that a failure leaves the earlier
  // table (a CSV table is then not renamed over it); then the table, the log
  // and the report.
  RunStatus finish() {
    std::string error;
    if (trees_ && !trees_->commit(&error)) {
      sink_.abandon();
      return RunStatus::output(messages::treesWriteFailed(options_.treesPath, error));
    }
    if (RunStatus status = sink_.commit(runFacts()); !status.ok()) return status;
    notices_.finish(options_.logPath);
    summary_->elapsedMs = clock_.tick();
    summary_->tablePath = sink_.pathShown();
    return writeLogAndReport();
  }

  RunFacts runFacts() const {
    RunFacts facts;
    facts.startedAt = startedAt_;
    facts.dataDir = fs_.absolutePath(options_.dataDir);
    facts.precision = options_.precision;
    facts.filesProcessed = summary_->filesProcessed;
    facts.filesSkipped = summary_->filesSkipped;
    facts.rowsWritten = summary_->rowsWritten;
    for (const ReportSkip& skip : reportData_.skipped) facts.skipped.push_back({skip.path, skip.reason});
    facts.withoutTreeLines = withoutTreeLines_;
    facts.maxFiles = options_.maxFiles;
    facts.filesLeftOut = summary_->filesLeftOut;
    return facts;
  }

  RunStatus writeLogAndReport() {
    if (!keepsReportData_) return RunStatus{};
    reportData_.format = formatName(sink_.rowOptions().format);
    reportData_.perHectare = hasAreas(options_);
    reportData_.carbonFraction = options_.carbonFraction;
    reportData_.dataDir = fs_.absolutePath(options_.dataDir);
    reportData_.resultPath = sink_.pathShown();
    reportData_.precision = options_.precision == Precision::Double ? "double" : "legacy";
    reportData_.filesProcessed = summary_->filesProcessed;
    reportData_.filesSkipped = summary_->filesSkipped;
    reportData_.maxFiles = options_.maxFiles;
    reportData_.rowsWritten = summary_->rowsWritten;
    reportData_.seconds = clock_.elapsedMs() / 1000.0;
    std::string error, failures;
    if (log_ && !(log_->write(renderLog(reportData_), &error) && log_->commit(&error))) {
      failures = messages::logWriteFailed(options_.logPath, error);
    }
    if (report_ && !(report_->write(renderReport(reportData_), &error) && report_->commit(&error))) {
      failures += (failures.empty() ? "" : "\n") + messages::reportWriteFailed(options_.reportPath, error);
    }
    if (!failures.empty()) return RunStatus::output(failures);
    return RunStatus{};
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
  const bool keepsReportData_;
  ReportData reportData_;  // what the log and the report tell, collected as the run goes
  RunNotices notices_;
  SinkContext sinkContext_;

  std::vector<std::string> names_;
  std::vector<InputEntry> files_;
  std::map<std::string, double> areaByName_;  // --flaechen: the area of each likely tree list, by entry name
  std::vector<double> areas_;                 // --flaechen: the area of each file of files_
  int64_t unusedAreas_ = 0;
  std::vector<std::string> plotNames_, csvFileNames_, csvPlotNames_;
  std::unique_ptr<AtomicFile> log_, report_, trees_;
  LocalDateTime startedAt_;
  RunStatus failure_;                          // a failure of the per-tree file while the rows are taken
  ReadBuffer streamBuffer_;                    // the second reading of files too big to hold their per-tree rows
  std::vector<std::string> withoutTreeLines_;  // the files processed that hold no tree line, in listing order
  uint32_t lastFrame_ = 0;
  int64_t shownIndex_ = -1, lastIndex_ = -1;
};

}  // namespace

RunStatus runBatch(const RunOptions& options, const RunSystem& system, Display& display, RunSummary* summary,
                   TableSink& sink) {
  *summary = RunSummary{};
  return BatchRun(options, system, display, summary, sink, false).run();
}

RunStatus runBatch(const RunOptions& options, const RunSystem& system, Display& display, RunSummary* summary) {
  std::unique_ptr<TableSink> sink = makeTableSink(options.format, options.precision,
                                                  tablePath(options, system.fileSystem),
                                                  CsvTableForm{options.csvDialect, hasAreas(options)});
  *summary = RunSummary{};
  return BatchRun(options, system, display, summary, *sink, true).run();
}

}  // namespace biomasse
