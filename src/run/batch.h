// The batch run: a tree-list directory in, rows appended to the result table.
//
// runBatch goes through the run's phases, each over the platform seam
// (FileSystem, Clock, Interrupts) and each ending the run with a status when
// it fails:
//   1. selectInputs: list the data directory once, in entryNameLess order;
//   2. openAndLock: create the log's and report's temporary files, open the
//      result table for appending (creating it if need be) and take its
//      lock, waiting (and saying so) while another run holds it;
//   3. chooseFiles: of the entries, the first maxFiles readable regular
//      files, the result table itself left out; the others are warned about;
//   4. computeAndWrite: a header (after a line end when the table did not end
//      with one), then for each file its eleven rows (periods 1 to 11), in
//      listing order, in pieces of whole files (many files' rows at once
//      into a file, one file's at a time into a pipe or terminal);
//   5. finish: make the table durable (fsync), close it, put the log and the
//      report in place.
// With --format csv or long the table is no append target but an AtomicFile
// created in phase 2 (as are its description and the per-tree file): the
// header, then each file's rows in listing order, committed in phase 5; a
// failed or interrupted run removes the temporary files and leaves what was
// at the paths as it was.
// Runs into one table never mix their lines. On failure before the first
// write nothing is written and no file is created; after it, the table ends
// with its last whole line. An interrupt stops the run before the next
// file's rows.
//
// The status says how the run ended: exit status 0 when every row was written
// and is durable (warnings allowed), 1 when the run failed, the interrupt's
// status (128 + the signal number on POSIX) when it was interrupted. Its
// message is the German text for standard error (empty on success): runBatch
// prints nothing itself but the warnings and progress it shows on the
// display. Input diagnostics (run/file_rows.h) are shown as warnings, at most
// DiagnosticLinesShown lines of each kind, and all counted in the summary.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "biomass/arithmetic.h"
#include "display/display.h"
#include "platform/file_system.h"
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
  // What outputPath holds: legacy appends; csv and long write anew (through a
  // temporary file) and put the description outputPath + ".json" beside it,
  // except on standard output. csv and long need an outputPath.
  TableFormat format = TableFormat::Legacy;
  std::string treesPath;  // empty: no per-tree file
  double carbonFraction = 0.5;  // the report's carbon share of the biomass
};

// The name of a format on the command line: "legacy", "csv", "long".
const char* formatName(TableFormat format);

constexpr int DiagnosticLinesShown = 20;  // warning lines per kind and run

struct RunSummary {
  int64_t filesProcessed = 0;
  int64_t filesSkipped = 0;  // not a readable regular file, at listing or reading time
  int64_t filesLeftOut = 0;  // tree lists beyond --max-files
  int64_t rowsWritten = 0;
  int64_t warnings = 0;
  std::array<DiagnosticTotal, DiagnosticKindCount> diagnostics{};
  double elapsedMs = 0;
};

struct RunStatus {
  int exitStatus = 0;
  std::string message;  // German; empty when there is nothing to add

  bool ok() const { return exitStatus == 0; }
  static RunStatus failed(std::string message) { return RunStatus{1, std::move(message)}; }
};

// What the run reaches the operating system by.
struct RunSystem {
  FileSystem& fileSystem;
  Clock& clock;
  Interrupts& interrupts;
};

RunStatus runBatch(const RunOptions& options, const RunSystem& system, Display& display, RunSummary* summary);

// Order of two entry names as the run takes them: byte by byte after ASCII
// upper-casing, ties broken by the raw bytes, which is the order in which
// the earlier program's file system listed them.
bool entryNameLess(std::string_view a, std::string_view b);

}  // namespace biomasse
