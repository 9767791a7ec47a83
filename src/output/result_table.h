// The bytes of the result table: the header line and the row lines.
//
// Header: 104 texts joined by tabs, CR LF; 103 tabs. Row: plot name, period,
// "Gesamt", nine values, then for each species group its label and nine
// values, "Time (sek):", the run time in seconds, one more tab, CR LF; 104
// tabs. Values are the kilogram sums divided by 1000.0 in the run's
// arithmetic. All texts are Latin-1 bytes.
#pragma once

#include <string>
#include <string_view>

#include "biomass/period_totals.h"
#include "core/core.h"

namespace biomasse {

// The 90 values of a row in tonnes, [group][kind] as in BasicPeriodTotals:
// the kilogram sums divided by 1000 in the run's arithmetic. Every output
// (the table, the CSV files, the report) shows these very values.
struct RowTonnes {
  double values[GroupCount][KindCount] = {};
};

template <typename Arith>
RowTonnes rowTonnesOf(const double (&sums)[GroupCount][KindCount]);

// The values per hectare of a plot of areaHa hectares (> 0): each value in
// tonnes divided by the area, value_t / area_ha, one correctly rounded
// double division whatever the run's arithmetic (the tonnes come first, then
// the area). The CSV tables and the report show these; the result table
// never does.
RowTonnes perHectare(const RowTonnes& tonnes, double areaHa);

// The header line, CR LF included.
const std::string& headerLine();

// Texts of the header and the rows that other outputs name their columns
// and labels after (Latin-1): "Plot Name", "Periode", the value column of a
// group and kind ("G t/ha", "Fi Toth Ag t/ha"), a group's label in the rows
// ("Gesamt", "Fichte", ...).
constexpr std::string_view PlotNameHeader = "Plot Name";
constexpr std::string_view PeriodHeader = "Periode";
std::string valueHeader(int group, int kind);
std::string_view groupLabel(int group);
// The species groups in the outputs' texts, in UTF-8 and code order: "1 bis
// 9" (the codes), "Fichte, Tanne, ..., Laubholz" and "1 Fichte, 2 Tanne,
// ..., 9 Laubholz".
std::string speciesCodeRange();
std::string speciesGroupNames(bool withCodes);

// Fields 1 to 103 of a row and the tab after field 103: everything but the
// run time and the line end, which appendRowEnd adds.
void appendRowFields(std::string& out, std::string_view plotName, int period, const RowTonnes& tonnes);

// Appends the run time (elapsedMs / 1000.0 in the run's arithmetic), the
// final tab and CR LF.
template <typename Arith>
void appendRowEnd(std::string& out, double elapsedMs);

}  // namespace biomasse

#include "output/result_table_impl.h"
