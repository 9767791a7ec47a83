#include "output/wide_csv.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "biomass/arithmetic.h"
#include "output/long_csv.h"

namespace biomasse {
namespace {

// The comma-separated fields of a line without quotes, CR LF removed.
std::vector<std::string> fields(std::string line) {
  EXPECT_TRUE(line.ends_with("\r\n"));
  line.resize(line.size() - 2);
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t comma = line.find(',', start);
    out.push_back(line.substr(start, comma - start));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

RowTonnes sampleTonnes() {
  double sums[GroupCount][KindCount];
  for (int g = 0; g < GroupCount; ++g) {
    for (int k = 0; k < KindCount; ++k) sums[g][k] = 1234.5678 * (g + 1) + 0.1 * k;
  }
  sums[1][1] = INFINITY;
  sums[2][4] = NAN;
  return rowTonnesOf<DoubleArithmetic>(sums);
}

TEST(WideCsv, HeaderNamesTheLegacyColumnsAndRowsHoldEveryDigit) {
  const std::vector<CsvColumn>& columns = wideCsvColumns();
  ASSERT_EQ(columns.size(), 3u + GroupCount * KindCount);
  EXPECT_EQ(columns[0].name, "Datei");
  EXPECT_EQ(columns[1].name, "Plot_Name");
  EXPECT_EQ(columns[2].name, "Periode");
  EXPECT_EQ(columns[3].name, "G_t");
  EXPECT_EQ(columns[3 + KindCount + 4].name, "Fi_Toth_Ag_t");
  EXPECT_EQ(columns[3 + 4 * KindCount + 8].name, "Lae_Fst_Bg_t");
  EXPECT_EQ(columns.back().name, "Lbh_Fst_Bg_t");
  for (size_t i = 3; i < columns.size(); ++i) {
    EXPECT_EQ(columns[i].type, "number");
    EXPECT_EQ(columns[i].unit, "t");
    EXPECT_NE(columns[i].description.find("nicht durch eine Fl\u00E4che geteilt"), std::string::npos);
  }

  RowTonnes tonnes = sampleTonnes();
  std::string row;
  appendWideCsvRow(row, csvFileName("Plot_00001.txt"), csvPlotName("Plot_00001"), 7, tonnes);
  std::vector<std::string> values = fields(row);
  ASSERT_EQ(values.size(), columns.size());
  EXPECT_EQ(values[0], "Plot_00001.txt");
  EXPECT_EQ(values[1], "Plot_00001");
  EXPECT_EQ(values[2], "7");
  for (size_t g = 0; g < GroupCount; ++g) {
    for (size_t k = 0; k < KindCount; ++k) {
      const std::string& text = values[3 + g * KindCount + k];
      double value = tonnes.values[g][k];
      if (std::isnan(value)) {
        EXPECT_EQ(text, "NaN");
      } else if (std::isinf(value)) {
        EXPECT_EQ(text, "Inf");
      } else {
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
      }
    }
  }
}

TEST(WideCsv, NamesBecomeUtf8AndAreQuotedWhereNeeded) {
  EXPECT_EQ(csvPlotName("B\xE4ume_K\xF6ni"), "B\u00E4ume_K\u00F6ni");
  EXPECT_EQ(csvFileName("a\nb\xFF.txt"), "a<LF>b<0xFF>.txt");
  // Latin-1 names stay apart, as the description's primary key needs.
  EXPECT_EQ(csvFileName("\xE4x"), "<0xE4>x");
  EXPECT_EQ(csvFileName("\xF6x"), "<0xF6>x");
  EXPECT_EQ(csvFileName("C:\\x64\\B\u00E4ume.txt"), "C:\\x64\\B\u00E4ume.txt");
  std::string row;
  appendWideCsvRow(row, "Nord,S\u00FCd.txt", "Nord,S\u00FCd", 1, RowTonnes{});
  EXPECT_EQ(row.rfind("\"Nord,S\u00FCd.txt\",\"Nord,S\u00FCd\",1,0,0,", 0), 0u);
}

TEST(LongCsv, NinetyRowsPerPeriodWithTheWideValues) {
  const std::vector<CsvColumn>& columns = longCsvColumns();
  std::vector<std::string> names;
  for (const CsvColumn& column : columns) names.push_back(column.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Datei", "Plot_Name", "Periode", "Gruppe", "Baeume", "Teil", "Spalte",
                                             "Wert_t"}));
  RowTonnes tonnes = sampleTonnes();
  std::string wide, tidy;
  appendWideCsvRow(wide, "P.txt", "P", 3, tonnes);
  appendLongCsvRows(tidy, "P.txt", "P", 3, tonnes);
  std::vector<std::string> wideFields = fields(wide);

  std::vector<std::string> rows;
  for (size_t start = 0; start < tidy.size();) {
    size_t end = tidy.find("\r\n", start) + 2;
    rows.push_back(tidy.substr(start, end - start));
    start = end;
  }
  ASSERT_EQ(rows.size(), static_cast<size_t>(GroupCount * KindCount));
  for (size_t i = 0; i < rows.size(); ++i) {
    std::vector<std::string> row = fields(rows[i]);
    ASSERT_EQ(row.size(), columns.size());
    EXPECT_EQ(row[0], "P.txt");
    EXPECT_EQ(row[2], "3");
    EXPECT_EQ(row[6], wideCsvColumns()[3 + i].name) << "in the order of the wide columns";
    EXPECT_EQ(row[7], wideFields[3 + i]);
  }
  EXPECT_EQ(rows[0], "P.txt,P,3,Gesamt,alle,gesamt,G_t," + wideFields[3] + "\r\n");
  EXPECT_TRUE(rows[4 * KindCount + 5].starts_with("P.txt,P,3,L\u00E4rche,Toth,Bg,Lae_Toth_Bg_t,"));
  EXPECT_TRUE(rows[KindCount + 7].starts_with("P.txt,P,3,Fichte,Fst,Ag,Fi_Fst_Ag_t,"));
}

// With the plot's area every value is its tonnes divided by the area, in
// columns whose names and units say t/ha; the tonnes' columns keep their
// meaning and are not among them.
TEST(WideCsv, PerHectareColumnsHoldTheTonnesDividedByTheArea) {
  const std::vector<CsvColumn>& columns = wideCsvColumns(true);
  ASSERT_EQ(columns.size(), 4u + GroupCount * KindCount);
  EXPECT_EQ(columns[2].name, "Periode");
  EXPECT_EQ(columns[3].name, "Flaeche_ha");
  EXPECT_EQ(columns[3].unit, "ha");
  EXPECT_EQ(columns[4].name, "G_t_ha");
  EXPECT_EQ(columns[4 + KindCount + 4].name, "Fi_Toth_Ag_t_ha");
  EXPECT_EQ(columns.back().name, "Lbh_Fst_Bg_t_ha");
  for (size_t i = 4; i < columns.size(); ++i) {
    EXPECT_EQ(columns[i].unit, "t/ha") << columns[i].name;
    EXPECT_EQ(columns[i].name, wideCsvColumns()[i - 1].name + "_ha");
  }

  // By hand: 1234.5678 kg and 0.1 kg more per kind, in tonnes, per 0.25 ha.
  RowTonnes tonnes = sampleTonnes();
  std::string row;
  appendWideCsvRow(row, "P.txt", "P", 2, tonnes, CsvRowForm{CsvDialect::Standard, 0.25});
  std::vector<std::string> values = fields(row);
  ASSERT_EQ(values.size(), columns.size());
  EXPECT_EQ(values[3], "0.25");
  EXPECT_EQ(values[4], "4.9382712");
  EXPECT_EQ(values[4 + 1], "4.9386712");
  EXPECT_EQ(values[4 + KindCount + 1], "Inf");
  for (size_t g = 0; g < GroupCount; ++g) {
    for (size_t k = 0; k < KindCount; ++k) {
      double value = tonnes.values[g][k];
      if (!std::isfinite(value)) continue;
      double expected = value / 0.25;
      EXPECT_EQ(std::strtod(values[4 + g * KindCount + k].c_str(), nullptr), expected);
    }
  }
  // An area that divides inexactly: the one division value_t / area_ha.
  RowTonnes one;
  one.values[0][0] = 29.343219757080078;
  row.clear();
  appendWideCsvRow(row, "P.txt", "P", 2, one, CsvRowForm{CsvDialect::Standard, 0.3});
  EXPECT_EQ(fields(row)[4], csvNumber(29.343219757080078 / 0.3));
  EXPECT_EQ(perHectare(one, 0.3).values[0][0], 29.343219757080078 / 0.3);
}

TEST(WideCsv, SemicolonDialectRow) {
  RowTonnes tonnes;
  tonnes.values[0][0] = 29.343219757080078;
  tonnes.values[1][1] = NAN;
  std::string row;
  appendWideCsvRow(row, "Nord;S\u00FCd,1.txt", "Nord;S\u00FCd", 1, tonnes, CsvRowForm{CsvDialect::Semicolon, 0.5});
  EXPECT_EQ(row.rfind("\"Nord;S\u00FCd,1.txt\";\"Nord;S\u00FCd\";1;0,5;58,686439514160156;0;", 0), 0u) << row;
  EXPECT_NE(row.find(";#ZAHL!;"), std::string::npos);
  EXPECT_EQ(csvHeaderLine(wideCsvColumns(true), CsvDialect::Semicolon)
                .rfind("\xEF\xBB\xBF"
                       "Datei;Plot_Name;Periode;Flaeche_ha;G_t_ha;G_Ag_t_ha;",
                       0),
            0u);
}

TEST(LongCsv, PerHectareRowsNameTheirColumnAndUnit) {
  std::vector<std::string> names;
  for (const CsvColumn& column : longCsvColumns(true)) names.push_back(column.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Datei", "Plot_Name", "Periode", "Flaeche_ha", "Gruppe", "Baeume", "Teil",
                                             "Spalte", "Wert_t_ha"}));
  EXPECT_EQ(longCsvColumns(true).back().unit, "t/ha");
  RowTonnes tonnes = sampleTonnes();
  std::string wide, tidy;
  CsvRowForm form{CsvDialect::Semicolon, 0.04};
  appendWideCsvRow(wide, "P.txt", "P", 3, tonnes, form);
  appendLongCsvRows(tidy, "P.txt", "P", 3, tonnes, form);
  std::vector<std::string> wideFields;
  {
    std::string line = wide.substr(0, wide.size() - 2);
    for (size_t start = 0;;) {
      size_t end = line.find(';', start);
      wideFields.push_back(line.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  size_t start = 0;
  for (int i = 0; i < GroupCount * KindCount; ++i) {
    size_t end = tidy.find("\r\n", start);
    std::string line = tidy.substr(start, end - start);
    start = end + 2;
    size_t column = 4 + static_cast<size_t>(i);
    std::string tail = ";" + wideCsvColumns(true)[column].name + ";" + wideFields[column];
    EXPECT_TRUE(line.ends_with(tail)) << line << " vs " << tail;
    EXPECT_TRUE(line.starts_with("P.txt;P;3;0,04;")) << line;
  }
  EXPECT_EQ(start, tidy.size());
}

// The group column lists its values in code order, the whole plot first.
TEST(LongCsv, GroupValuesInCodeOrder) {
  const CsvColumn& group = longCsvColumns()[3];
  EXPECT_EQ(group.name, "Gruppe");
  EXPECT_EQ(group.categories, (std::vector<std::string>{"Gesamt", "Fichte", "Tanne", "Kiefer", "L\u00E4rche", "Buche",
                                                        "Eiche", "Douglasie", "Edellaubholz", "Laubholz"}));
  EXPECT_EQ(longCsvColumns(true)[4].categories, group.categories);
}

}  // namespace
}  // namespace biomasse
