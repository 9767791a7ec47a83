/*
 * Gathers the facts of a run while it goes and tells them at the end in two ways: facts() copies
 * them for the table's description, write() renders the log and the report. The counts live in the
 * caller's summary and are read back from there, so both must come after the last skipped() or
 * processed(). create() has to precede write(), which passes over a file that was not opened.
 */
#include "run/run_record.h"

#include "output/report_log.h"
#include "output/report_page.h"
#include "run/messages.h"
#include "run/period_gaps.h"

namespace biomasse {

// Tries both files even when the first fails, so one status can name both failures.
RunStatus RunRecord::create(FileSystem& fs) {
  std::string error, failures;
  auto create = [&](const std::string& path, std::unique_ptr<AtomicFile>* file,
                    std::string (*uncreatable)(const std::string&, const std::string&)) {
    // Done when the output is not wanted or its file was created; the assignment inside the
    // condition hands the file to the member.
    if (path.empty() || (*file = fs.createAtomically(path, &error))) return;
    failures += (failures.empty() ? "" : "\n") + uncreatable(path, error);
  };
  create(options_.logPath, &log_, messages::logUncreatable);
  create(options_.reportPath, &reportFile_, messages::reportUncreatable);
  if (!failures.empty()) return RunStatus::output(failures);
  return RunStatus{};
}

void RunRecord::started(Clock& clock) {
  report_.startedAt = clock.localDateTime();
  startedAt_ = clock.localNow();
}

void RunRecord::selected(InputSelection& selection) {
  summary_.filesSkipped += static_cast<int64_t>(selection.skipped.size());
  summary_.filesLeftOut = selection.leftOut;
  // Copied here because the next line moves the list into the report; the caller's selection loses
  // its left-out paths and its skipped entries.
  summary_.leftOutPaths = selection.leftOutPaths;  // for the protocol
  report_.leftOut = std::move(selection.leftOutPaths);
  report_.skipped = std::move(selection.skipped);
}

void RunRecord::skipped(const std::string& path, const std::string& reason) {
  ++summary_.filesSkipped;
  report_.skipped.push_back({path, reason});
}

void RunRecord::processed(const InputEntry& file, const FileRows& rows, int64_t rowsAdded,
                          const PlotTonnes& reportValues) {
  ++summary_.filesProcessed;
  summary_.rowsWritten += rowsAdded;
  if (!rows.hasTreeLines()) withoutTreeLines_.push_back(file.path);
  // Only the missing periods are wanted, so the line number is given as 0.
  if (rows.periodGaps != 0) periodGaps_.push_back({file.path, PeriodGaps{rows.periodGaps, 0}.periods()});
  // The lists above are filled first because facts() needs them without a report as well; the
  // plots' values serve the report alone.
  if (options_.reportPath.empty()) return;
  if (rows.hasTreeLines()) {
    report_.addPlot(file.name, reportValues);
  } else {
    report_.addPlotWithoutTreeLines(file.name);
  }
}

RunFacts RunRecord::facts(FileSystem& fs) const {
  RunFacts facts;
  facts.startedAt = startedAt_;
  facts.dataDir = fs.absolutePath(options_.dataDir);
  facts.precision = options_.precision;
  facts.filesProcessed = summary_.filesProcessed;
  facts.filesSkipped = summary_.filesSkipped;
  facts.rowsWritten = summary_.rowsWritten;
  for (const ReportSkip& skip : report_.skipped) facts.skipped.push_back({skip.path, skip.reason});
  facts.withoutTreeLines = withoutTreeLines_;
  facts.periodGaps = periodGaps_;
  facts.maxFiles = options_.maxFiles;
  facts.filesLeftOut = summary_.filesLeftOut;
  return facts;
}

RunStatus RunRecord::write(FileSystem& fs, const std::string& resultPath, TableFormat format, double seconds) {
  if (!keepsReport_) return RunStatus{};
  report_.format = formatName(format);
  report_.perHectare = hasAreas(options_);
  report_.carbonFraction = options_.carbonFraction;
  report_.dataDir = fs.absolutePath(options_.dataDir);
  report_.resultPath = resultPath;
  report_.precision = options_.precision == Precision::Double ? "double" : "legacy";
  report_.filesProcessed = summary_.filesProcessed;
  report_.filesSkipped = summary_.filesSkipped;
  report_.maxFiles = options_.maxFiles;
  report_.rowsWritten = summary_.rowsWritten;
  report_.seconds = seconds;
  std::string error, failures;
  // Commit runs only after a successful write, so error holds the reason of whichever step failed.
  // A failed log does not keep the report from being written.
  if (log_ && !(log_->write(renderLog(report_), &error) && log_->commit(&error))) {
    failures = messages::logWriteFailed(options_.logPath, error);
  }
  if (reportFile_ && !(reportFile_->write(renderReport(report_), &error) && reportFile_->commit(&error))) {
    failures += (failures.empty() ? "" : "\n") + messages::reportWriteFailed(options_.reportPath, error);
  }
  if (!failures.empty()) return RunStatus::output(failures);
  return RunStatus{};
}

}  // namespace biomasse
