#include "output/tree_csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace biomasse {
namespace {

TEST(TreeCsv, CountedAndPassedOverLines) {
  std::string header = csvHeaderLine(treeCsvColumns());
  EXPECT_EQ(header, "Datei,Zeile,Periode,Baumart,Gruppe,Durchmesser_cm,Hoehe_m,Fst,Toth,zaehlt,Grund,Ag_kg,Bg_kg\r\n");

  TreeLine line;
  line.period = 3;
  line.speciesGroup = 1;
  line.diameter = static_cast<double>(24.3f);
  line.height = static_cast<double>(27.4f);
  line.fstFlag = 1;
  line.deadFlag = 0;
  std::string out;
  appendTreeCsvRow(out, "Plot 1.txt", 12, line, "", 123.456789012345, INFINITY);
  EXPECT_EQ(out, "Plot 1.txt,12,3,1,Fichte,24.3,27.4,1,0,TRUE,,123.456789012345,Inf\r\n");

  out.clear();
  line.speciesGroup = 0;
  appendTreeCsvRow(out, csvField("a,b.txt"), 7, line, csvField("Baumartencode au\u00DFerhalb 1 bis 9"), 0, 0);
  EXPECT_EQ(out, "\"a,b.txt\",7,3,0,,24.3,27.4,1,0,FALSE,Baumartencode au\u00DFerhalb 1 bis 9,,\r\n");
}

// Every code's group name is the one the long table and the report use.
TEST(TreeCsv, GroupNameBesideEveryCode) {
  const char* const names[] = {"",          "Fichte",       "Tanne",    "Kiefer", "L\u00E4rche", "Buche", "Eiche",
                               "Douglasie", "Edellaubholz", "Laubholz", ""};
  TreeLine line;
  line.period = 1;
  line.diameter = 20;
  line.height = 18;
  for (int code = 0; code <= 10; ++code) {
    line.speciesGroup = code;
    std::string out;
    appendTreeCsvRow(out, "P", 1, line, code >= 1 && code <= 9 ? "" : "x", 1, 2);
    std::string expected = "P,1,1," + std::to_string(code) + "," + names[code] + ",20,18,";
    EXPECT_EQ(out.substr(0, expected.size()), expected) << code;
  }
  const CsvColumn& group = treeCsvColumns()[4];
  EXPECT_EQ(group.name, "Gruppe");
  EXPECT_EQ(group.categories, (std::vector<std::string>(names + 1, names + 10))) << "in the order of the codes";
}

TEST(TreeCsv, SpreadsheetDialectSeparatesBySemicolonsWithDecimalCommas) {
  EXPECT_EQ(csvHeaderLine(treeCsvColumns(), CsvDialect::Semicolon),
            "\xEF\xBB\xBF"
            "Datei;Zeile;Periode;Baumart;Gruppe;Durchmesser_cm;Hoehe_m;Fst;Toth;zaehlt;Grund;Ag_kg;Bg_kg\r\n");
  TreeLine line;
  line.period = 3;
  line.speciesGroup = 4;
  line.diameter = static_cast<double>(24.3f);
  line.height = static_cast<double>(27.4f);
  std::string out;
  appendTreeCsvRow(out, csvField("a;b,c.txt", CsvDialect::Semicolon), 12, line, "", 123.456789012345, -INFINITY,
                   CsvDialect::Semicolon);
  EXPECT_EQ(out, "\"a;b,c.txt\";12;3;4;L\u00E4rche;24,3;27,4;0;0;WAHR;;123,456789012345;#ZAHL!\r\n");
  out.clear();
  appendTreeCsvRow(out, "P", 5, line, "Grund", 0, 0, CsvDialect::Semicolon);
  EXPECT_EQ(out, "P;5;3;4;L\u00E4rche;24,3;27,4;0;0;FALSCH;Grund;;\r\n");
}

}  // namespace
}  // namespace biomasse
