// The run's record: what the log (--log), the report (--report) and the CSV
// table's description (.json) tell of the run, gathered once as it goes:
// when it started, the files processed (and their values for the report),
// the entries skipped with their reasons, the files without tree lines and
// those with a gap between periods, the tree lists left out beyond --max-files, the diagnostics (through
// RunNotices), whether the values are per hectare, the precision. The counts
// go into the caller's RunSummary, which the end screen shows.
//
// RunRecord owns the record and the log's and the report's temporary files:
// create() before the run writes, write() after the table is in place
// (failures of kind Output; the log's first, one a line). Called by the
// run's thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "output/report_figures.h"
#include "platform/file_system.h"
#include "run/batch.h"
#include "run/input_selection.h"
#include "run/run_status.h"
#include "run/table_sink.h"

namespace biomasse {

class RunRecord {
 public:
  // options and summary outlive the object.
  RunRecord(const RunOptions& options, RunSummary& summary)
      : options_(options), summary_(summary), keepsReport_(!options.logPath.empty() || !options.reportPath.empty()) {}

  // Where RunNotices keeps the diagnostics' notes: nullptr without a log and
  // a report.
  ReportData* notes() { return keepsReport_ ? &report_ : nullptr; }

  // The log's and the report's temporary files.
  RunStatus create(FileSystem& fs);
  // What their commits would replace (AtomicFile::target; unknown: nothing
  // there, or no such output).
  FileIdentity logTarget() const { return log_ ? log_->target() : FileIdentity{}; }
  FileIdentity reportTarget() const { return reportFile_ ? reportFile_->target() : FileIdentity{}; }
  // A note of the log and the report (a stale temporary file removed).
  void note(const std::string& path, const std::string& kind) { report_.notes.push_back({path, kind, 0, 0}); }

  // The run starts taking its files, at the clock's local time.
  void started(Clock& clock);
  // The selection of the inputs: the entries skipped at listing time and the
  // tree lists left out.
  void selected(InputSelection& selection);
  // A file of the selection that could not be read, or was no tree list.
  void skipped(const std::string& path, const std::string& reason);
  // A file whose rows the table took (rowsAdded of them); reportValues: what
  // the report shows of it (RunAreas::reportValues).
  void processed(const InputEntry& file, const FileRows& rows, int64_t rowsAdded, const PlotTonnes& reportValues);

  // What the table's description tells.
  RunFacts facts(FileSystem& fs) const;
  // The log and the report in place; resultPath and format: the table's.
  RunStatus write(FileSystem& fs, const std::string& resultPath, TableFormat format, double seconds);

 private:
  const RunOptions& options_;
  RunSummary& summary_;
  const bool keepsReport_;
  ReportData report_;                          // the skipped entries and files left out also without a log and a report
  std::vector<std::string> withoutTreeLines_;  // the files processed that hold no tree line, in listing order
  std::vector<DescribedGap> periodGaps_;       // the files processed with a gap between periods, likewise
  LocalDateTime startedAt_;
  std::unique_ptr<AtomicFile> log_, reportFile_;
};

}  // namespace biomasse
