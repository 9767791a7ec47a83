#include "output/result_table_csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

namespace biomasse {
namespace {

size_t commas(std::string_view line) { return static_cast<size_t>(std::count(line.begin(), line.end(), ',')); }

TEST(ResultTableCsv, OneRowPerTableRowUnderTheWideTablesValueColumns) {
  const std::vector<CsvColumn>& columns = resultTableCsvColumns();
  ASSERT_EQ(columns.size(), 4u + 90u + 1u);
  std::string header = csvHeaderLine(columns);
  EXPECT_TRUE(header.starts_with("Lauf,Zeile,Plot_Name,Periode,G_t,G_Ag_t,")) << header;
  EXPECT_NE(header.find(",Lae_Toth_Bg_t,"), std::string::npos);
  EXPECT_TRUE(header.ends_with(",Lbh_Fst_Bg_t,Laufzeit_s\r\n")) << header;

  TableRow row;
  row.run = 3;
  row.lineNumber = 40;
  row.plotName = "L\xE4rche,7";  // Windows-1252, with a comma
  row.period = 11;
  row.tonnes.values[0][0] = 1234.57;
  row.tonnes.values[4][8] = -std::numeric_limits<double>::infinity();
  row.tonnes.values[9][8] = std::numeric_limits<double>::quiet_NaN();
  row.runtimeSeconds = 0.5;
  std::string line;
  appendResultTableCsvRow(line, row);
  EXPECT_TRUE(line.starts_with("3,40,\"L\u00E4rche,7\",11,1234.57,0,")) << line;
  EXPECT_NE(line.find(",-Inf,"), std::string::npos) << line;
  EXPECT_TRUE(line.ends_with(",NaN,0.5\r\n")) << line;
  EXPECT_EQ(commas(line), columns.size());  // one more: the comma inside the quoted name
}

}  // namespace
}  // namespace biomasse
