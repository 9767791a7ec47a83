#include "run/batch.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "build_info.h"
#include "output/csv_text.h"
#include "output/long_csv.h"
#include "output/number_format.h"
#include "output/report_figures.h"
#include "output/report_log.h"
#include "output/report_page.h"
#include "output/result_table.h"
#include "output/table_description.h"
#include "output/tree_csv.h"
#include "output/wide_csv.h"
#include "platform/text_encoding.h"
#include "run/file_rows.h"
#include "run/messages.h"
#include "run/ordered_pipeline.h"
#include "run/parallel_for.h"
#include "run/write_behind.h"

namespace biomasse {

namespace {

unsigned char asciiUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

}  // namespace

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

bool entryNameLess(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = asciiUpper(static_cast<unsigned char>(a[i]));
    unsigned char cb = asciiUpper(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;  // std::string_view compares as unsigned char
}

namespace {

// The directory a path names its file in: what stands before the last
// separator ("/", and "\\" as on Windows), "." when there is none.
std::string parentDirectory(const std::string& path) {
  size_t separator = path.find_last_of("/\\");
  if (separator == std::string::npos) return ".";
  if (separator == 0 || path[separator - 1] == ':') return path.substr(0, separator + 1);  // "/", "C:\\"
  return path.substr(0, separator);
}

struct InputEntry {
  std::string name;
  std::string path;
};

const std::vector<CsvColumn>& csvColumnsOf(TableFormat format) {
  return format == TableFormat::Long ? longCsvColumns() : wideCsvColumns();
}

// CSV rows per file: one per period, or one per period and value.
int64_t csvRowsPerFile(TableFormat format) {
  return format == TableFormat::Long ? int64_t{PeriodCount} * GroupCount * KindCount : PeriodCount;
}

// The name of a path's last part (after the last "/" or "\\").
std::string lastPart(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The input diagnostics of the run: one warning per file and kind, at most
// DiagnosticLinesShown of each kind, all of them counted in the summary and,
// when a log or report is wanted, kept in *record.
struct RunDiagnostics {
  Display& display;
  RunSummary* summary;
  ReportData* record;  // nullptr: nothing to keep

  void add(const std::string& path, const FileRows& rows) {
    for (size_t k = 0; k < DiagnosticKindCount; ++k) {
      const Diagnostic& found = rows.diagnostics[k];
      if (found.count == 0) continue;
      DiagnosticKind kind = static_cast<DiagnosticKind>(k);
      int64_t lines = kind == DiagnosticNoTreeLines ? rows.lineCount : found.count;
      DiagnosticTotal& total = summary->diagnostics[k];
      if (total.files < DiagnosticLinesShown) {
        display.showMessage(messages::diagnostic(kind, path, found, rows.lineCount));
      }
      ++total.files;
      total.lines += lines;
      ++summary->warnings;
      if (record) record->notes.push_back({path, messages::diagnosticKindName(kind), found.firstLine, lines});
    }
  }

  // The count of the warnings not shown, kind by kind.
  void finish(const std::string& logPath) {
    for (size_t k = 0; k < DiagnosticKindCount; ++k) {
      int64_t hidden = summary->diagnostics[k].files - DiagnosticLinesShown;
      if (hidden > 0) display.showMessage(messages::moreDiagnostics(static_cast<DiagnosticKind>(k), hidden, logPath));
    }
  }
};

// One run, phase by phase. Each phase returns the status to end the run
// with, or an ok status to go on.
class BatchRun {
 public:
  BatchRun(const RunOptions& options, const RunSystem& system, Display& display, RunSummary* summary)
      : options_(options),
        fs_(system.fileSystem),
        clock_(system.clock),
        interrupts_(system.interrupts),
        display_(display),
        summary_(summary),
        outputPath_(options.outputPath.empty() ? fs_.joinPath(options.dataDir, ResultFileName) : options.outputPath),
        keepRecord_(!options.logPath.empty() || !options.reportPath.empty()),
        diagnostics_{display, summary, keepRecord_ ? &record_ : nullptr} {}

  RunStatus run() {
    *summary_ = RunSummary{};
    for (RunStatus (BatchRun::*phase)() :
         {&BatchRun::selectInputs, &BatchRun::openAndLock, &BatchRun::chooseFiles, &BatchRun::computeAndWrite,
          &BatchRun::finish}) {
      RunStatus status = (this->*phase)();
      if (!status.ok()) return status;
    }
    return RunStatus{};
  }

 private:
  // The data directory's entries, listed once, in the run's order.
  RunStatus selectInputs() {
    std::string error;
    if (!fs_.listDirectory(options_.dataDir, &names_, &error)) {
      return RunStatus::failed(messages::dataDirUnreadable(options_.dataDir, fs_.absolutePath(options_.dataDir), error));
    }
    std::sort(names_.begin(), names_.end(),
              [](const std::string& a, const std::string& b) { return entryNameLess(a, b); });
    return RunStatus{};
  }

  // The log's and report's temporary files first, so that a path that cannot
  // be written ends the run before the table is touched; then the table.
  RunStatus openAndLock() {
    if (int interrupt = interrupts_.received()) return interruptedBeforeWriting(interrupt);
    std::string error, failures;
    if (!options_.logPath.empty() && !(log_ = fs_.createAtomically(options_.logPath, &error))) {
      failures = messages::logUncreatable(options_.logPath, error);
    }
    if (!options_.reportPath.empty() && !(report_ = fs_.createAtomically(options_.reportPath, &error))) {
      failures += (failures.empty() ? "" : "\n") + messages::reportUncreatable(options_.reportPath, error);
    }
    if (!options_.treesPath.empty() && !(trees_ = fs_.createAtomically(options_.treesPath, &error))) {
      failures += (failures.empty() ? "" : "\n") + messages::treesUncreatable(options_.treesPath, error);
    }
    if (!failures.empty()) return RunStatus::failed(failures);
    if (writesCsvFile()) {
      if (!(csvTable_ = fs_.createAtomically(outputPath_, &error))) {
        return RunStatus::failed(messages::csvTableUncreatable(outputPath_, error));
      }
      if (!(description_ = fs_.createAtomically(descriptionPath(), &error))) {
        return RunStatus::failed(messages::descriptionUncreatable(descriptionPath(), error));
      }
      display_.showStart(fs_.absolutePath(options_.dataDir));
      return RunStatus{};
    }
    table_ = fs_.openForAppending(outputPath_, &error);
    if (!table_) return RunStatus::failed(messages::resultFileUnopenable(outputPath_, error));
    display_.showStart(fs_.absolutePath(options_.dataDir));
    if (options_.format != TableFormat::Legacy) return RunStatus{};  // CSV on standard output: nothing to lock

    LockStatus lock = table_->lock(false, &error);
    if (lock == LockStatus::Busy) {
      display_.showMessage(messages::resultFileBusy(outputPath_));
      lock = table_->lock(true, &error);
    }
    switch (lock) {
      case LockStatus::Locked:
      case LockStatus::Busy:
        break;
      case LockStatus::Failed:
        display_.showMessage(messages::resultFileUnlockable(outputPath_, error));
        ++summary_->warnings;
        break;
      case LockStatus::Interrupted:
        return interruptedBeforeWriting(interrupts_.received());
    }
    return RunStatus{};
  }

  // The files of the run, in listing order: readable regular files, the
  // result table itself left out, at most maxFiles of them. The entries
  // skipped are warned about and kept for the log and report.
  RunStatus chooseFiles() {
    // The files this run writes anew (a CSV table, its description, the
    // per-tree file), as the earlier run left them: none is a tree list.
    std::vector<FileIdentity> outputs;
    std::vector<std::string> written = {options_.treesPath};
    if (writesCsvFile()) written.insert(written.end(), {outputPath_, descriptionPath()});
    for (const std::string& path : written) {
      if (path.empty()) continue;
      EntryInfo info = fs_.inspect(path);
      if (info.kind == EntryKind::RegularFile && info.identity.known) outputs.push_back(info.identity);
    }
    auto isResultTable = [&](const EntryInfo& info) {
      if (!info.identity.known) return false;
      if (std::find(outputs.begin(), outputs.end(), info.identity) != outputs.end()) return true;
      return table_ && table_->isRegularFile() && info.identity == table_->identity();
    };
    record_.startedAt = clock_.localDateTime();
    startedAt_ = clock_.localNow();
    warnOfOutputsInsideDataDir();
    int64_t leftOut = 0;  // tree lists beyond --max-files
    // Each entry costs two system calls (stat, access). A few threads inspect
    // them in parallel (more only queue on the kernel's locks), and this
    // thread takes them in listing order.
    struct Inspected {
      std::string path;
      EntryInfo info;
    };
    std::vector<Inspected> inspected(names_.size());
    forEachInParallel(static_cast<int64_t>(names_.size()), std::min(4, std::max(1, options_.jobs)), [&](int64_t index) {
      Inspected& entry = inspected[static_cast<size_t>(index)];
      entry.path = fs_.joinPath(options_.dataDir, names_[static_cast<size_t>(index)]);
      entry.info = fs_.inspect(entry.path);
    });
    for (size_t index = 0; index < names_.size(); ++index) {
      Inspected& entry = inspected[index];
      const std::string& name = names_[index];
      const std::string& path = entry.path;
      const EntryInfo& info = entry.info;
      if (static_cast<int64_t>(files_.size()) >= options_.maxFiles) {
        // Only tree lists count: not the result table, not entries that are no files.
        if (info.kind == EntryKind::RegularFile && !isResultTable(info)) ++leftOut;
        continue;
      }
      std::string warning;
      switch (info.kind) {
        case EntryKind::RegularFile:
          if (isResultTable(info)) continue;  // the result table lies among the input; it is no tree list
          files_.push_back({name, std::move(entry.path)});
          continue;
        case EntryKind::Directory:
          warning = messages::skippedDirectory(path);
          break;
        case EntryKind::DanglingLink:
          warning = messages::skippedDanglingLink(path);
          break;
        case EntryKind::Other:
          warning = messages::skippedNotRegular(path);
          break;
        case EntryKind::Unreadable:
        case EntryKind::Missing:
          warning = messages::skippedUnreadable(path, info.reason);
          break;
      }
      warn(warning);
      ++summary_->filesSkipped;
      record_.skipped.push_back({path, messages::skipReason(info.kind, info.reason)});
    }
    summary_->filesLeftOut = leftOut;
    if (leftOut > 0) warn(messages::moreFilesThanMaximum(options_.dataDir, options_.maxFiles, leftOut));
    if (files_.empty()) warn(messages::noInputFiles(options_.dataDir));
    warnOfSharedPlotNames();
    return RunStatus{};
  }

  // A log, report or table (other than the default one) that lies in the data
  // directory would be read as a tree list by the next run over it.
  void warnOfOutputsInsideDataDir() {
    FileIdentity dataDir = fs_.inspect(options_.dataDir).identity;
    if (!dataDir.known) return;
    auto inside = [&](const std::string& path) {
      FileIdentity parent = fs_.inspect(parentDirectory(path)).identity;
      return parent.known && parent == dataDir;
    };
    if (!options_.logPath.empty() && inside(options_.logPath)) {
      warn(messages::logInsideDataDir(options_.logPath, options_.dataDir));
    }
    if (!options_.reportPath.empty() && inside(options_.reportPath)) {
      warn(messages::reportInsideDataDir(options_.reportPath, options_.dataDir));
    }
    if (!options_.treesPath.empty() && inside(options_.treesPath)) {
      warn(messages::treesInsideDataDir(options_.treesPath, options_.dataDir));
    }
    if (writesCsvFile()) {
      if (inside(outputPath_)) warn(messages::tableInsideDataDir(outputPath_, options_.dataDir));
      return;
    }
    if (!options_.outputPath.empty() && options_.outputPath != "-" && table_->identity().known &&
        inside(options_.outputPath)) {
      FileIdentity defaultTable = fs_.inspect(fs_.joinPath(options_.dataDir, ResultFileName)).identity;
      if (!(defaultTable.known && defaultTable == table_->identity())) {
        warn(messages::tableInsideDataDir(options_.outputPath, options_.dataDir));
      }
    }
  }

  // Files whose plot names (the table's first field) are the same: their
  // rows are written as always, and one warning per name names the files.
  void warnOfSharedPlotNames() {
    std::map<std::string, std::vector<size_t>> byPlotName;
    for (size_t i = 0; i < files_.size(); ++i) byPlotName[plotNameOf(files_[i].name)].push_back(i);
    int64_t shown = 0, hidden = 0;
    for (size_t i = 0; i < files_.size(); ++i) {  // in listing order
      auto found = byPlotName.find(plotNameOf(files_[i].name));
      const std::vector<size_t>& sharing = found->second;
      if (sharing.size() < 2 || sharing.front() != i) continue;
      if (shown == DiagnosticLinesShown) {
        ++hidden;
        ++summary_->warnings;
        continue;
      }
      std::vector<std::string> paths;
      for (size_t index : sharing) paths.push_back(files_[index].path);
      warn(messages::samePlotName(std::string(firstCharacters(files_[i].name, PlotNameLength)), paths));
      ++shown;
    }
    if (hidden > 0) display_.showMessage(messages::moreSamePlotNames(hidden));
  }

  RunStatus computeAndWrite() {
    startTime_ = clock_.nowMs();
    if (int interrupt = interrupts_.received()) return interruptedBeforeWriting(interrupt);
    if (RunStatus lost = checkTablePath(); !lost.ok()) return lost;
    std::string error;
    if (trees_ && !trees_->write(csvHeaderLine(treeCsvColumns()), &error)) {
      return RunStatus::failed(messages::treesWriteFailed(options_.treesPath, error));
    }
    if (options_.format != TableFormat::Legacy) {
      if (RunStatus status = writeTableText(csvHeaderLine(csvColumnsOf(options_.format))); !status.ok()) {
        return status;
      }
    } else {
      // A table cut in the middle of a line (a run killed while writing, a
      // file saved without a final line end) gets its line end first, so
      // that the header does not run on from its last line.
      std::string header;
      int lastByte = table_->lastByte();
      if (lastByte >= 0 && lastByte != '\n') {
        warn(messages::resultFileWithoutLineEnd(outputPath_));
        header = lastByte == '\r' ? "\n" : "\r\n";
      }
      header += headerLine();
      if (RunStatus status = writeTableText(header); !status.ok()) return status;
    }

    const int64_t fileCount = static_cast<int64_t>(files_.size());
    const int frameInterval = display_.frameIntervalMs();
    uint32_t lastFrame = startTime_;
    int64_t shownIndex = -1, lastIndex = -1;
    auto showScreen = [&](int64_t index) {
      PassScreen screen;
      screen.fileNumber = formatDisplayNumber(static_cast<double>(index) + 1.0);
      screen.elapsedSeconds = formatDisplayNumber(elapsedMs_ / 1000.0);
      screen.progress = formatDisplayNumber(static_cast<double>(index) * 100.0 / static_cast<double>(fileCount));
      screen.statusLine = messages::statusLine(index + 1, fileCount, elapsedMs_);
      display_.showPass(screen);
      shownIndex = index;
    };

    // Workers turn files into finished rows, which are taken in listing order
    // (runOrdered), so the table is the same for any number of workers; the
    // table's own thread writes them (WriteBehind).
    struct Slot {
      FileRows rows;
      bool ok = false;
      std::string error;
    };
    const int jobs = std::max(1, options_.jobs);
    std::vector<ReadBuffer> buffers(static_cast<size_t>(jobs));
    // The names as the rows show them: the table's plot name, and for the
    // CSV files the file's name and the plot name in UTF-8.
    const bool csvNames = options_.format != TableFormat::Legacy || trees_;
    std::vector<std::string> plotNames(files_.size()), csvFileNames, csvPlotNames;
    for (size_t i = 0; i < files_.size(); ++i) plotNames[i] = plotNameOf(files_[i].name);
    if (csvNames) {
      for (size_t i = 0; i < files_.size(); ++i) {
        csvFileNames.push_back(csvFileName(files_[i].name));
        csvPlotNames.push_back(csvPlotName(plotNames[i]));
      }
    }
    RunStatus failure, writeFailure;  // writeFailure: set on the table's thread, read after finish()
    // Into a file by a thread of its own, in chunks of many files' rows; into
    // a pipe or terminal file by file as they are taken, so that the run
    // keeps the reader's pace (and its screen shows where it is) instead of
    // running ahead into a buffer.
    const bool intoFile = csvTable_ || table_->isRegularFile();
    WriteBehind tableWriter(
        [&](std::string_view text) {
          RunStatus status = checkTablePath();
          if (status.ok()) status = writeTableText(text);
          if (status.ok()) return true;
          writeFailure = std::move(status);
          return false;
        },
        size_t{64} << 10, intoFile ? 4 : 0);
    const int64_t filesBefore = summary_->filesProcessed, rowsBefore = summary_->rowsWritten;
    // Eight files in flight per worker: a worker that the system holds up for a
    // while (the machines are shared) does not stall the others, and the rows
    // held meanwhile are a few hundred kilobytes.
    bool completed = runOrdered<Slot>(
        fileCount, jobs, 8 * jobs + 8,
        [&](int worker, int64_t index, Slot& slot) {
          size_t i = static_cast<size_t>(index);
          FileRowOptions outputs;
          outputs.format = options_.format;
          outputs.trees = trees_ != nullptr;
          if (csvNames) {
            outputs.fileName = csvFileNames[i];
            outputs.plotName = csvPlotNames[i];
          }
          slot.ok = readFileRows(fs_, options_.precision, files_[i].path, plotNames[i],
                                 &buffers[static_cast<size_t>(worker)], &slot.rows, &slot.error, outputs);
        },
        [&](int64_t index, Slot& slot) {
          if (interrupts_.received() != 0) return false;  // before a file's rows, never inside them
          const InputEntry& file = files_[static_cast<size_t>(index)];
          if (!slot.ok) {
            if (slot.error.empty()) slot.error = messages::notRegularFile();
            warn(messages::skippedVanished(file.path, slot.error));
            ++summary_->filesSkipped;
            record_.skipped.push_back({file.path, messages::vanishedReason(slot.error)});
            return true;
          }
          diagnostics_.add(file.path, slot.rows);
          std::string& text = tableWriter.piece();
          if (options_.format == TableFormat::Legacy) {
            for (const std::string& rowStart : slot.rows.rowStarts) {
              text += rowStart;
              appendRowEnd(options_.precision, text, elapsedMs_);
              elapsedMs_ = elapsedMsSince(startTime_);
            }
          } else {
            text += slot.rows.tableText;
            elapsedMs_ = elapsedMsSince(startTime_);
          }
          // The screen before the hand-over, which waits while the table's
          // writes are held up (a full disk, a pipe that is not read).
          lastIndex = index;
          uint32_t now = clock_.nowMs();
          if (static_cast<int32_t>(now - lastFrame) >= frameInterval) {
            showScreen(index);
            lastFrame = now;
          }
          if (!tableWriter.endPiece()) return false;  // writeFailure says why
          if (trees_ && !trees_->write(slot.rows.treeText, &error)) {
            failure = RunStatus::failed(messages::treesWriteFailed(options_.treesPath, error));
            return false;
          }
          ++summary_->filesProcessed;
          summary_->rowsWritten += csvRowsPerFile(options_.format);
          if (!options_.reportPath.empty()) {
            if (slot.rows.hasTreeLines()) {
              record_.addPlot(file.name, slot.rows.tonnes);
            } else {
              record_.addPlotWithoutTreeLines(file.name);
            }
          }
          return true;
        });
    if (!tableWriter.finish()) {
      // The files whose rows did not get into the table count as not processed.
      summary_->filesProcessed = filesBefore + tableWriter.piecesWritten();
      summary_->rowsWritten = rowsBefore + tableWriter.piecesWritten() * csvRowsPerFile(options_.format);
      return writeFailure;
    }
    if (!failure.ok()) return failure;
    // Always the final state; after an interrupt drawn again even when it is
    // on the screen already, over the terminal's echo of the ^C.
    if (lastIndex != shownIndex || (!completed && lastIndex >= 0)) showScreen(lastIndex);
    if (!completed) {  // stopped by an interrupt
      int interrupt = interrupts_.received();
      if (csvTable_) {
        return RunStatus{interrupts_.exitStatus(interrupt), messages::csvInterrupted(interrupts_.name(interrupt), outputPath_)};
      }
      std::string ignored;
      table_->close(&ignored);
      return RunStatus{interrupts_.exitStatus(interrupt),
                       messages::interrupted(interrupts_.name(interrupt), summary_->filesProcessed, fileCount, true)};
    }
    return RunStatus{};
  }

  // The table durable and closed, then the log and the report in place.
  RunStatus finish() {
    if (RunStatus lost = checkTablePath(); !lost.ok()) return lost;
    std::string error;
    if (csvTable_) {
      // The per-tree file first, so that a failure leaves the earlier table.
      if (trees_ && !trees_->commit(&error)) {
        return RunStatus::failed(messages::treesWriteFailed(options_.treesPath, error));
      }
      trees_.reset();
      if (!csvTable_->commit(&error)) return RunStatus::failed(messages::csvTableWriteFailed(outputPath_, error));
      if (!(description_->write(renderTableDescription(describeTable()), &error) && description_->commit(&error))) {
        return RunStatus::failed(messages::descriptionWriteFailed(descriptionPath(), error));
      }
    } else if (!table_->sync(&error) || !table_->close(&error)) {
      return RunStatus::failed(messages::resultFileCloseFailed(outputPath_, error));
    }
    if (trees_ && !trees_->commit(&error)) return RunStatus::failed(messages::treesWriteFailed(options_.treesPath, error));
    diagnostics_.finish(options_.logPath);
    summary_->elapsedMs = elapsedMs_;
    if (!keepRecord_) return RunStatus{};
    record_.format = formatName(options_.format);
    record_.carbonFraction = options_.carbonFraction;
    record_.dataDir = fs_.absolutePath(options_.dataDir);
    record_.resultPath = outputPath_ == "-" ? messages::standardOutputName() : fs_.absolutePath(outputPath_);
    record_.precision = options_.precision == Precision::Double ? "double" : "legacy";
    record_.filesProcessed = summary_->filesProcessed;
    record_.filesSkipped = summary_->filesSkipped;
    record_.rowsWritten = summary_->rowsWritten;
    record_.seconds = elapsedMs_ / 1000.0;
    std::string failures;
    if (log_ && !(log_->write(renderLog(record_), &error) && log_->commit(&error))) {
      failures = messages::logWriteFailed(options_.logPath, error);
    }
    if (report_ && !(report_->write(renderReport(record_), &error) && report_->commit(&error))) {
      failures += (failures.empty() ? "" : "\n") + messages::reportWriteFailed(options_.reportPath, error);
    }
    if (!failures.empty()) return RunStatus::failed(failures);
    return RunStatus{};
  }

  // The CSV table goes into a new file (not to standard output).
  bool writesCsvFile() const { return options_.format != TableFormat::Legacy && outputPath_ != "-"; }
  std::string descriptionPath() const { return outputPath_ + ".json"; }

  // Appends text to the table: the legacy table or standard output, or the
  // CSV table's temporary file.
  RunStatus writeTableText(std::string_view text) {
    std::string error;
    if (csvTable_) {
      if (csvTable_->write(text, &error)) return RunStatus{};
      return RunStatus::failed(messages::csvTableWriteFailed(outputPath_, error));
    }
    if (table_->append(text, &error)) return RunStatus{};
    return RunStatus::failed(messages::resultFileWriteFailed(outputPath_, error));
  }

  TableDescription describeTable() {
    TableDescription description;
    bool wide = options_.format == TableFormat::Csv;
    description.name = wide ? "biomasse-breit" : "biomasse-lang";
    description.title = messages::csvTableTitle(wide);
    description.path = lastPart(outputPath_);
    description.columns = csvColumnsOf(options_.format);
    description.primaryKey = {"Datei", "Periode"};
    if (!wide) description.primaryKey.insert(description.primaryKey.end(), {"Gruppe", "Baeume", "Teil"});
    const LocalDateTime& t = startedAt_;
    description.startedAt = LocalTime{t.year, t.month, t.day, t.hour, t.minute, t.second, t.utcOffsetMinutes};
    description.dataDir = fs_.absolutePath(options_.dataDir);
    description.version = build::Version;
    description.precision = options_.precision == Precision::Double ? "double" : "legacy";
    description.format = formatName(options_.format);
    description.filesProcessed = summary_->filesProcessed;
    description.filesSkipped = summary_->filesSkipped;
    description.rows = summary_->rowsWritten;
    for (const ReportSkip& skip : record_.skipped) description.skipped.push_back({skip.path, skip.reason});
    return description;
  }

  // Rows written to a table that was removed or replaced meanwhile are not
  // under its name: that is a failure, not a success.
  RunStatus checkTablePath() {
    if (!table_) return RunStatus{};
    std::string error;
    PathCheck check = table_->checkPath(&error);
    if (check == PathCheck::Same) return RunStatus{};
    return RunStatus::failed(messages::resultFileLost(outputPath_, check, error));
  }

  RunStatus interruptedBeforeWriting(int interrupt) {
    return RunStatus{interrupts_.exitStatus(interrupt), messages::interrupted(interrupts_.name(interrupt), 0, 0, false)};
  }

  void warn(const std::string& text) {
    display_.showMessage(text);
    ++summary_->warnings;
  }

  // Milliseconds from start to now, as the run time of the table and display.
  double elapsedMsSince(uint32_t start) {
    return static_cast<double>(static_cast<int32_t>(clock_.nowMs() - start));
  }

  const RunOptions& options_;
  FileSystem& fs_;
  Clock& clock_;
  Interrupts& interrupts_;
  Display& display_;
  RunSummary* summary_;
  const std::string outputPath_;
  const bool keepRecord_;

  std::vector<std::string> names_;
  std::vector<InputEntry> files_;
  std::unique_ptr<AtomicFile> log_, report_, trees_;
  std::unique_ptr<AtomicFile> csvTable_, description_;  // --format csv or long into a file
  std::unique_ptr<AppendTarget> table_;
  ReportData record_;  // what the log and the report tell, collected as the run goes
  RunDiagnostics diagnostics_;
  LocalDateTime startedAt_;
  uint32_t startTime_ = 0;
  double elapsedMs_ = 0.0;
};

}  // namespace

RunStatus runBatch(const RunOptions& options, const RunSystem& system, Display& display, RunSummary* summary) {
  BatchRun run(options, system, display, summary);
  return run.run();
}

}  // namespace biomasse
