// The batch run: a tree-list directory in, rows into the result table.
//
// runBatch goes through the run's phases, each over the platform seam
// (FileSystem, Clock, Interrupts) and each ending the run with a status when
// it fails:
//   0. selectInputs: list the data directory once, in entryNameLess order,
//      inspect each entry, and choose the run's files from it once: the first
//      maxFiles readable regular files, the run's own files left out
//      (input_selection.h);
//   1. checkOutputFiles: the outputs against each other and every input, by
//      the file a write would reach (output_check.h), a usage error before
//      anything is created;
//   2. readAreas: the area table matched to those files (run_areas.h);
//   3. openOutputs: remove stale temporary files, create the log's and
//      report's (run_record.h) and the per-tree file's (tree_file.h)
//      temporary files and open the table's sink (table_sink.h: the legacy
//      table opened for appending and locked, waiting and saying so while
//      another run holds it; or a CSV table's temporary file and its
//      description's), and compare what they reach with the inputs once more;
//   4. chooseFiles: the selection's warnings told, and the files chosen again
//      only when the table as opened is one of them;
//   5. computeAndWrite: the table's header, then each file's rows in listing
//      order, computed by workers and taken in order by the sink, the
//      progress shown as display_pacing.h says;
//   6. finish: the per-tree file in place, then the table (durable, and for
//      a CSV table renamed into place with its description), then the log and
//      the report.
// Runs into one legacy table never mix their lines. On failure before the
// first write nothing is written and no file is created; after it, an
// appended table ends with its last whole file and a CSV path keeps what it
// held. An interrupt stops the run before the next file's rows.
//
// The status says how the run ended (run_status.h): exit status 0 when every
// row was written and is durable (warnings allowed), 2 for a usage error or
// an area table that does not fit, 1 when the run failed, the interrupt's
// status (128 + the signal number on POSIX) when it was interrupted. Its
// message is the German text without prefix (empty on success): runBatch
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
constexpr int MaxJobs = 1024;  // the most workers a run takes (--jobs)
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
