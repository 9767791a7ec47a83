// The result table converted to CSV (biomasse --convert-table): one row per
// row line taken from the table, in the table's order.
//
// Columns: Lauf (the run: 1 for the rows after the table's first header
// line, 2 after the second, ...), Zeile (the row's line in the table,
// 1-based), Plot_Name (the table's bytes, Windows-1252, in UTF-8), Periode,
// the 90 value columns of the wide CSV table (wide_csv.h) and Laufzeit_s
// (the run time the row carries). Numbers as csv_text.h writes them in the
// dialect asked for: the value the table's text stands for, "Inf", "-Inf",
// "NaN" where it is none (in the Semicolon dialect "#ZAHL!").
// Pure functions; no state.
#pragma once

#include <string>
#include <vector>

#include "output/csv_text.h"
#include "output/result_table_reader.h"

namespace biomasse {

const std::vector<CsvColumn>& resultTableCsvColumns();

// One row, CR LF included.
void appendResultTableCsvRow(std::string& out, const TableRow& row, CsvDialect dialect = CsvDialect::Standard);

}  // namespace biomasse
