// The long ("tidy") CSV table (--format long): one row per plot, period,
// group (the whole plot "Gesamt" and the nine species groups), tree set
// (all, Toth, Fst) and part (total, Ag, Bg), the value in the last column:
// 90 rows per row of the result table, in the order of its columns.
//
// Columns: Datei, Plot_Name, Periode (as in the wide table), Gruppe (the
// label of the table's row: "Gesamt", "Fichte", ... in UTF-8), Baeume
// ("alle", "Toth", "Fst"), Teil ("gesamt", "Ag", "Bg"), Spalte (the wide
// table's column of the value, e.g. "Fi_Toth_Ag_t"), Wert_t (the value in
// tonnes, as in the wide table). With the plot's area, Flaeche_ha follows
// the period and the value is Wert_t_ha, tonnes per hectare (its Spalte
// "Fi_Toth_Ag_t_ha"). The description lists the values of Gruppe, Baeume
// and Teil in this order ("Gesamt", then the species groups by code), for an
// ordered factor. Pure functions; no state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "output/csv_text.h"
#include "output/result_table.h"
#include "output/wide_csv.h"

namespace biomasse {

const std::vector<CsvColumn>& longCsvColumns(bool perHectare = false);

// The Baeume and Teil texts of a kind (a value's group is groupLabel(),
// its column valueColumn()), for whoever builds the long table otherwise.
std::string_view longCsvTreeSet(int kind);
std::string_view longCsvPart(int kind);
// The same as indexes into the categories of the columns Baeume and Teil
// (longCsvColumns); a value's Gruppe is its group's index into Gruppe's.
int longCsvTreeSetIndex(int kind);
int longCsvPartIndex(int kind);

// The columns of a CSV table of this format (csv or long).
const std::vector<CsvColumn>& csvTableColumns(TableFormat format, bool perHectare);

// The 90 rows of one plot and period, CR LF after each; tonnes are the plot's.
void appendLongCsvRows(std::string& out, std::string_view fileName, std::string_view plotName, int period,
                       const RowTonnes& tonnes, const CsvRowForm& form = CsvRowForm{});

}  // namespace biomasse
