// The wide CSV table (--format csv): one row per plot and period, the file's
// name, the plot name, the period, then the 90 totals of the result table's
// row in its order, each column named after its header (csvColumnName).
//
// A column's name says its unit and means the same whatever the options:
// without an area the values are the plot's tonnes ("Fi_Toth_Ag_t", unit
// "t"); with the plot's area a column Flaeche_ha follows the period and the
// values are tonnes per hectare (perHectare) in columns named "..._t_ha"
// ("Fi_Toth_Ag_t_ha", unit "t/ha").
//
// Text fields are UTF-8: the file name as on disk (bytes that are no UTF-8
// and control characters become U+FFFD), the plot name as the 10 characters
// of the table's row. Values are written with all their digits, in the
// form's dialect. Pure functions; no state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "output/csv_text.h"
#include "output/result_table.h"

namespace biomasse {

// How a whole CSV table is written: its dialect, and whether its values are
// per hectare (every plot then has an area).
struct CsvTableForm {
  CsvDialect dialect = CsvDialect::Standard;
  bool perHectare = false;
};

// How the rows of a plot are written.
struct CsvRowForm {
  CsvDialect dialect = CsvDialect::Standard;
  double areaHa = 0;  // > 0: the plot's area, and the values per hectare; 0: the plot's tonnes
};

// The three columns that name a plot and period, shared with the long table.
const std::vector<CsvColumn>& plotKeyColumns();
void appendPlotKey(std::string& out, std::string_view fileName, std::string_view plotName, int period,
                   CsvDialect dialect = CsvDialect::Standard);
// The column of the plot's area, after the key when the values are per hectare.
const CsvColumn& areaColumn();

// The column of value (group, kind): "Fi_Toth_Ag_t" (or "Fi_Toth_Ag_t_ha")
// and its description.
const CsvColumn& valueColumn(int group, int kind, bool perHectare = false);

const std::vector<CsvColumn>& wideCsvColumns(bool perHectare = false);

// The values a CSV row of this form shows: the plot's tonnes, or with an
// area the tonnes per hectare. Every consumer of the CSV rows' values (the
// wide and the long table, a table in memory) takes them from here.
RowTonnes csvRowValues(const RowTonnes& tonnes, const CsvRowForm& form);

// One row, CR LF included. fileName and plotName are UTF-8 (see
// csvFileName, csvPlotName); tonnes are the plot's.
void appendWideCsvRow(std::string& out, std::string_view fileName, std::string_view plotName, int period,
                      const RowTonnes& tonnes, const CsvRowForm& form = CsvRowForm{});

// The name of a data file for the CSV outputs, and the table's plot name
// (Windows-1252) in UTF-8.
std::string csvFileName(std::string_view entryName);
std::string csvPlotName(std::string_view plotName);

}  // namespace biomasse
