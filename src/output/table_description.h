// The description written beside a CSV table as FILE.json: a Frictionless
// Data "tabular data resource" (the table's file, its CSV dialect and its
// columns as a Table Schema: name, type, unit, description; the key
// columns), which R's and Python's frictionless packages read, and the
// facts of the run under "biomasse". The dialect is the table's: delimiter,
// and for the Semicolon dialect the decimal mark of every number column and
// its text for non-finite values among the missing values. A column with
// categories lists them in order (Table Schema "categories" with
// "categoriesOrdered", and as "constraints": {"enum": ...}).
//
// The run's date is local time with its offset from UTC, ISO 8601:
// "2026-12-18T15:43:12+01:00". Texts from outside are made valid UTF-8; the
// data directory and the files named (without tree lines, skipped) in the
// same escape form as the CSV's Datei column (escapedName), so that names
// that differ only in bytes that are no text stay apart. Pure functions; no
// state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output/csv_text.h"

namespace biomasse {

// A moment in local time and that time's offset from UTC.
struct LocalTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int utcOffsetMinutes = 0;  // east of Greenwich positive
};

// "2026-12-18T15:43:12+01:00".
std::string isoLocalTime(const LocalTime& time);

struct DescribedSkip {
  std::string path;
  std::string reason;  // German
};

// A file whose periods with tree lines have periods without any between them.
struct DescribedGap {
  std::string path;
  std::vector<int> missingPeriods;  // ascending
};

struct TableDescription {
  std::string name;   // the resource's name: lower case, digits, "-", "_", "."
  std::string title;  // German
  std::string path;   // the table's file name, in the description's directory
  std::vector<CsvColumn> columns;
  std::vector<std::string> primaryKey;
  // The run.
  LocalTime startedAt;
  std::string dataDir;  // absolute
  std::string version;
  std::string precision;  // "legacy" or "double"
  std::string format;     // "csv" or "long"
  CsvDialect dialect = CsvDialect::Standard;
  bool perHectare = false;  // values in t/ha, by the plots' areas
  int64_t filesProcessed = 0;
  int64_t filesSkipped = 0;
  int64_t rows = 0;
  std::vector<DescribedSkip> skipped;
  std::vector<std::string> withoutTreeLines;  // files read that hold no tree line: no rows
  std::vector<DescribedGap> periodGaps;       // files with a gap between periods: their rows there are zeros
  int64_t maxFiles = 0;
  int64_t filesLeftOut = 0;  // tree lists beyond the first maxFiles, not read
};

std::string renderTableDescription(const TableDescription& description);

}  // namespace biomasse
