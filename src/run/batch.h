// The batch run: a tree-list directory in, rows into the result table.
//
// runBatch goes through the run's phases, each over the platform seam
// (FileSystem, Clock, Interrupts) and each ending the run with a status when
// it fails:
//   1. selectInputs: list the data directory once, in entryNameLess order;
//   2. openOutputs: create the log's, report's and per-tree file's temporary
//      files and open the table's sink (table_sink.h: the legacy table opened
//      for appending and locked, waiting and saying so while another run
//      holds it; or a CSV table's temporary file and its description's);
//   3. chooseFiles: of the entries, the first maxFiles readable regular
//      files, the files the run writes left out (input_selection.h);
//   4. computeAndWrite: the table's header, then each file's rows in listing
//      order, computed by workers and taken in order by the sink;
//   5. finish: the per-tree file in place, then the table (durable, and for
//      a CSV table renamed into place with its description), then the log and
//      the report.
// Runs into one legacy table never mix their lines. On failure before the
// first write nothing is written and no file is created; after it, an
// appended table ends with its last whole file and a CSV path keeps what it
// held. An interrupt stops the run before the next file's rows.
//
// The status says how the run ended: exit status 0 when every row was written
// and is durable (warnings allowed), 1 when the run failed, the interrupt's
// status (128 + the signal number on POSIX) when it was interrupted. Its
// message is the German text for standard error (empty on success): runBatch
// prints nothing itself but the warnings and progress it shows on the
// display. Input diagnostics (run/file_rows.h) are shown as warnings, at most
// DiagnosticLinesShown lines of each kind, and all counted in the summary.
//
// Thread-safety: runBatch runs the workers on threads of its own and returns
// when they are done; the display and the sink are called one call at a time.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "biomass/arithmetic.h"
#include "display/display.h"
#include "platform/file_system.h"
#include "run/file_rows.h"
#include "run/input_selection.h"
#include "run/run_notices.h"
#include "run/run_status.h"
#include "run/table_sink.h"

namespace biomasse {

constexpr int MaxFiles = 2500;
constexpr const char* ResultFileName = "Zdatei_schreiben.txt";

struct RunOptions {
  std::string dataDir = "Data";
  std::string outputPath;  // empty: dataDir/Zdatei_schreiben.txt; "-": standard output
  int64_t maxFiles = MaxFiles;
  Precision precision = Precision::Legacy;
  int jobs = 0;            // 0: one per core
  std::string logPath;     // empty: no log of the diagnostics
  std::string reportPath;  // empty: no HTML report
  // What outputPath holds: legacy appends; csv and long write anew (through a
  // temporary file) and put the description outputPath + ".json" beside it,
  // except on standard output. csv and long need an outputPath.
  TableFormat format = TableFormat::Legacy;
  std::string treesPath;        // empty: no per-tree file
  double carbonFraction = 0.5;  // the report's carbon share of the biomass
  // The plots' areas in hectares, for the values per hectare of the CSV
  // tables and the report (never the legacy table): one area for every plot,
  // or the table at areasPath (input/area_table.h) read before anything is
  // written; at most one of the two.
  double plotAreaHa = 0;                         // 0: none
  std::string areasPath;                         // empty: none
  CsvDialect csvDialect = CsvDialect::Standard;  // of the CSV table and the per-tree file
};

// The name of a format on the command line: "legacy", "csv", "long".
const char* formatName(TableFormat format);

struct RunSummary {
  int64_t filesProcessed = 0;
  int64_t filesSkipped = 0;  // not a readable regular file, at listing or reading time
  int64_t filesLeftOut = 0;  // tree lists beyond maxFiles
  int64_t rowsWritten = 0;
  int64_t warnings = 0;
  std::array<DiagnosticTotal, DiagnosticKindCount> diagnostics{};
  double elapsedMs = 0;                   // the run's time, taken once when the table is complete
  std::string tablePath;                  // where the table went, as the messages name it
  std::vector<std::string> leftOutPaths;  // the tree lists beyond maxFiles
};

// What the run reaches the operating system by.
struct RunSystem {
  FileSystem& fileSystem;
  Clock& clock;
  Interrupts& interrupts;
};

// The run with the table the options ask for (makeTableSink).
RunStatus runBatch(const RunOptions& options, const RunSystem& system, Display& display, RunSummary* summary);
// The same run into a sink of the caller's (options.format and outputPath
// are then not used for the table).
RunStatus runBatch(const RunOptions& options, const RunSystem& system, Display& display, RunSummary* summary,
                   TableSink& sink);

// Whether the run has the plots' areas (--flaeche or --flaechen).
bool hasAreas(const RunOptions& options);

// The table's path: -o, or the data directory's Zdatei_schreiben.txt.
std::string tablePath(const RunOptions& options, FileSystem& fs);

}  // namespace biomasse
