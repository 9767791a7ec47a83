/*
 * Checks the CSV writers against fixed texts and against the standard library: random doubles are
 * read back with std::strtod, floats are compared with std::to_chars, and Semicolon numbers are
 * turned back to decimal points and compared with the Standard ones. The random generators have
 * fixed seeds, so a failure recurs with the same values. The column name test also runs over the
 * result table's own headers and so fails when a new group or kind leads to a clashing name.
 */
#include "output/csv_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "biomass/period_totals.h"
#include "output/result_table.h"

namespace biomasse {
namespace {

TEST(CsvText, NumbersAreShortestRoundTripWithReadableNonFinites) {
  struct Case {
    double value;
    const char* text;
  };
  // The widened 24.3f shows the digits a float gets when it is written as a double, which is why
  // appendCsvSingle exists beside appendCsvNumber. Negative zero keeps its sign, but a negative
  // NaN does not.
  std::vector<Case> cases = {
      {0.0, "0"},
      {-0.0, "-0"},
      {0.1, "0.1"},
      {12.345678, "12.345678"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1234567.0, "1234567"},
      {1e20, "1e+20"},
      {1.5e-7, "1.5e-07"},
      {5e-324, "5e-324"},
      {DBL_MAX, "1.7976931348623157e+308"},
      {static_cast<double>(24.3f), "24.299999237060547"},
      {INFINITY, "Inf"},
      {-INFINITY, "-Inf"},
      {NAN, "NaN"},
      {-NAN, "NaN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(csvNumber(c.value), c.text) << c.text;
  }
  // Any double reads back as itself, bit for bit.
  std::mt19937_64 random(7);
  for (int i = 0; i < 100000; ++i) {
    // Random bits rather than random values spread the cases over all exponents, subnormal numbers
    // included; about one pattern in 2048 is an infinity or NaN and is skipped.
    double value = std::bit_cast<double>(random());
    if (!std::isfinite(value)) continue;
    std::string text = csvNumber(value);
    // The bits are compared because == would take -0.0 and 0.0 as equal. ASSERT ends the test at
    // the first mismatch instead of reporting thousands.
    ASSERT_EQ(std::bit_cast<uint64_t>(std::strtod(text.c_str(), nullptr)), std::bit_cast<uint64_t>(value)) << text;
  }
  // Single precision: the same text as std::to_chars' shortest form, the
  // values of one decimal (the fast path) and any other.
  auto shortest = [](float value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
  };
  auto written = [](float value) {
    std::string out;
    appendCsvSingle(out, value);
    return out;
  };
  // The tenths run from -20000.0 to 20000.0. The next float above each one needs more digits than
  // one decimal; for k = 0 it is the smallest subnormal, "1e-45".
  for (int k = -200000; k <= 200000; ++k) {
    float value = static_cast<float>(k / 10.0);
    ASSERT_EQ(written(value), shortest(value)) << k;
    float step = std::nextafter(value, INFINITY);
    ASSERT_EQ(written(step), shortest(step)) << k;
  }
  for (int i = 0; i < 100000; ++i) {
    float value = std::bit_cast<float>(static_cast<uint32_t>(random()));
    if (!std::isfinite(value)) continue;
    ASSERT_EQ(written(value), shortest(value)) << value;
  }
  std::string single;
  appendCsvSingle(single, 24.3f);
  single += ' ';
  appendCsvSingle(single, -0.5f);
  single += ' ';
  // These are the bits of positive infinity in single precision: exponent bits all set, mantissa
  // zero.
  appendCsvSingle(single, std::bit_cast<float>(0x7F800000u));
  EXPECT_EQ(single, "24.3 -0.5 Inf");
}

TEST(CsvText, TextIsQuotedOnlyWhereItMustBe) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Blanks at either end and an empty text need no quotes, while a lone CR does, even without an
  // LF after it.
  std::vector<Case> cases = {
      {"Plot_00001.txt", "Plot_00001.txt"},
      {"", ""},
      {" Leerzeichen ", " Leerzeichen "},
      {"a,b.txt", "\"a,b.txt\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"zwei\nZeilen", "\"zwei\nZeilen\""},
      {"cr\r", "\"cr\r\""},
      {"L\u00E4rche", "L\u00E4rche"},
  };
  for (const Case& c : cases) {
    std::string out;
    appendCsvText(out, c.in);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

TEST(CsvText, ColumnNamesComeFromTheTableHeader) {
  struct Case {
    const char* header;
    const char* name;
  };
  // "1ha" keeps its "ha" because only "/ha" with the slash is dropped. In "Time (sec)" the blank
  // and the bracket together give one underscore.
  std::vector<Case> cases = {
      {"G t/ha", "G_t"},
      {"Fi Toth Ag t/ha", "Fi_Toth_Ag_t"},
      {"L\xE4 t/ha", "Lae_t"},
      {"ELbh Fst Bg t/ha", "ELbh_Fst_Bg_t"},
      {"Plot Name", "Plot_Name"},
      {"Periode", "Periode"},
      {"Time (sec)", "Time_sec"},
      {"\xC4\xD6\xDC\xDF", "AeOeUess"},
      {"1ha", "X1ha"},
      {"  ", "X"},
  };
  for (const Case& c : cases) EXPECT_EQ(csvColumnName(c.header), c.name) << c.header;

  // Every value column gets a distinct plain identifier.
  std::regex identifier("[A-Za-z][A-Za-z0-9_]*");
  std::set<std::string> names;
  for (int group = 0; group < GroupCount; ++group) {
    for (int kind = 0; kind < KindCount; ++kind) {
      std::string name = csvColumnName(valueHeader(group, kind));
      // regex_match must cover the whole name, so a stray character anywhere in it fails the test.
      EXPECT_TRUE(std::regex_match(name, identifier)) << name;
      names.insert(name);
    }
  }
  // The set drops duplicates, so two headers that lead to one name make it smaller than the
  // product. csvColumnName does not look for such clashes itself.
  EXPECT_EQ(names.size(), static_cast<size_t>(GroupCount * KindCount));
}

TEST(CsvText, HeaderLineJoinsTheNames) {
  EXPECT_EQ(csvHeaderLine({{"a", "string", "", ""}, {"b_t", "number", "t", ""}}), "a,b_t\r\n");
  // The expected text is split in two because a hex escape takes in every hex digit that follows:
  // written together, the "a" would become part of "\xBF".
  EXPECT_EQ(csvHeaderLine({{"a", "string", "", ""}, {"b_t", "number", "t", ""}}, CsvDialect::Semicolon),
            "\xEF\xBB\xBF"
            "a;b_t\r\n");
}

// The spreadsheet dialect: the same shortest digits with a decimal comma,
// one error text for every value that is no finite number, and quotes
// around texts that hold its separator.
TEST(CsvText, SemicolonDialectWritesDecimalCommas) {
  struct Case {
    double value;
    const char* text;
  };
  std::vector<Case> cases = {
      {0.0, "0"},
      {-0.0, "-0"},
      {0.1, "0,1"},
      {-12.345678, "-12,345678"},
      {29.343219757080078, "29,343219757080078"},
      {1234567.0, "1234567"},
      {1e20, "1e+20"},
      {1.5e-7, "1,5e-07"},
      {DBL_MAX, "1,7976931348623157e+308"},
      {INFINITY, "#ZAHL!"},
      {-INFINITY, "#ZAHL!"},
      {NAN, "#ZAHL!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(csvNumber(c.value, CsvDialect::Semicolon), c.text) << c.text;
    char buffer[CsvNumberMaxChars];
    // putCsvNumber writes no terminating null, so the string is built from the start and the
    // returned end.
    EXPECT_EQ(std::string(buffer, putCsvNumber(buffer, c.value, CsvDialect::Semicolon)), c.text);
  }
  // The same digits as the standard dialect, for any double.
  std::mt19937_64 random(11);
  for (int i = 0; i < 20000; ++i) {
    double value = std::bit_cast<double>(random());
    if (!std::isfinite(value)) continue;
    std::string text = csvNumber(value, CsvDialect::Semicolon);
    // A number holds at most one comma, the decimal mark, so replacing it restores the Standard
    // text exactly.
    std::replace(text.begin(), text.end(), ',', '.');
    ASSERT_EQ(text, csvNumber(value)) << value;
  }
  std::string single;
  appendCsvSingle(single, 24.3f, CsvDialect::Semicolon);
  single += ' ';
  // The nearest float is 1234.5677490234375. Both 1234.5677 and 1234.5678 read back as it, and
  // std::to_chars takes the closer one, hence the 7 at the end.
  appendCsvSingle(single, 1234.5678f, CsvDialect::Semicolon);
  single += ' ';
  appendCsvSingle(single, -7.0f, CsvDialect::Semicolon);
  EXPECT_EQ(single, "24,3 1234,5677 -7");

  // A comma is the decimal mark here but separates nothing, so it needs no quotes in a text.
  EXPECT_EQ(csvField("a,b.txt", CsvDialect::Semicolon), "a,b.txt");
  EXPECT_EQ(csvField("a;b.txt", CsvDialect::Semicolon), "\"a;b.txt\"");
  EXPECT_EQ(csvField("a;b.txt"), "a;b.txt");
  EXPECT_EQ(csvField("say \"hi\"", CsvDialect::Semicolon), "\"say \"\"hi\"\"\"");
}

}  // namespace
}  // namespace biomasse
