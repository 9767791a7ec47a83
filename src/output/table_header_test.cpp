#include "output/table_header.h"

#include <gtest/gtest.h>

#include <string>

#include "output/csv_text.h"
#include "output/long_csv.h"
#include "output/result_table.h"
#include "output/tree_csv.h"
#include "output/wide_csv.h"

namespace biomasse {
namespace {

std::string probe(const std::string& bytes) { return bytes.substr(0, TableHeaderProbeBytes); }

TEST(TableHeader, TheTablesOfThisProgramAndTheEarlierOne) {
  const std::string legacy = headerLine();
  const std::string written[] = {
      legacy,
      legacy.substr(0, legacy.size() - 2) + "\n",  // saved again with LF only
      "\xEF\xBB\xBF" + legacy,                     // and with a byte order mark
      "Plot Name\tPeriode\tGesamt 1 ha",           // cut short, no line end
      csvHeaderLine(wideCsvColumns()),
      csvHeaderLine(longCsvColumns()),
      csvHeaderLine(treeCsvColumns()),
      csvHeaderLine(wideCsvColumns(true), CsvDialect::Semicolon),  // per hectare, for spreadsheets
      csvHeaderLine(longCsvColumns(true), CsvDialect::Semicolon),
      csvHeaderLine(treeCsvColumns(), CsvDialect::Semicolon),
      "\xEF\xBB\xBF\"Datei\";\"Plot\";\"Periode\";\"G_t\"\r\n",  // a spreadsheet's export
      "Datei,Plot,Periode\r",
  };
  for (const std::string& bytes : written) {
    EXPECT_TRUE(isTableHeader(probe(bytes + "Plot_00001\t1\tGesamt\r\n"))) << bytes.substr(0, 40);
  }
}

TEST(TableHeader, TreeListsAndOtherFilesAreNone) {
  const std::string others[] = {
      "",
      "    1   1  1  24.3  27.4 0 0\r\n",
      "Plot Name\r\nPeriode\r\n",  // the words, but not as one header line
      "Plot Names\tPeriode\t",
      "Datei,Zeile,Baumart\r\n",
      "{\"name\":\"biomasse-breit\"}",  // the description
      "<!DOCTYPE html>",
      "\xEF\xBB\xBF",
  };
  for (const std::string& bytes : others) EXPECT_FALSE(isTableHeader(bytes)) << bytes;
}

}  // namespace
}  // namespace biomasse
