#include "input/area_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace biomasse {
namespace {

TEST(AreaTable, ReadsAreasWithEitherDecimalMark) {
  struct Case {
    const char* text;
    bool good;
    double area;
  };
  const std::vector<Case> cases = {
      {"0.25", true, 0.25},  {"0,25", true, 0.25}, {"2", true, 2.0},      {" 1.5 ", true, 1.5}, {"1e-2", true, 0.01},
      {"0,1", true, 0.1},    {"0", false, 0},      {"-0.5", false, 0},    {"", false, 0},       {"abc", false, 0},
      {"1.000,5", false, 0}, {"inf", false, 0},    {"nan", false, 0},     {"1e400", false, 0},  {"0x10", false, 0},
      {"+1", false, 0},      {"1 5", false, 0},    {"0,25 ha", false, 0}, {"1e-400", false, 0}, {".", false, 0},
  };
  for (const Case& c : cases) {
    double area = -1;
    EXPECT_EQ(readArea(c.text, &area), c.good) << c.text;
    if (c.good) {
      EXPECT_EQ(area, c.area) << c.text;
    }
  }
}

TEST(AreaTable, GoodTablesInEachForm) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"semicolon, decimal comma, CR LF", "Datei;Flaeche_ha\r\nPlot_1.txt;0,25\r\nL\xC3\xA4rche 2;1,5\r\n"},
      {"comma, decimal point, LF", "Datei,Flaeche_ha\nPlot_1.txt,0.25\nL\xC3\xA4rche 2,1.5\n"},
      {"UTF-8 with byte-order mark",
       "\xEF\xBB\xBF"
       "Datei;ha\r\nPlot_1.txt;0,25\r\nL\xC3\xA4rche 2;1,5"},
      {"Windows-1252",
       "Name;Fl\xE4"
       "che\r\nPlot_1.txt;0,25\r\nL\xE4rche 2;1,5\r\n"},
      {"quotes, spaces and blank lines", "Datei , ha\n\n \"Plot_1.txt\" , \"0,25\"\n\nL\xC3\xA4rche 2 ,1.5\n\n"},
  };
  for (const Case& c : cases) {
    std::vector<AreaProblem> problems;
    AreaTable table = parseAreaTable(c.bytes, &problems);
    EXPECT_TRUE(problems.empty()) << c.name;
    ASSERT_EQ(table.entries.size(), 2u) << c.name;
    EXPECT_EQ(table.entries[0].name, "Plot_1.txt") << c.name;
    EXPECT_EQ(table.entries[0].areaHa, 0.25) << c.name;
    EXPECT_EQ(table.entries[1].name, "L\u00E4rche 2") << c.name;
    EXPECT_EQ(table.entries[1].areaHa, 1.5) << c.name;
  }
  std::vector<AreaProblem> problems;
  AreaTable quoted = parseAreaTable("a;b\n\"x;\"\"y\"\"\";2\n", &problems);
  ASSERT_TRUE(problems.empty());
  EXPECT_EQ(quoted.entries[0].name, "x;\"y\"");
}

// Every bad form is found, each with the line it stands on (blank lines
// and the header count).
TEST(AreaTable, EveryBadRowIsReportedWithItsLine) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<AreaProblem> expected;
  };
  using K = AreaProblemKind;
  const std::vector<Case> cases = {
      {"zero area", "Datei;ha\nA;0,5\nB;0\n", {{K::BadArea, 3, "0", 0, 0}}},
      {"negative area", "Datei;ha\n\nA;-1\n", {{K::BadArea, 3, "-1", 0, 0}}},
      {"no number", "Datei;ha\nA;gro\xC3\x9F\n", {{K::BadArea, 2, "gro\u00DF", 0, 0}}},
      {"empty area", "Datei;ha\nA;\n", {{K::BadArea, 2, "", 0, 0}}},
      {"name twice", "Datei;ha\nA;1\nB;2\nA;3\n", {{K::DuplicateName, 4, "A", 0, 2}}},
      {"empty name", "Datei;ha\n;1\n", {{K::EmptyName, 2, "", 0, 0}}},
      {"three fields", "Datei;ha\nA;1;2\n", {{K::FieldCount, 2, "", 3, 0}}},
      {"one field", "Datei;ha\nA\n", {{K::FieldCount, 2, "", 1, 0}}},
      {"decimal comma unquoted with comma separator", "Datei,ha\nA,0,5\n", {{K::FieldCount, 2, "", 3, 0}}},
      {"open quote", "Datei;ha\n\"A;1\n", {{K::OpenQuote, 2, "", 0, 0}}},
      {"no header", "A;0,5\nB;1\n", {{K::NoHeader, 1, "A", 0, 0}}},
      {"header only", "Datei;ha\r\n", {{K::NoRows, 0, "", 0, 0}}},
      {"empty", "", {{K::NoRows, 0, "", 0, 0}}},
      {"several",
       "Datei;ha\nA;x\nA;1\nA;2\n;3\n",
       {{K::BadArea, 2, "x", 0, 0},
        {K::DuplicateName, 3, "A", 0, 2},
        {K::DuplicateName, 4, "A", 0, 2},
        {K::EmptyName, 5, "", 0, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<AreaProblem> problems;
    parseAreaTable(c.bytes, &problems);
    ASSERT_EQ(problems.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < problems.size(); ++i) {
      EXPECT_EQ(problems[i].kind, c.expected[i].kind) << c.name;
      EXPECT_EQ(problems[i].line, c.expected[i].line) << c.name;
      EXPECT_EQ(problems[i].text, c.expected[i].text) << c.name;
      EXPECT_EQ(problems[i].count, c.expected[i].count) << c.name;
      EXPECT_EQ(problems[i].earlierLine, c.expected[i].earlierLine) << c.name;
    }
  }
}

TEST(AreaTable, FilesTakeTheirAreaByFileNameThenStemThenPlotName) {
  std::vector<AreaProblem> problems;
  AreaTable table = parseAreaTable(
      "Name;ha\n"
      "Plot_1.txt;0,1\n"  // a file name
      "Plot_2;0,2\n"      // a file name without its extension
      "Bestand_No;0,3\n"  // a plot name (the first 10 characters)
      "Plot_1;9\n"        // loses to the file name
      "Andere.txt;5\n",   // no file of the run
      &problems);
  ASSERT_TRUE(problems.empty());
  AreaAssignment assignment = assignAreas(table, {"Plot_1.txt", "Plot_2.txt", "Bestand_Nord_17.txt", "Plot_4.txt"},
                                          {"Plot_1.txt", "Plot_2.txt", "Bestand_No", "Plot_4.txt"});
  EXPECT_EQ(assignment.areaHa, (std::vector<double>{0.1, 0.2, 0.3, 0}));
  EXPECT_EQ(assignment.missing, (std::vector<size_t>{3}));
  EXPECT_EQ(assignment.unused, 2) << "Plot_1 and Andere.txt";
}

}  // namespace
}  // namespace biomasse
