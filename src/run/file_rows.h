// One tree-list file in, its eleven finished rows out (everything but the run
// time, which is added as the rows are taken in order).
//
// The rows are those of eleven passes over the file, pass P reading from the
// first line and stopping after the first line whose period exceeds P, and
// summing the lines of period P - 1. One read gives the same: a line of period
// p (1 to 11) counts exactly when no earlier line has a period above p + 1.
//
// What else the worker writes is chosen by FileRowOptions: with the csv or
// long format the rows as CSV text instead of the table's row starts (or no
// text at all, only the values), and with trees the per-tree CSV rows of
// every line of periods 1 to 11 (a line is passed over after a later period
// when an earlier line of the file has a period of p + 2 or more; it then
// counts nowhere). Without them nothing of that is computed. A file without
// any tree line of periods 1 to 11 has no CSV rows (the legacy table has its
// eleven rows of zeros).
//
// A file whose first line is a table's header (output/table_header.h: a
// result table, CSV table or per-tree file among the input) is no tree list:
// it is marked isTable and nothing else of it is read.
//
// While it reads, the file's diagnostics are noted, each kind with the number
// of the first line concerned (1-based, lines as line_splitter.h splits them)
// and a count; they tell the user about the input and never change the rows.
// A period without a counted line between two with one is a gap (its rows
// are zeros, as the earlier program wrote them): period_gaps.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "biomass/arithmetic.h"
#include "core/core.h"
#include "output/csv_text.h"
#include "output/result_table.h"
#include "output/tree_csv.h"
#include "platform/file_system.h"
#include "run/xxhash64.h"

namespace biomasse {

struct Diagnostic {
  int64_t firstLine = 0;  // 1-based; 0 for DiagnosticNoTreeLines
  int64_t count = 0;      // lines (files for DiagnosticNoTreeLines, periods for DiagnosticPeriodGap); 0: not found
};

// A kind's findings over a whole run.
struct DiagnosticTotal {
  int64_t files = 0;
  int64_t lines = 0;
};

struct FileRowOptions {
  TableFormat format = TableFormat::Legacy;
  bool trees = false;         // the per-tree rows into FileRows::treeText
  std::string_view fileName;  // UTF-8, as the CSV files show it (csvFileName)
  std::string_view plotName;  // UTF-8 (csvPlotName); csv and long only
  // With trees: the most bytes of per-tree rows kept in treeText. A file
  // with more gets treesLeftOut and an empty treeText; streamTreeRows then
  // writes its rows when their turn comes, so that memory does not grow with
  // the file.
  size_t treeBudget = SIZE_MAX;
  bool tableText = true;                      // false: no row text, only the values (FileRows::tonnes)
  CsvDialect dialect = CsvDialect::Standard;  // of the CSV table and the per-tree rows
  double areaHa = 0;        // > 0: the plot's area, the CSV table's values per hectare; never the legacy rows'
  bool treeValues = false;  // the per-tree rows' values into FileRows::treeRows (no budget)
};

struct FileRows {
  std::array<std::string, PeriodCount> rowStarts;  // legacy: fields 1-103 and the tab after them
  std::string tableText;                           // csv, long: the file's rows, CR LF after each
  std::string treeText;                            // trees: the per-tree rows, CR LF after each
  std::vector<TreeRow> treeRows;                   // treeValues: the per-tree rows' values
  int64_t lineCount = 0;
  std::array<Diagnostic, DiagnosticKindCount> diagnostics;
  std::array<RowTonnes, PeriodCount> tonnes;  // the rows' values
  bool isTable = false;                       // a table's header first: nothing else is filled
  bool treesLeftOut = false;                  // trees: over the budget, treeText empty
  // Bit i: period FirstPeriod + i has no counted line while an earlier and
  // a later period have one (period_gaps.h; DiagnosticPeriodGap).
  uint32_t periodGaps = 0;
  // treesLeftOut: what the second reading must give again. The digest
  // (XXH64) is of the text of the first treeRowsHeld per-tree rows, those
  // held until the budget ran out, and then of everything each later row's
  // text is made of (line number, fields, reason, Ag and Bg bit for bit),
  // which costs less than making the text.
  int64_t treeRowsHeld = 0;
  uint64_t treeDigest = 0;

  bool hasTreeLines() const { return diagnostics[DiagnosticNoTreeLines].count == 0; }
};

// Whether a table of this format has rows for a file: a file without tree
// lines has its eleven rows of zeros in the legacy table, none in a CSV table
// or a table in memory. The one rule every writer and counter of rows follows.
inline bool hasTableRows(TableFormat format, const FileRows& rows) {
  return !rows.isTable && (rows.hasTreeLines() || format == TableFormat::Legacy);
}

// The read buffer of one worker, reused from file to file.
struct ReadBuffer {
  static constexpr size_t Capacity = 64 * 1024;  // fits the cache, so copying it out of the kernel is cheap
  std::unique_ptr<char[]> bytes = std::make_unique<char[]>(Capacity);
};

// Fills *rows (reusing its strings' storage) from a file's bytes in memory.
void computeFileRows(Precision precision, std::string_view data, std::string_view plotName, FileRows* rows,
                     const FileRowOptions& outputs = FileRowOptions{});

// Reads the file at path in blocks and fills *rows. False, with *error set to
// the system's reason (empty when the path names no regular file) and
// *failure (when given) to its kind, when the file cannot be opened or read;
// *rows is then not to be used.
bool readFileRows(FileSystem& fs, Precision precision, const std::string& path, std::string_view plotName,
                  ReadBuffer* buffer, FileRows* rows, std::string* error,
                  const FileRowOptions& outputs = FileRowOptions{}, FailureKind* failure = nullptr);

// Reads the file at path once more, in blocks, and hands its per-tree rows
// to write in pieces of about TreePieceBytes (each a run of whole rows), as
// readFileRows with outputs.trees would have put them into treeText. The
// rows computed on the way must be those of *expected (the first reading):
// the table's values, the diagnostics and the digest of every per-tree row;
// when they are not, the file changed in between: *changed is set, and the
// rows written are not to be used. False with *error set when the file
// cannot be read, false with *error empty when write returned false.
constexpr size_t TreePieceBytes = size_t{1} << 20;
bool streamTreeRows(FileSystem& fs, Precision precision, const std::string& path, const FileRows& expected,
                    ReadBuffer* buffer, const FileRowOptions& outputs,
                    const std::function<bool(std::string_view)>& write, bool* changed, std::string* error);

// The run time, the last tab and the line end of a row, in the run's arithmetic.
void appendRowEnd(Precision precision, std::string& out, double elapsedMs);

// The plot name: the entry's name in Windows-1252, cut to its first
// PlotNameLength characters.
constexpr size_t PlotNameLength = 10;
std::string plotNameOf(std::string_view entryName);

}  // namespace biomasse
