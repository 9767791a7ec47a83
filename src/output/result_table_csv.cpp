#include "output/result_table_csv.h"

#include "output/wide_csv.h"

namespace biomasse {

const std::vector<CsvColumn>& resultTableCsvColumns() {
  static const std::vector<CsvColumn> columns = [] {
    std::vector<CsvColumn> all = {
        {"Lauf", "integer", "",
         "Lauf in der Ergebnistabelle: 1 f\u00FCr die Zeilen nach der ersten Kopfzeile, "
         "2 nach der zweiten, ..."},
        {"Zeile", "integer", "", "Zeile der Ergebnistabelle, ab 1 gez\u00E4hlt"},
    };
    const std::vector<CsvColumn>& key = plotKeyColumns();
    all.insert(all.end(), key.begin() + 1, key.end());  // Plot_Name, Periode: the table has no file names
    for (int group = 0; group < GroupCount; ++group) {
      for (int kind = 0; kind < KindCount; ++kind) all.push_back(valueColumn(group, kind));
    }
    all.push_back({"Laufzeit_s", "number", "s", "Laufzeit des Laufs in Sekunden, wie die Zeile sie tr\u00E4gt"});
    return all;
  }();
  return columns;
}

void appendResultTableCsvRow(std::string& out, const TableRow& row, CsvDialect dialect) {
  const char separator = csvSeparator(dialect);
  appendCsvInteger(out, row.run);
  out += separator;
  appendCsvInteger(out, row.lineNumber);
  out += separator;
  appendCsvText(out, csvPlotName(row.plotName), dialect);
  out += separator;
  appendCsvInteger(out, row.period);
  for (const auto& group : row.tonnes.values) {
    for (double value : group) {
      out += separator;
      appendCsvNumber(out, value, dialect);
    }
  }
  out += separator;
  appendCsvNumber(out, row.runtimeSeconds, dialect);
  out += CsvLineEnd;
}

}  // namespace biomasse
