// The per-tree CSV file (--trees FILE): one row per line read that has a
// period of 1 to 11, in file order, the files in the table's order.
//
// Columns: Datei, Zeile (1-based, lines as the line splitter counts them),
// Periode, Baumart (the species group code as read), Gruppe (the code's
// species group as the long table and the report name it, "Fichte" to
// "Laubholz"; empty for a code outside 1 to 9), Durchmesser_cm and
// Hoehe_m (as read and rounded to single precision: the shortest text of
// that value), Fst and Toth (the two flags as read), zaehlt (TRUE, WAHR in
// the Semicolon dialect (csvBoolean), when the
// line adds to its period's row), Grund (why not: the kind of diagnostic,
// empty when it counts), Ag_kg and Bg_kg (the tree's above- and
// below-ground biomass in kilograms in the run's arithmetic, all digits;
// empty when the line does not count). Fields are in the dialect's form.
// Pure functions; no state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/tree_line.h"
#include "output/csv_text.h"

namespace biomasse {

const std::vector<CsvColumn>& treeCsvColumns();

// One row's values, for a caller that keeps them rather than the text
// (a table in memory): what appendTreeCsvRow writes of the same line.
struct TreeRow {
  int64_t lineNumber = 0;
  TreeLine line;
  int notCounted = -1;    // the DiagnosticKind why the line does not count; -1 when it counts
  double ag = 0, bg = 0;  // kg; only when the line counts
};

// The species group name the Gruppe field shows for a code (UTF-8); empty
// for a code outside 1 to 9.
std::string_view treeCsvGroupName(int code);

// One row, CR LF included. fileNameField and notCountedField are fields as
// csvField writes them in the dialect (the file name from csvFileName);
// notCountedField is empty for a line that counts, else the reason, and ag
// and bg are then not written. The row is built in one piece (a file has a
// row per line).
void appendTreeCsvRow(std::string& out, std::string_view fileNameField, int64_t lineNumber, const TreeLine& line,
                      std::string_view notCountedField, double ag, double bg,
                      CsvDialect dialect = CsvDialect::Standard);

}  // namespace biomasse
