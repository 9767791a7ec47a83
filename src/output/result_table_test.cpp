/*
 * Checks the text of the result table byte by byte: the header, the rows, and the names of the
 * species groups. fullRow builds a row by the same two steps as a caller, appendRowFields and then
 * appendRowEnd, and fieldsOfLine takes it apart again so that valueField can find a cell. Expected
 * texts are written out here or formatted one value at a time. Tests of the division by 1000 run
 * with both LegacyArithmetic and DoubleArithmetic, since the two can differ in the last digit
 * written.
 */
#include "output/result_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "biomass/arithmetic.h"
#include "output/number_format.h"

namespace biomasse {
namespace {

constexpr std::string_view CrLf = "\r\n";

// Splits a line (without its CR LF) at every tab.
std::vector<std::string> splitFields(std::string_view line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    // Without a further tab the length is npos - start, which substr cuts down to the rest of the
    // line. A line that ends in a tab thus gives a last, empty field, and an empty line gives one
    // empty field.
    fields.emplace_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// Checks the line end and returns the fields before it.
std::vector<std::string> fieldsOfLine(std::string_view line) {
  EXPECT_TRUE(line.ends_with(CrLf));
  std::string_view body = line.substr(0, line.size() - CrLf.size());
  // A CR or LF inside the body would make two lines of one, so it fails here before the fields are
  // compared.
  EXPECT_EQ(body.find_first_of("\r\n"), std::string_view::npos);
  return splitFields(body);
}

// 104 texts: three for plot, period and the whole plot's label, nine values, ten for each of nine
// species groups, and two for the time. They are spelled out so that a change in how the header is
// put together can't change the expectation with it.
const std::vector<std::string> ExpectedHeader = {
    "Plot Name",
    "Periode",
    "Gesamt 1ha",
    "G t/ha",
    "G Ag t/ha",
    "G Bg t/ha",
    "G Toth t/ha",
    "G Toth Ag t/ha",
    "G Toth Bg t/ha",
    "G Fst t/ha",
    "G Fst Ag t/ha",
    "G Fst Bg t/ha",
    "Art",
    "Fi t/ha",
    "Fi Ag t/ha",
    "Fi Bg t/ha",
    "Fi Toth t/ha",
    "Fi Toth Ag t/ha",
    "Fi Toth Bg t/ha",
    "Fi Fst t/ha",
    "Fi Fst Ag t/ha",
    "Fi Fst Bg t/ha",
    "Art",
    "Ta t/ha",
    "Ta Ag t/ha",
    "Ta Bg t/ha",
    "Ta Toth t/ha",
    "Ta Toth Ag t/ha",
    "Ta Toth Bg t/ha",
    "Ta Fst t/ha",
    "Ta Fst Ag t/ha",
    "Ta Fst Bg t/ha",
    "Art",
    "Ki t/ha",
    "Ki Ag t/ha",
    "Ki Bg t/ha",
    "Ki Toth t/ha",
    "Ki Toth Ag t/ha",
    "Ki Toth Bg t/ha",
    "Ki Fst t/ha",
    "Ki Fst Ag t/ha",
    "Ki Fst Bg t/ha",
    "Art",
    "L\xE4 t/ha",
    "L\xE4 Ag t/ha",
    "L\xE4 Bg t/ha",
    "L\xE4 Toth t/ha",
    "L\xE4 Toth Ag t/ha",
    "L\xE4 Toth Bg t/ha",
    "L\xE4 Fst t/ha",
    "L\xE4 Fst Ag t/ha",
    "L\xE4 Fst Bg t/ha",
    "Art",
    "Bu t/ha",
    "Bu Ag t/ha",
    "Bu Bg t/ha",
    "Bu Toth t/ha",
    "Bu Toth Ag t/ha",
    "Bu Toth Bg t/ha",
    "Bu Fst t/ha",
    "Bu Fst Ag t/ha",
    "Bu Fst Bg t/ha",
    "Art",
    "Ei t/ha",
    "Ei Ag t/ha",
    "Ei Bg t/ha",
    "Ei Toth t/ha",
    "Ei Toth Ag t/ha",
    "Ei Toth Bg t/ha",
    "Ei Fst t/ha",
    "Ei Fst Ag t/ha",
    "Ei Fst Bg t/ha",
    "Art",
    "Dgl t/ha",
    "Dgl Ag t/ha",
    "Dgl Bg t/ha",
    "Dgl Toth t/ha",
    "Dgl Toth Ag t/ha",
    "Dgl Toth Bg t/ha",
    "Dgl Fst t/ha",
    "Dgl Fst Ag t/ha",
    "Dgl Fst Bg t/ha",
    "Art",
    "ELbh t/ha",
    "ELbh Ag t/ha",
    "ELbh Bg t/ha",
    "ELbh Toth t/ha",
    "ELbh Toth Ag t/ha",
    "ELbh Toth Bg t/ha",
    "ELbh Fst t/ha",
    "ELbh Fst Ag t/ha",
    "ELbh Fst Bg t/ha",
    "Art",
    "Lbh t/ha",
    "Lbh Ag t/ha",
    "Lbh Bg t/ha",
    "Lbh Toth t/ha",
    "Lbh Toth Ag t/ha",
    "Lbh Toth Bg t/ha",
    "Lbh Fst t/ha",
    "Lbh Fst Ag t/ha",
    "Lbh Fst Bg t/ha",
    "Time (sec)",
    "Runtime (sec)",
};

// Indexed by group, with the whole plot at 0. The umlaut is the single Latin-1 byte E4, as in the
// header.
const std::vector<std::string> RowLabels = {
    "Gesamt", "Fichte", "Tanne", "Kiefer", "L\xE4rche", "Buche", "Eiche", "Douglasie", "Edellaubholz", "Laubholz",
};

TEST(ResultTableTest, HeaderHasTheColumnTextsInOrder) {
  const std::string& header = headerLine();
  // 103 tabs separate 104 fields, so the header has no tab at its end, unlike a row.
  EXPECT_EQ(std::count(header.begin(), header.end(), '\t'), 103);
  EXPECT_FALSE(header.starts_with("\t"));
  std::vector<std::string> fields = fieldsOfLine(header);
  ASSERT_EQ(fields.size(), 104u);
  EXPECT_EQ(fields, ExpectedHeader);
}

TEST(ResultTableTest, HeaderIsLatin1) {
  const std::string& header = headerLine();
  // One E4 for each of the nine value columns of that species group. The byte C3 would be the
  // first half of the same letter in UTF-8.
  EXPECT_EQ(std::count(header.begin(), header.end(), '\xE4'), 9);
  EXPECT_EQ(header.find('\xC3'), std::string::npos);
}

// Arith decides both divisions by 1000, that of the sums in rowTonnesOf and that of the time in
// appendRowEnd. The order of the calls matters because both append to the same string.
template <typename Arith>
std::string fullRow(std::string_view plotName, int period, const double (&sums)[GroupCount][KindCount],
                    double elapsedMs) {
  std::string row;
  appendRowFields(row, plotName, period, rowTonnesOf<Arith>(sums));
  appendRowEnd<Arith>(row, elapsedMs);
  return row;
}

// 1-based field number of a value in a row: the label of group g is field
// 3 + 10 g, its nine values follow.
size_t valueField(int group, int kind) { return static_cast<size_t>(4 + 10 * group + kind); }

template <typename Arith>
void checkRowLayout() {
  double sums[GroupCount][KindCount];
  for (int g = 0; g < GroupCount; ++g) {
    // Gives every cell a different number of tonnes, so a swapped column can't go unnoticed. Group
    // 4, kind 2 gets 403000 kg, which must read "403" in field 4 + 40 + 2 = 46.
    for (int k = 0; k < KindCount; ++k) sums[g][k] = (100.0 * g + k + 1) * 1000.0;
  }
  std::string row = fullRow<Arith>("plot01.txt", 7, sums, 1234.0);
  EXPECT_TRUE(row.ends_with("\t\r\n"));
  // One tab more than the header has: the row ends in a tab after the run time, which gives the
  // empty 105th field checked at the end.
  EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 104);

  std::vector<std::string> fields = fieldsOfLine(row);
  ASSERT_EQ(fields.size(), 105u);
  EXPECT_EQ(fields[0], "plot01.txt");
  EXPECT_EQ(fields[1], "7");
  for (int g = 0; g < GroupCount; ++g) {
    SCOPED_TRACE(g);
    // Field numbers count from 1 and the vector from 0, hence the - 1 here and below.
    EXPECT_EQ(fields[static_cast<size_t>(3 + 10 * g - 1)], RowLabels[static_cast<size_t>(g)]);
    for (int k = 0; k < KindCount; ++k) {
      EXPECT_EQ(fields[valueField(g, k) - 1], std::to_string(100 * g + k + 1)) << "kind " << k;
    }
  }
  EXPECT_EQ(fields[102], "Time (sek):");
  EXPECT_EQ(fields[103], "1.234");
  EXPECT_EQ(fields[104], "");
}

TEST(ResultTableTest, RowPutsEveryValueUnderItsHeaderLegacy) { checkRowLayout<LegacyArithmetic>(); }

TEST(ResultTableTest, RowPutsEveryValueUnderItsHeaderDouble) { checkRowLayout<DoubleArithmetic>(); }

TEST(ResultTableTest, EmptyPassWritesZeros) {
  double sums[GroupCount][KindCount] = {};
  // Zero must read "0", without decimals, both for sums and for the run time.
  std::vector<std::string> fields = fieldsOfLine(fullRow<LegacyArithmetic>("a.txt", 11, sums, 0.0));
  ASSERT_EQ(fields.size(), 105u);
  EXPECT_EQ(fields[0], "a.txt");
  EXPECT_EQ(fields[1], "11");
  for (int g = 0; g < GroupCount; ++g) {
    for (int k = 0; k < KindCount; ++k) EXPECT_EQ(fields[valueField(g, k) - 1], "0");
  }
  EXPECT_EQ(fields[103], "0");
}

TEST(ResultTableTest, RowStartStopsAfterTheTimeLabel) {
  double sums[GroupCount][KindCount] = {};
  // Text already in the string must stay, as the function appends and doesn't clear. The row then
  // stops at the tab after the time label, where the run time follows.
  std::string row = "previous";
  appendRowFields(row, "p", 1, rowTonnesOf<DoubleArithmetic>(sums));
  EXPECT_TRUE(row.starts_with("previousp\t1\tGesamt\t0\t"));
  EXPECT_TRUE(row.ends_with("\tLaubholz\t0\t0\t0\t0\t0\t0\t0\t0\t0\tTime (sek):\t"));
}

// The table writes six significant digits. 999999400 kg are 999999.4 t and read "999999", while
// 999999.5 t round up to seven digits and switch to "1e+006".
struct DivisionCase {
  double value;  // kilograms, or milliseconds for the run time
  const char* legacyText;
  const char* doubleText;
};

// Kilograms and milliseconds are divided by 1000 in the run's arithmetic.
const std::vector<DivisionCase> DivisionCases = {
    {0.0, "0", "0"},
    {2500000.0, "2500", "2500"},
    {1234.0, "1.234", "1.234"},
    // 1234.565 as a 24-bit number is 1234.56494..., as a double 1234.56500...05.
    {1234565.0, "1234.56", "1234.57"},
    {999999400.0, "999999", "999999"},
    {999999500.0, "1e+006", "1e+006"},
    {2.5e12, "2.5e+009", "2.5e+009"},
};

TEST(ResultTableTest, ValuesAreDividedByThousandInTheRunsArithmetic) {
  for (const DivisionCase& c : DivisionCases) {
    SCOPED_TRACE(c.value);
    double sums[GroupCount][KindCount] = {};
    // A single cell is set, and the same cell is read back through valueField, once for each
    // arithmetic.
    sums[4][KindFstBg] = c.value;
    EXPECT_EQ(fieldsOfLine(fullRow<LegacyArithmetic>("p", 1, sums, 0.0))[valueField(4, KindFstBg) - 1], c.legacyText);
    EXPECT_EQ(fieldsOfLine(fullRow<DoubleArithmetic>("p", 1, sums, 0.0))[valueField(4, KindFstBg) - 1], c.doubleText);
  }
}

TEST(ResultTableTest, RunTimeIsDividedByThousandInTheRunsArithmetic) {
  for (const DivisionCase& c : DivisionCases) {
    SCOPED_TRACE(c.value);
    std::string legacy, plain;
    appendRowEnd<LegacyArithmetic>(legacy, c.value);
    appendRowEnd<DoubleArithmetic>(plain, c.value);
    EXPECT_EQ(legacy, std::string(c.legacyText) + "\t\r\n");
    EXPECT_EQ(plain, std::string(c.doubleText) + "\t\r\n");
  }
}

// Rows of zeros and values that repeat the whole plot's are not formatted
// again: every field must still be the value's own text, for zero rows, -0,
// non-finite values, and species groups that hold all of a kind.
TEST(ResultTableTest, RepeatedAndZeroValuesReadAsTheirOwnText) {
  // The fixed seed makes a failing row come back in the next run.
  std::mt19937_64 random(11);
  const double specials[] = {0.0, -0.0, std::numeric_limits<double>::infinity(), std::nan(""), 1e-300, 123456.5};
  for (int i = 0; i < 3000; ++i) {
    RowTonnes rowTonnes;
    auto& tonnes = rowTonnes.values;
    const int shape = i % 4;  // all zero; one species holds everything; random repeats; random values
    for (int k = 0; k < KindCount; ++k) {
      const double whole = shape == 0 ? 0.0 : static_cast<double>(random() % 100000) / 7.0;
      tonnes[0][k] = whole;
      for (int g = 1; g < GroupCount; ++g) {
        switch (shape) {
          case 1:
            // Kind k lies wholly in group k + 1, so a species value equals the whole plot's and
            // the others are zero.
            tonnes[g][k] = g == 1 + k % 9 ? whole : 0.0;
            break;
          case 2:
            // Mixes copies of the whole plot's value with special ones in a row, so that a text
            // reused for the wrong cell shows up.
            tonnes[g][k] = random() % 2 ? whole : specials[random() % 6];
            break;
          case 3:
            // Any bit pattern can occur, including NaNs, infinities and very small numbers.
            tonnes[g][k] = std::bit_cast<double>(random());
            break;
          default:
            break;
        }
      }
      // Changed after the species have copied the old value, so they may agree with each other but
      // no longer with the whole plot. It can also set -0 against a species' 0: the two compare
      // equal but have different texts.
      if (shape == 2 && random() % 5 == 0) tonnes[0][k] = specials[random() % 6];
    }
    std::string row;
    appendRowFields(row, "Plot", 3, rowTonnes);
    std::string expected = "Plot\t3";
    for (int g = 0; g < GroupCount; ++g) {
      expected += "\t" + RowLabels[static_cast<size_t>(g)];
      // Every value is formatted anew, with nothing reused, which makes this the plain form the
      // row must match.
      for (int k = 0; k < KindCount; ++k) expected += "\t" + formatNumber(tonnes[g][k]);
    }
    expected += "\tTime (sek):\t";
    ASSERT_EQ(row, expected) << "shape " << shape;
  }
}

// Every double's text fits the room the row leaves for it.
TEST(ResultTableTest, NoNumberIsLongerThanMaxNumberLength) {
  std::mt19937_64 random(12);
  size_t longest = 0;
  for (int i = 0; i < 200000; ++i) longest = std::max(longest, formatNumber(std::bit_cast<double>(random())).size());
  // Adds long forms that chance might miss. A sign, six digits, a point and a three-digit
  // exponent, as in "-1.23456e-308", make 13 characters.
  for (double edge : {-1.23456e-308, -0.000123456, -1.7976931348623157e308, -4.9e-324}) {
    longest = std::max(longest, formatNumber(edge).size());
  }
  // Equality, not an upper limit: a constant larger than needed fails as well.
  EXPECT_EQ(longest, MaxNumberLength);
}

// The texts that name the groups and their codes come from the groups.
TEST(ResultTableTest, TheGroupsTextsNameEveryGroup) {
  EXPECT_EQ(speciesCodeRange(), "1 bis 9");
  EXPECT_EQ(speciesGroupNames(false),
            "Fichte, Tanne, Kiefer, L\u00E4rche, Buche, Eiche, Douglasie, Edellaubholz, Laubholz");
  EXPECT_EQ(speciesGroupNames(true),
            "1 Fichte, 2 Tanne, 3 Kiefer, 4 L\u00E4rche, 5 Buche, 6 Eiche, 7 Douglasie, 8 Edellaubholz, 9 Laubholz");
}

}  // namespace
}  // namespace biomasse
