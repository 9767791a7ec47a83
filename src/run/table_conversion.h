// biomasse --convert-table TABLE -o FILE: a result table (this program's or
// the earlier program's, all its runs) read into the CSV of
// output/result_table_csv.h.
//
// The CSV, in the dialect asked for (csv_text.h), is written through an
// AtomicFile and committed only when the whole table was read and written:
// on failure the file at the path stays as it was and no temporary file is
// left, out of memory included. "-" writes to standard output once a first
// reading has found the table good. Memory stays bounded whatever the
// table's size (result_table_reader.h). Every line of the table not taken
// is a warning (the first DiagnosticLinesShown, then their count); a table
// without a single header line is no result table and fails the conversion.
// warn receives each warning line (UTF-8) in order. An output that is the
// table itself (by identity, or by normal path) is a usage error (exit
// status 2) before anything is written.
#pragma once

#include <functional>
#include <string>

#include "output/csv_text.h"
#include "platform/file_system.h"
#include "run/batch.h"

namespace biomasse {

struct ConversionSummary {
  int64_t rows = 0;
  int64_t runs = 0;
  int64_t linesNotTaken = 0;
};

RunStatus convertResultTable(FileSystem& fs, const std::string& tablePath, const std::string& outputPath,
                             CsvDialect dialect, const std::function<void(const std::string&)>& warn,
                             ConversionSummary* summary);

}  // namespace biomasse
