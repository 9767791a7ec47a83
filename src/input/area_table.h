// The plots' areas in hectares, from a table the user keeps (--flaechen).
//
// The table is a text file: a header row, then one row per plot with two
// fields, the plot's name and its area in hectares. The name is the tree
// list's file name ("Plot_00017.txt"), that name without its last extension
// ("Plot_00017") or the plot name of the result table (the file name's first
// 10 characters). Fields are separated by ";" when the header holds one,
// else by ","; a field may be quoted as in CSV ("a;b", quotes doubled) and
// spaces around it do not count. The area is a decimal number with "." or
// "," as its decimal mark ("0,25", "0.25", "2"; with the comma as separator
// a decimal comma needs quotes), no thousands separators, from
// SmallestAreaHa (1 m²) to LargestAreaHa. Each line's bytes are UTF-8 (a
// byte-order mark at the start is passed over) or, when they are no valid
// UTF-8, Windows-1252; names are compared in UTF-8, exactly. Lines end in
// LF, CR LF or CR (input/table_lines.h) and are counted from 1, the header;
// blank lines are passed over; a line over TableLines::MaxLineBytes is a
// problem.
//
// AreaTableReader takes the table in pieces of any size and keeps only what
// concerns the run's files, so its memory is bounded by the run, not by the
// table: each file's area, the first rows that name no file, the first
// problems. A row names the file whose file name it is; else the files whose
// name without extension it is; else the files whose plot name it is. A row
// that names several files, and a file named by two rows (even with one
// area), are problems; so is every bad row, whether it names a file or not.
//
// One reader per table; not thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "input/table_lines.h"

namespace biomasse {

// The areas a plot may have, in hectares: 1 m² to 10,000 ha (100 km²).
constexpr double SmallestAreaHa = 0.0001;
constexpr double LargestAreaHa = 10000.0;

enum class AreaReading {
  Area,        // a number within the bounds
  NoNumber,    // no decimal number at all
  OutOfRange,  // a number, but no area a plot may have (0, negative, subnormal, too small or too large)
};

// One area as written (in the table or after --flaeche), and whether it is
// one a plot may have (*areaHa is set only then).
AreaReading readAreaText(std::string_view text, double* areaHa);
inline bool readArea(std::string_view text, double* areaHa) { return readAreaText(text, areaHa) == AreaReading::Area; }

enum class AreaProblemKind {
  FieldCount,      // count: the fields found
  OpenQuote,       // a quoted field without its closing quote
  EmptyName,       //
  BadArea,         // text: the field as written (its start)
  AreaOutOfRange,  // text: the field as written (its start)
  TwoRows,         // text: the file's name; earlierLine: the first row that names it
  Ambiguous,       // text: the name; files: the files it names (the first few); count: how many
  TooLong,         // text: the line's start
  NoHeader,        // the first line holds a name and an area (text: the name)
  NoRows,          // line 0: the table has a header at most
};

struct AreaProblem {
  AreaProblemKind kind = AreaProblemKind::NoRows;
  int64_t line = 0;
  std::string text;  // UTF-8, at most TableLines::StartKept bytes
  int64_t count = 0;
  int64_t earlierLine = 0;
  std::vector<std::string> files = {};
};

// A row that names no file of the run.
struct UnusedAreaRow {
  int64_t line = 0;
  std::string name;  // UTF-8, at most TableLines::StartKept bytes
};

// What the table says of the run's files.
struct AreaAssignment {
  std::vector<double> areaHa;             // per file; 0 when missing
  std::vector<int64_t> line;              // per file: the row that gave its area; 0 when missing
  std::vector<size_t> missing;            // the files without an area, in order
  int64_t unused = 0;                     // good rows that name no file
  std::vector<UnusedAreaRow> unusedRows;  // the first UnusedRowsKept of them
};

class AreaTableReader {
 public:
  static constexpr size_t ProblemsKept = 20;
  static constexpr size_t UnusedRowsKept = 5;
  static constexpr size_t FilesNamed = 5;  // files kept in an Ambiguous problem

  // The run's files by their entry names and their plot names, in UTF-8.
  AreaTableReader(const std::vector<std::string>& fileNames, const std::vector<std::string>& plotNames);

  // The next bytes of the table, in pieces of any size.
  void add(std::string_view bytes);
  // The end of the table.
  void finish();

  // After finish: the first ProblemsKept problems in line order, how many
  // there are in all, and the areas (meaningful when there is no problem).
  const std::vector<AreaProblem>& problems() const { return problems_; }
  int64_t problemCount() const { return problemCount_; }
  const AreaAssignment& assignment() const { return assignment_; }

 private:
  void takeLine(const TableLine& line);
  void takeRow(const std::string& name, std::string_view areaText, int64_t line);
  void problem(AreaProblem problem);

  std::vector<std::string> fileNames_;
  std::multimap<std::string, size_t, std::less<>> byFileName_, byStem_, byPlotName_;
  TableLines lines_;
  bool header_ = true;
  char separator_ = ',';
  int64_t goodRows_ = 0;
  std::vector<AreaProblem> problems_;
  int64_t problemCount_ = 0;
  AreaAssignment assignment_;
};

}  // namespace biomasse
