// The batch run: a tree-list directory in, rows appended to the result table.
//
// runBatch lists the data directory once, opens the result table for
// appending (creating it if need be), appends a header and then, for each of
// the first maxFiles readable regular files in listing order, eleven rows
// (periods 1 to 11). It holds an advisory lock on the table for the run, so
// that runs into one table never mix their lines (a run that finds the lock
// taken waits). It returns the process's exit status: 0 when every row was
// written (warnings allowed), 1 when the run failed, 128 + the signal number
// when SIGINT, SIGTERM or SIGHUP interrupted it; the table then ends with its
// last whole line. On failure before the first write nothing is written and
// no file is created.
//
// Input diagnostics (run/file_rows.h) are shown as warnings, at most
// DiagnosticLinesShown lines of each kind, and all counted in the summary.
// After the table is complete the run writes the log (logPath) and the HTML
// report (reportPath) when asked to; failing to is an error (status 1) that
// leaves the table as it is.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "biomass/arithmetic.h"
#include "platform/display.h"
#include "run/file_rows.h"

namespace biomasse {

constexpr int MaxFiles = 2500;
constexpr const char* ResultFileName = "Zdatei_schreiben.txt";

struct RunOptions {
  std::string dataDir = "Data";
  std::string outputPath;  // empty: dataDir/Zdatei_schreiben.txt; "-": standard output
  int64_t maxFiles = MaxFiles;
  Precision precision = Precision::Legacy;
  int jobs = 0;  // 0: one per core
  std::string logPath;     // empty: no log of the diagnostics
  std::string reportPath;  // empty: no HTML report
};

constexpr int DiagnosticLinesShown = 20;  // warning lines per kind and run

struct RunSummary {
  int64_t filesProcessed = 0;
  int64_t filesSkipped = 0;  // not a readable regular file, at listing or reading time
  int64_t rowsWritten = 0;
  int64_t warnings = 0;
  std::array<DiagnosticTotal, DiagnosticKindCount> diagnostics{};
  double elapsedMs = 0;
};

int runBatch(const RunOptions& options, Display& display, RunSummary* summary);

}  // namespace biomasse
