#include "run/file_rows.h"

#include <gtest/gtest.h>

#include <random>

#include "biomass/period_totals.h"
#include "input/line_splitter.h"
#include "input/tree_line.h"
#include "output/number_format.h"
#include "output/result_table.h"
#include "platform/testing/fake_file_system.h"
#include "platform/text_encoding.h"
#include "plotgen.h"
#include "test_support.h"

namespace biomasse {
namespace {

using testsupport::treeLine;

// The plain reading: eleven passes, each from the first line, each stopping
// after the first line whose period exceeds the pass.
template <typename Arith>
std::array<std::string, PeriodCount> elevenPassRows(std::string_view data, std::string_view plotName) {
  std::array<std::string, PeriodCount> rows;
  for (int pass = 2; pass <= 12; ++pass) {
    BasicPeriodTotals<Arith> totals;
    int32_t lastPeriod = 1;
    size_t pos = 0;
    while (pos < data.size() && lastPeriod <= pass) {
      size_t end = findLineEnd(data, pos);
      std::string_view line = data.substr(pos, end - pos);
      pos = end >= data.size() ? data.size() : skipLineEnd(data, end);
      lastPeriod = parseTreeLine(line).period;
      if (lastPeriod == pass - 1) totals.addTree(parseTreeLine(line));
    }
    appendRowFields(rows[static_cast<size_t>(pass - 2)], plotName, pass - 1, rowTonnesOf<Arith>(totals.sums));
  }
  return rows;
}

std::string shuffledLines(const std::string& text, std::mt19937& random) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end + 1 - start));
    start = end + 1;
  }
  // Move a few lines to other places: the file is then out of period order.
  for (int i = 0; i < 6 && lines.size() > 1; ++i) {
    std::swap(lines[random() % lines.size()], lines[random() % lines.size()]);
  }
  std::string out;
  for (const std::string& line : lines) out += line;
  return out;
}

std::string randomPeriodFile(std::mt19937& random) {
  static const char* const Lines[] = {
      "%6d         1"
      "1  23.4   21.7  9.8    60 0.0430  17.4    0     0   1.0   2.00\r\n",
      "%6d         2"
      "5  31.0   27.0 12.2    90 0.0755  21.6    1     0   1.0   2.00\r\n",
      "%6d         3"
      "9  12.5   12.1  5.4    40 0.0123   9.7    0     1   1.0   2.00\r\n",
  };
  std::string out;
  int count = 1 + static_cast<int>(random() % 40);
  for (int i = 0; i < count; ++i) {
    char line[128];
    int period = static_cast<int>(random() % 15) - 1;  // -1 to 13, with gaps
    std::snprintf(line, sizeof line, Lines[random() % 3], period);
    out += line;
  }
  return out;
}

TEST(FileRows, SingleReadEqualsElevenPassesBitForBit) {
  std::mt19937 random(7);
  std::vector<std::string> files;
  plotgen::PlotOptions small;
  small.minTrees = 3;
  small.maxTrees = 30;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    std::string plot = plotgen::generatePlot(seed, small);
    files.push_back(plot);
    files.push_back(shuffledLines(plot, random));
  }
  for (int i = 0; i < 200; ++i) files.push_back(randomPeriodFile(random));
  files.push_back("");
  files.push_back("     3         11  20.0   18.0");  // no line end at all

  FileRows rows;
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE("file " + std::to_string(i));
    computeFileRows(Precision::Legacy, files[i], "Plot", &rows);
    EXPECT_EQ(rows.rowStarts, elevenPassRows<LegacyArithmetic>(files[i], "Plot"));
    computeFileRows(Precision::Double, files[i], "Plot", &rows);
    EXPECT_EQ(rows.rowStarts, elevenPassRows<DoubleArithmetic>(files[i], "Plot"));
  }
}

TEST(FileRows, CountsTheLinesThatStandAfterALaterPeriod) {
  auto line = [](int period) {
    char text[64];
    std::snprintf(text, sizeof text, "%6d         11  20.0\n", period);
    return std::string(text);
  };
  struct Case {
    std::vector<int> periods;
    int64_t passedOver;
  };
  std::vector<Case> cases = {
      {{1, 2, 3, 4}, 0},    {{1, 1, 2, 2, 3}, 0},
      {{1, 3, 2}, 0},        // period 3 stops pass 3 only after the line, so the 2 still counts
      {{1, 4, 2}, 1},        // pass 3 stops at the 4: the 2 is passed over
      {{5, 1, 2, 3, 4}, 3},  // the 1, 2 and 3 are passed over, the 4 counts
      {{12, 11, 0, 1}, 1},   // 11 counts (12 <= 12); the 1 does not; period 0 is never counted
      {{1, 2, 1}, 0},        // a 1 after a 2 still counts for period 1
  };
  FileRows rows;
  for (const Case& c : cases) {
    std::string data;
    for (int period : c.periods) data += line(period);
    SCOPED_TRACE(data);
    computeFileRows(Precision::Legacy, data, "x", &rows);
    EXPECT_EQ(rows.diagnostics[DiagnosticPassedOver].count, c.passedOver);
    EXPECT_EQ(rows.lineCount, static_cast<int64_t>(c.periods.size()));
  }
}

TEST(FileRows, NotesEachKindOfDiagnosticWithItsFirstLineAndCount) {
  const std::string heading = "Periode  Nr Art   BHD   Hoehe\r\n";
  const std::string good = treeLine(1, 1, 24.3, 27.4);
  struct Case {
    const char* what;
    std::string data;
    Diagnostic unknownSpecies, nonFinite, passedOver, noTreeLines;
  };
  std::vector<Case> cases = {
      {"a sound file", heading + good + treeLine(2, 5, 30, 25) + treeLine(11, 9, 12, 10), {}, {}, {}, {}},
      {"species code 0", heading + good + treeLine(1, 0, 20, 18) + good + treeLine(3, 0, 20, 18), {3, 2}, {}, {}, {}},
      {"a passed-over line is not also an unknown species",
       good + treeLine(4, 1, 20, 18) + treeLine(2, 0, 20, 18),
       {},
       {},
       {3, 1},
       {}},
      {"Fichte of height 0 is infinite, Buche of diameter -5 NaN",
       good + treeLine(1, 1, 20, 0) + treeLine(2, 5, -5, 20) + treeLine(2, 5, -5, 20),
       {},
       {2, 3},
       {},
       {}},
      {"Buche of diameter 0 and Kiefer of height 0 are 0, which is finite",
       treeLine(1, 5, 0, 20) + treeLine(1, 3, 20, 0),
       {},
       {},
       {},
       {}},
      {"passed over, also out of order after that",
       treeLine(1, 1, 20, 18) + treeLine(5, 1, 20, 18) + treeLine(2, 1, 20, 18) + treeLine(3, 1, 20, 18),
       {},
       {},
       {3, 2},
       {}},
      {"only a heading", heading, {}, {}, {}, {0, 1}},
      {"empty", "", {}, {}, {}, {0, 1}},
      {"periods 0 and 12 only", treeLine(0, 1, 20, 18) + treeLine(12, 1, 20, 18), {}, {}, {}, {0, 1}},
      {"species outside 1 to 9 are still tree lines", treeLine(1, 0, 20, 18), {1, 1}, {}, {}, {}},
      {"a lone CR ends a line", good + "\r" + treeLine(1, 0, 20, 18), {3, 1}, {}, {}, {}},
  };
  auto expectSame = [](const Diagnostic& found, const Diagnostic& expected, const char* kind) {
    EXPECT_EQ(found.firstLine, expected.firstLine) << kind;
    EXPECT_EQ(found.count, expected.count) << kind;
  };
  FileRows rows;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (Precision precision : {Precision::Legacy, Precision::Double}) {
      computeFileRows(precision, c.data, "x", &rows);
      expectSame(rows.diagnostics[DiagnosticUnknownSpecies], c.unknownSpecies, "unknown species");
      expectSame(rows.diagnostics[DiagnosticNonFinite], c.nonFinite, "non-finite");
      expectSame(rows.diagnostics[DiagnosticPassedOver], c.passedOver, "passed over");
      expectSame(rows.diagnostics[DiagnosticNoTreeLines], c.noTreeLines, "no tree lines");
    }
  }
}

// A gap: a period without a counted line between two periods with one.
TEST(FileRows, AGapIsAPeriodWithoutACountedLineBetweenTwoWithOne) {
  struct Case {
    const char* what;
    std::vector<int> periods;  // of the lines, in file order (species 1; 0 where species says so)
    std::vector<int> missing;
    int64_t lineAfter;  // the first counted line of the period after the first gap (the heading is line 1)
    std::vector<int> species = {};
  };
  const Case cases[] = {
      {"period 5 missing", {1, 2, 3, 4, 6, 7, 8, 9, 10, 11}, {5}, 6},
      {"several gaps", {1, 1, 2, 5, 6, 9, 10, 11}, {3, 4, 7, 8}, 5},
      {"two periods far apart", {2, 9}, {3, 4, 5, 6, 7, 8}, 3},
      {"ends early", {1, 2, 3, 4, 5, 6, 7}, {}, 0},
      {"starts late", {3, 4, 5, 6, 7, 8, 9, 10, 11}, {}, 0},
      {"starts late and has a gap", {3, 4, 6}, {5}, 4},
      {"a single period", {5, 5, 5}, {}, 0},
      {"all eleven", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {}, 0},
      {"a line passed over fills no gap", {1, 2, 3, 4, 6, 7, 5}, {5}, 6},
      {"a line after a later period that still counts fills it", {1, 2, 3, 4, 6, 5, 7}, {}, 0},
      {"an unknown species still counts for its period", {1, 2, 3}, {}, 0, {1, 0, 1}},
      {"periods 0 and 12 are no periods of the rows", {0, 1, 3, 12}, {2}, 4},
      {"no tree line at all", {0, 12}, {}, 0},
  };
  FileRows rows;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string data = "Periode  Nr Art   BHD   Hoehe\r\n";
    for (size_t i = 0; i < c.periods.size(); ++i) {
      data += treeLine(c.periods[i], c.species.empty() ? 1 : c.species[i], 24.3, 27.4);
    }
    for (Precision precision : {Precision::Legacy, Precision::Double}) {
      computeFileRows(precision, data, "x", &rows);
      std::vector<int> missing;
      for (int p = FirstPeriod; p <= LastPeriod; ++p) {
        if (rows.periodGaps & (uint32_t{1} << (p - FirstPeriod))) missing.push_back(p);
      }
      EXPECT_EQ(missing, c.missing);
      EXPECT_EQ(rows.diagnostics[DiagnosticPeriodGap].count, static_cast<int64_t>(c.missing.size()));
      EXPECT_EQ(rows.diagnostics[DiagnosticPeriodGap].firstLine, c.lineAfter);
    }
  }
}

TEST(FileRows, LineNumbersCountAcrossReadBlocks) {
  std::string data;
  for (int i = 0; i < 5000; ++i) data += treeLine(1, 1, 24.3, 27.4);  // about 400 KiB
  data += treeLine(1, 0, 20, 18);
  data += treeLine(1, 1, 20, 0);
  testing::FakeFileSystem fs;
  fs.addFile("Data/x", data);
  ReadBuffer buffer;
  FileRows rows, whole;
  std::string error;
  ASSERT_TRUE(readFileRows(fs, Precision::Legacy, "Data/x", "x", &buffer, &rows, &error)) << error;
  computeFileRows(Precision::Legacy, data, "x", &whole);
  EXPECT_EQ(rows.diagnostics[DiagnosticUnknownSpecies].firstLine, 5001);
  EXPECT_EQ(rows.diagnostics[DiagnosticNonFinite].firstLine, 5002);
  EXPECT_EQ(rows.rowStarts, whole.rowStarts);
}

// The CSV outputs and the report take the values from the rows; they must
// be the very values the table writes.
TEST(FileRows, TonnesAreTheValuesOfTheTable) {
  std::string data = plotgen::generatePlot(3) + treeLine(4, 1, 20, 0);
  for (Precision precision : {Precision::Legacy, Precision::Double}) {
    FileRows rows;
    computeFileRows(precision, data, "Plot", &rows);
    for (size_t i = 0; i < PeriodCount; ++i) {
      SCOPED_TRACE("period " + std::to_string(i + 1));
      std::vector<std::string> fields;
      std::string row = rows.rowStarts[i];
      for (size_t start = 0, tab; (tab = row.find('\t', start)) != std::string::npos; start = tab + 1) {
        fields.push_back(row.substr(start, tab - start));
      }
      for (size_t g = 0; g < GroupCount; ++g) {
        for (size_t k = 0; k < KindCount; ++k) {
          EXPECT_EQ(formatNumber(rows.tonnes[i].values[g][k]), fields[3 + 10 * g + k]) << g << " " << k;
        }
      }
    }
  }
}

TEST(FileRows, PlotNameIsTheFirstTenCharactersInWindows1252) {
  struct Case {
    std::string entry, plot, shown;  // shown: the plot name in UTF-8, as the warnings name it
  };
  std::vector<Case> cases = {
      {"B\xC3\xA4ume_K\xC3\xB6nigsbr\xC3\xBC"
       "ck_1.txt",
       "B\xE4ume_K\xF6ni", "B\xC3\xA4ume_K\xC3\xB6ni"},
      {"kurz.txt", "kurz.txt", "kurz.txt"},
      // the euro sign has a byte of its own
      {"Fl\xC3\xA4"
       "che\xE2\x82\xAC.txt",
       "Fl\xE4"
       "che\x80.tx",
       "Fl\xC3\xA4"
       "che\xE2\x82\xAC.tx"},
      {"\xE6\x9D\xBE_Kiefer_Parzelle", "?_Kiefer_P", "\xE6\x9D\xBE_Kiefer_P"},  // a CJK character has none
      {"Tab\there", "Tab?here", "Tab\there"},                                   // control characters become "?"
      {"\xFF\xFE_alt_1252.txt", "\xFF\xFE_alt_125", "\xFF\xFE_alt_125"},        // not UTF-8: kept as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(plotNameOf(c.entry), c.plot);
    EXPECT_EQ(firstCharacters(c.entry, PlotNameLength), c.shown);
  }
}

// The per-tree rows: one per line of periods 1 to 11, with the reason a line
// does not count, and nothing at all unless asked for.
TEST(FileRows, TreeRowsOnlyWhenAskedOnePerLineOfPeriodsOneToEleven) {
  std::string data = "Kopfzeile\r\n" + treeLine(1, 1, 20, 18) + treeLine(3, 2, 25, 20) + treeLine(1, 3, 22, 19) +
                     treeLine(3, 0, 25, 20) + treeLine(4, 5, 30, 0) + treeLine(12, 1, 20, 20);
  FileRows plain, withTrees;
  computeFileRows(Precision::Double, data, "P", &plain);
  EXPECT_TRUE(plain.treeText.empty());
  EXPECT_TRUE(plain.tableText.empty());
  FileRowOptions outputs;
  outputs.trees = true;
  outputs.fileName = "P,1.txt";
  computeFileRows(Precision::Double, data, "P", &withTrees, outputs);
  EXPECT_EQ(withTrees.rowStarts, plain.rowStarts) << "the table's rows are the same";
  std::vector<std::string> lines;
  for (size_t start = 0; start < withTrees.treeText.size();) {
    size_t end = withTrees.treeText.find("\r\n", start);
    lines.push_back(withTrees.treeText.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_EQ(lines.size(), 5u) << "the heading and period 12 give no row";
  EXPECT_EQ(lines[0].rfind("\"P,1.txt\",2,1,1,Fichte,20,18,0,0,TRUE,,", 0), 0u) << lines[0];
  EXPECT_EQ(lines[2], "\"P,1.txt\",4,1,3,Kiefer,22,19,0,0,FALSE,hinter einer sp\u00E4teren Periode,,");
  EXPECT_EQ(lines[3], "\"P,1.txt\",5,3,0,,25,20,0,0,FALSE,Baumartencode au\u00DFerhalb 1 bis 9,,");
  EXPECT_NE(lines[4].find(",TRUE,,"), std::string::npos) << "a height of 0 counts, its Ag is not finite";
  // Ag of the first line, to all digits, is what the period's Fichte Ag holds.
  size_t agAt = lines[0].find(",TRUE,,") + 7;
  double ag = std::strtod(lines[0].c_str() + agAt, nullptr);
  EXPECT_EQ(ag / 1000.0, withTrees.tonnes[0].values[1][KindAg]);
}

// A table among the input is no tree list: nothing of it is read, in memory
// or from a file in blocks. A tree list is none however it begins.
TEST(FileRows, ATablesHeaderFirstMakesTheFileNoTreeList) {
  const std::string rows = treeLine(1, 1, 20, 18) + treeLine(2, 1, 21, 19);
  testing::FakeFileSystem fs;
  struct Case {
    std::string bytes;
    bool isTable;
  };
  const Case cases[] = {{headerLine() + rows, true},
                        {"\xEF\xBB\xBF"
                         "Datei,Plot_Name,Periode,G_t\n" +
                             rows,
                         true},
                        {"Kopfzeile\r\n" + rows, false},
                        {rows + headerLine(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 20));
    FileRows inMemory, read;
    computeFileRows(Precision::Legacy, c.bytes, "P", &inMemory);
    fs.addFile("t.txt", c.bytes);
    ReadBuffer buffer;
    std::string error;
    ASSERT_TRUE(readFileRows(fs, Precision::Legacy, "t.txt", "P", &buffer, &read, &error)) << error;
    EXPECT_EQ(inMemory.isTable, c.isTable);
    EXPECT_EQ(read.isTable, c.isTable);
    if (!c.isTable) {
      EXPECT_GT(read.tonnes[0].values[0][0], 0.0);
    }
  }
}

}  // namespace
}  // namespace biomasse
