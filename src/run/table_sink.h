// Where the result table's rows go, chosen once per run (makeTableSink):
//   - the appender: the earlier program's table appended to, under an
//     exclusive lock, after a line end when the table lacked one, each piece
//     whole or cut back, made durable at the end (also a CSV table onto
//     standard output, without lock and description);
//   - the atomic writer: a CSV table (wide or long) written anew into a
//     temporary file, made durable and renamed over the path at the end, with
//     its description beside it (PATH.json);
//   - a caller's own, such as one that keeps the rows in memory.
// The batch run does not ask which one it has. It calls, from one thread at a
// time: open() before the first byte is written anywhere; begin() for the
// header; take() for each processed file's rows in listing order; drain()
// once all are taken; then commit(), or interrupted() when an interrupt
// stopped the run, or abandon() when the run failed elsewhere. A sink that
// failed, or whose run ended without commit(), leaves what it promises to:
// the appended table ending with its last whole file, the CSV path as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/core.h"
#include "display/display.h"
#include "output/table_description.h"
#include "output/wide_csv.h"
#include "platform/file_system.h"
#include "run/file_rows.h"
#include "run/run_clock.h"
#include "run/run_status.h"

namespace biomasse {

// One processed file as the sink is given it.
struct SinkFile {
  std::string_view name;  // the entry's name in the data directory
  const FileRows& rows;   // prepared as rowOptions() asked
  double areaHa = 0;      // the plot's area, by which the CSV rows are per hectare; 0: none
};

// What a sink reaches the run by; it outlives the sink's calls.
struct SinkContext {
  FileSystem& fs;
  Display& display;
  Interrupts& interrupts;
  RunClock& clock;    // the run time of the legacy rows
  int64_t& warnings;  // the run's count of warnings, for those the sink shows
};

// What the run tells the description of a CSV table.
struct RunFacts {
  LocalDateTime startedAt;
  std::string dataDir;  // absolute
  Precision precision = Precision::Legacy;
  int64_t filesProcessed = 0;
  int64_t filesSkipped = 0;
  int64_t rowsWritten = 0;
  std::vector<DescribedSkip> skipped;
  std::vector<std::string> withoutTreeLines;  // files read that hold no tree line
  std::vector<DescribedGap> periodGaps;       // files with a gap between periods (run/period_gaps.h)
  int64_t maxFiles = 0;
  int64_t filesLeftOut = 0;  // tree lists beyond maxFiles
};

class TableSink {
 public:
  virtual ~TableSink() = default;

  // What the workers prepare in each file's FileRows for take(): the format
  // of the text, or no text at all (the values only).
  virtual FileRowOptions rowOptions() const = 0;
  // Before any byte is written: opens or creates what the rows go to (and
  // waits for the lock, saying so). On failure nothing is left behind.
  virtual RunStatus open(SinkContext& context) = 0;
  // The files written, as they are now, for the listing to leave out.
  virtual std::vector<FileIdentity> files() const = 0;
  // The table's name in messages and the report.
  virtual std::string pathShown() const = 0;
  // The rows each taken file adds.
  virtual int64_t rowsPerFile() const = 0;
  // The header: the first bytes of the run.
  virtual RunStatus begin() = 0;
  // One file's rows. False when the table takes no more; drain() says why.
  virtual bool take(const SinkFile& file) = 0;
  // Waits until every row taken is written. When some could not be,
  // *filesWritten is the number of files whose rows are wholly in the table
  // and the status says why; otherwise it is every file taken.
  virtual RunStatus drain(int64_t* filesWritten) = 0;
  // Makes the table durable and puts it in place (with its description).
  virtual RunStatus commit(const RunFacts& facts) = 0;
  // An interrupt stopped the run after begin(): closes what is open and
  // returns the status to end the run with.
  virtual RunStatus interrupted(int interrupt, int64_t filesProcessed, int64_t fileCount) = 0;
  // The run failed elsewhere after begin(): the rows written stay as they
  // are (appended ones made durable), a new table is not put in place.
  virtual void abandon() = 0;
  // Whether rows gathered in large chunks suit the target (a file) rather
  // than a piece per file (a pipe or terminal, whose reader sets the pace).
  virtual bool buffersRows() const = 0;
};

// The sink a run's options ask for: the appender for the legacy format and
// for any format onto standard output ("-"), the atomic writer for a CSV file.
// form: the dialect and columns of a CSV table (the legacy table has none).
std::unique_ptr<TableSink> makeTableSink(TableFormat format, Precision precision, const std::string& outputPath,
                                         const CsvTableForm& form = CsvTableForm{});

}  // namespace biomasse
