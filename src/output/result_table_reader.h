// Reading a result table back: the Zdatei_schreiben.txt that this program
// appends to, and the ones the earlier program wrote for years.
//
// Each header line ("Plot Name\tPeriode\t...", exactly as headerLine() has
// it) starts a run, numbered from 1; every row line after it belongs to that
// run. A row is taken only when it is whole: 105 fields (the last one empty),
// a period of 1 to 11, the table's labels in their places, "Time (sek):",
// and every value a number in the table's format (six digits, exponents of
// any width such as "1.23457e+003") or one of the non-finite spellings of
// the earlier program's C library ("1.#INF", "-1.#INF", "1.#IND", "-1.#IND",
// "1.#QNAN", "-1.#SNAN") or of newer ones ("inf", "-nan(ind)", ...).
//
// No line is left out silently: every line not taken, empty lines included,
// is reported with its 1-based line number and the reason. Lines end in LF,
// CR LF or CR alone, mixed too (input/table_lines.h); the last line may lack
// its line end. A line longer than TableLines::MaxLineBytes is not taken and
// reported with its start, so that memory stays bounded whatever the table. When a
// killed run left a row unfinished and the next run's header was appended
// to it (the earlier program wrote no line end first), the unfinished part
// is reported as torn and the header is taken.
//
// Plot names are kept as the table's bytes (Windows-1252). One reader per
// table; not thread-safe; rows and problems are handed out in line order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "input/table_lines.h"
#include "output/result_table.h"

namespace biomasse {

struct TableRow {
  int run = 0;  // 1-based: the number of header lines up to this row
  int64_t lineNumber = 0;
  std::string plotName;  // Windows-1252 bytes, as in the table
  int period = 0;
  RowTonnes tonnes;
  double runtimeSeconds = 0;  // field 104
};

enum class TableLineProblem {
  Empty,         // nothing on the line
  BeforeHeader,  // a row before the first header line: it belongs to no run
  Torn,          // cut short: the last line without a line end, or one the next header was appended to
  FieldCount,    // not 105 fields (detail: the count)
  Period,        // field 2 is no period of 1 to 11 (detail: the text)
  Label,         // a label field does not hold its label (detail: the field's number)
  Number,        // a value field holds no number (detail: the field's number)
  Header,        // starts like a header line but is not the table's header
  TooLong,       // longer than TableLines::MaxLineBytes (text: the line's start)
};

struct TableLineIssue {
  int64_t lineNumber = 0;
  TableLineProblem problem = TableLineProblem::FieldCount;
  int64_t field = 0;  // 1-based, for Label and Number; the field count for FieldCount
  std::string text;   // the offending field's bytes for Period, Label and Number, the line's start for
                      // TooLong (at most TableLines::StartKept bytes)
};

class TableReaderSink {
 public:
  virtual ~TableReaderSink() = default;
  virtual void row(const TableRow& row) = 0;
  virtual void issue(const TableLineIssue& issue) = 0;
};

class ResultTableReader {
 public:
  explicit ResultTableReader(TableReaderSink& sink) : sink_(sink) {}

  // The next bytes of the table, in pieces of any size.
  void add(std::string_view bytes);
  // The end of the table: a last line without a line end is reported as torn.
  void finish();

  int runs() const { return run_; }
  int64_t lines() const { return lineNumber_; }

 private:
  void takeLine(const TableLine& line);
  void takeRow(std::string_view line, bool ended);

  TableReaderSink& sink_;
  TableLines lines_;
  int64_t lineNumber_ = 0;
  int run_ = 0;
  TableRow row_;
};

// A value field as the table writes it; false when it is none.
bool readTableNumber(std::string_view text, double* value);

}  // namespace biomasse
