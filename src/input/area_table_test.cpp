#include "input/area_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace biomasse {
namespace {

// The plot name of a file as the run makes it: its first 10 characters.
std::vector<std::string> plotNamesOf(const std::vector<std::string>& fileNames) {
  std::vector<std::string> plots;
  for (const std::string& name : fileNames) plots.push_back(name.substr(0, 10));
  return plots;
}

struct Read {
  std::vector<AreaProblem> problems;
  int64_t problemCount = 0;
  AreaAssignment assignment;
};

// The table read whole, or in pieces of piece bytes.
Read readTable(const std::string& bytes, const std::vector<std::string>& fileNames, size_t piece = 0) {
  AreaTableReader reader(fileNames, plotNamesOf(fileNames));
  if (piece == 0) {
    reader.add(bytes);
  } else {
    for (size_t at = 0; at < bytes.size(); at += piece) reader.add(std::string_view(bytes).substr(at, piece));
  }
  reader.finish();
  return {reader.problems(), reader.problemCount(), reader.assignment()};
}

TEST(AreaTable, ReadsAreasWithEitherDecimalMarkWithinTheBounds) {
  using R = AreaReading;
  struct Case {
    const char* text;
    R reading;
    double area;
  };
  const std::vector<Case> cases = {
      {"0.25", R::Area, 0.25},
      {"0,25", R::Area, 0.25},
      {"2", R::Area, 2.0},
      {" 1.5 ", R::Area, 1.5},
      {"1e-2", R::Area, 0.01},
      {"0,1", R::Area, 0.1},
      {"0,0001", R::Area, 0.0001},  // 1 m², the smallest
      {"1e-4", R::Area, 0.0001},
      {"10000", R::Area, 10000.0},  // the largest
      {"1e4", R::Area, 10000.0},
      {"0,00009999", R::OutOfRange, 0},
      {"10000,01", R::OutOfRange, 0},
      {"1e-320", R::OutOfRange, 0},    // subnormal
      {"4.9e-324", R::OutOfRange, 0},  // the smallest subnormal
      {"2.2250738585072014e-308", R::OutOfRange, 0},
      {"1e-400", R::OutOfRange, 0},
      {"1e400", R::OutOfRange, 0},
      {"0", R::OutOfRange, 0},
      {"-0.5", R::OutOfRange, 0},
      {"-0", R::OutOfRange, 0},
      {"", R::NoNumber, 0},
      {"abc", R::NoNumber, 0},
      {"1.000,5", R::NoNumber, 0},
      {"inf", R::NoNumber, 0},
      {"nan", R::NoNumber, 0},
      {"0x10", R::NoNumber, 0},
      {"+1", R::NoNumber, 0},
      {"1 5", R::NoNumber, 0},
      {"0,25 ha", R::NoNumber, 0},
      {".", R::NoNumber, 0},
  };
  for (const Case& c : cases) {
    double area = -1;
    EXPECT_EQ(readAreaText(c.text, &area), c.reading) << c.text;
    EXPECT_EQ(readArea(c.text, &area), c.reading == R::Area) << c.text;
    if (c.reading == R::Area) {
      EXPECT_EQ(area, c.area) << c.text;
    }
  }
}

TEST(AreaTable, GoodTablesInEachFormAndAnyPieces) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"semicolon, decimal comma, CR LF", "Datei;Flaeche_ha\r\nPlot_1.txt;0,25\r\nL\xC3\xA4rche 2;1,5\r\n"},
      {"comma, decimal point, LF", "Datei,Flaeche_ha\nPlot_1.txt,0.25\nL\xC3\xA4rche 2,1.5\n"},
      {"CR alone", "Datei;Flaeche_ha\rPlot_1.txt;0,25\rL\xC3\xA4rche 2;1,5\r"},
      {"mixed line ends", "Datei;Flaeche_ha\rPlot_1.txt;0,25\r\n\nL\xC3\xA4rche 2;1,5"},
      {"UTF-8 with byte-order mark",
       "\xEF\xBB\xBF"
       "Datei;ha\r\nPlot_1.txt;0,25\r\nL\xC3\xA4rche 2;1,5"},
      {"Windows-1252",
       "Name;Fl\xE4"
       "che\r\nPlot_1.txt;0,25\r\nL\xE4rche 2;1,5\r\n"},
      {"quotes, spaces and blank lines", "Datei , ha\n\n \"Plot_1.txt\" , \"0,25\"\n\nL\xC3\xA4rche 2 ,1.5\n\n"},
      {"quoted separator and quotes", "a;b\n\"Plot_1.txt\";0,25\n\"L\xC3\xA4rche 2\";\"1,5\"\n"},
  };
  const std::vector<std::string> files = {"Plot_1.txt", "L\u00E4rche 2"};
  for (const Case& c : cases) {
    for (size_t piece : {size_t{0}, size_t{1}, size_t{3}}) {
      Read read = readTable(c.bytes, files, piece);
      EXPECT_EQ(read.problemCount, 0) << c.name << ", pieces of " << piece;
      EXPECT_EQ(read.assignment.areaHa, (std::vector<double>{0.25, 1.5})) << c.name << ", pieces of " << piece;
      EXPECT_TRUE(read.assignment.missing.empty()) << c.name;
    }
  }
  Read quoted = readTable("a;b\n\"x;\"\"y\"\"\";2\n", {"x;\"y\""});
  EXPECT_EQ(quoted.problemCount, 0);
  EXPECT_EQ(quoted.assignment.areaHa, (std::vector<double>{2.0}));
}

// The rules of a table, one case each: every problem with the line it
// stands on (blank lines and the header count), the areas each file gets,
// and the rows that name no file.
TEST(AreaTable, RulesOfTheAreas) {
  using K = AreaProblemKind;
  struct Expected {
    K kind;
    int64_t line;
    std::string text = "";
    int64_t count = 0;
    int64_t earlierLine = 0;
    std::vector<std::string> files = {};
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> files;
    std::vector<Expected> problems;
    std::vector<double> areas = {};         // when there is no problem
    std::vector<int64_t> unusedLines = {};  // the rows named in the warning
    int64_t unused = 0;
  };
  const std::string longName(300, 'x');
  const std::vector<std::string> ab = {"A", "B"};
  const std::vector<Case> cases = {
      {"smallest and largest", "Datei;ha\nA;0,0001\nB;10000\n", ab, {}, {0.0001, 10000.0}},
      {"subnormal",
       "Datei;ha\nA;1e-320\nB;4.9e-324\n",
       ab,
       {{K::AreaOutOfRange, 2, "1e-320"}, {K::AreaOutOfRange, 3, "4.9e-324"}}},
      {"below 1 m²", "Datei;ha\nA;0,00005\nB;1\n", ab, {{K::AreaOutOfRange, 2, "0,00005"}}},
      {"above 10,000 ha", "Datei;ha\nA;1\nB;20000\n", ab, {{K::AreaOutOfRange, 3, "20000"}}},
      {"zero area", "Datei;ha\nA;0,5\nB;0\n", ab, {{K::AreaOutOfRange, 3, "0"}}},
      {"negative area", "Datei;ha\n\nA;-1\n", ab, {{K::AreaOutOfRange, 3, "-1"}}},
      {"no number", "Datei;ha\nA;gro\xC3\x9F\n", ab, {{K::BadArea, 2, "gro\u00DF"}}},
      {"empty area", "Datei;ha\nA;\n", ab, {{K::BadArea, 2, ""}}},
      {"a long bad value is kept cut",
       "Datei;ha\nA;" + longName + "\n",
       ab,
       {{K::BadArea, 2, longName.substr(0, TableLines::StartKept)}}},
      {"one name twice", "Datei;ha\nA;1\nB;2\nA;3\n", ab, {{K::TwoRows, 4, "A", 0, 2}}},
      {"one name twice with one area", "Datei;ha\nA;1\nB;2\nA;1\n", ab, {{K::TwoRows, 4, "A", 0, 2}}},
      {"file name and name without extension",
       "Datei;ha\nPlot_00001.txt;0,25\nPlot_00001;0,5\n",
       {"Plot_00001.txt"},
       {{K::TwoRows, 3, "Plot_00001.txt", 0, 2}}},
      {"file name and plot name",
       "Datei;ha\nBestand_Nord_17.txt;0,25\nBestand_No;0,5\n",
       {"Bestand_Nord_17.txt"},
       {{K::TwoRows, 3, "Bestand_Nord_17.txt", 0, 2}}},
      {"a plot name of two files",
       "Datei;ha\nFichte_Nor;0,25\n",
       {"Fichte_Nord_01.txt", "Fichte_Nord_02.txt"},
       {{K::Ambiguous, 2, "Fichte_Nor", 2, 0, {"Fichte_Nord_01.txt", "Fichte_Nord_02.txt"}}}},
      {"a name without extension of two files",
       "Datei;ha\nPlot_1;0,25\nPlot_1.csv;1\n",
       {"Plot_1.txt", "Plot_1.csv"},
       {{K::Ambiguous, 2, "Plot_1", 2, 0, {"Plot_1.txt", "Plot_1.csv"}}}},
      {"file name, then name without extension, then plot name",
       "Name;ha\nPlot_1.txt;0,1\nPlot_2;0,2\nBestand_No;0,3\nAndere.txt;5\nPlot_1.tx;7\n",
       {"Plot_1.txt", "Plot_2.txt", "Bestand_Nord_17.txt", "Plot_4.txt"},
       {},
       {0.1, 0.2, 0.3, 0},
       {5, 6},
       2},
      {"a file name wins over another file's plot name",
       "Name;ha\nPlot_00001;0,1\nPlot_00001.txt;0,2\n",
       {"Plot_00001", "Plot_00001.txt"},
       {},
       {0.1, 0.2}},
      {"the first five unused rows named, all counted",
       "Name;ha\nA;1\nc;1\nd;1\ne;1\nf;1\ng;1\nh;1\n",
       ab,
       {},
       {1, 0},
       {3, 4, 5, 6, 7},
       6},
      {"empty name", "Datei;ha\n;1\n", ab, {{K::EmptyName, 2}}},
      {"three fields", "Datei;ha\nA;1;2\n", ab, {{K::FieldCount, 2, "", 3}}},
      {"one field", "Datei;ha\nA\n", ab, {{K::FieldCount, 2, "", 1}}},
      {"decimal comma unquoted with comma separator", "Datei,ha\nA,0,5\n", ab, {{K::FieldCount, 2, "", 3}}},
      {"open quote", "Datei;ha\n\"A;1\n", ab, {{K::OpenQuote, 2}}},
      {"no header", "A;0,5\nB;1\n", ab, {{K::NoHeader, 1, "A"}}},
      {"no header, a subnormal area", "A;1e-320\nB;1\n", ab, {{K::NoHeader, 1, "A"}}},
      {"header only", "Datei;ha\r\n", ab, {{K::NoRows, 0}}},
      {"empty", "", ab, {{K::NoRows, 0}}},
      {"a line over the limit",
       "Datei;ha\nA;1\n" + std::string(TableLines::MaxLineBytes + 1, 'y') + "\nB;2\n",
       ab,
       {{K::TooLong, 3, std::string(TableLines::StartKept, 'y')}}},
      {"several",
       "Datei;ha\nA;x\nA;1\nA;2\n;3\n",
       ab,
       {{K::BadArea, 2, "x"}, {K::TwoRows, 4, "A", 0, 3}, {K::EmptyName, 5}}},
  };
  for (const Case& c : cases) {
    Read read = readTable(c.bytes, c.files);
    ASSERT_EQ(read.problems.size(), c.problems.size()) << c.name;
    EXPECT_EQ(read.problemCount, static_cast<int64_t>(c.problems.size())) << c.name;
    for (size_t i = 0; i < read.problems.size(); ++i) {
      const AreaProblem& got = read.problems[i];
      const Expected& want = c.problems[i];
      EXPECT_EQ(got.kind, want.kind) << c.name;
      EXPECT_EQ(got.line, want.line) << c.name;
      EXPECT_EQ(got.text, want.text) << c.name;
      EXPECT_EQ(got.count, want.count) << c.name;
      EXPECT_EQ(got.earlierLine, want.earlierLine) << c.name;
      EXPECT_EQ(got.files, want.files) << c.name;
    }
    if (!c.problems.empty()) continue;
    EXPECT_EQ(read.assignment.areaHa, c.areas) << c.name;
    std::vector<int64_t> unusedLines;
    for (const UnusedAreaRow& row : read.assignment.unusedRows) unusedLines.push_back(row.line);
    EXPECT_EQ(unusedLines, c.unusedLines) << c.name;
    EXPECT_EQ(read.assignment.unused, c.unused) << c.name;
  }
}

// A table of any size: its problems kept up to the limit and counted, the
// files' areas and missing files as they are.
TEST(AreaTable, KeepsTheFirstProblemsAndCountsTheRest) {
  std::string bytes = "Datei;ha\n";
  for (int i = 0; i < 1000; ++i) bytes += "X" + std::to_string(i) + ";0\n";
  bytes += "A;1\n";
  Read read = readTable(bytes, {"A", "B"});
  EXPECT_EQ(read.problems.size(), AreaTableReader::ProblemsKept);
  EXPECT_EQ(read.problemCount, 1000);
  EXPECT_EQ(read.problems.back().line, static_cast<int64_t>(AreaTableReader::ProblemsKept) + 1);
  EXPECT_EQ(read.assignment.areaHa, (std::vector<double>{1, 0}));
  EXPECT_EQ(read.assignment.missing, (std::vector<size_t>{1}));
}

}  // namespace
}  // namespace biomasse
