#include "input/tree_line.h"

#include <gtest/gtest.h>

#include "core/core.h"
#include "input/field_cuts.h"
#include "input/number_reader.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace biomasse {
namespace {

struct Placement {
  size_t column;  // 1-based
  std::string text;
};

// A line of `length` blanks with each text written from its column on.
std::string lineOf(size_t length, const std::vector<Placement>& placements) {
  std::string line(length, ' ');
  for (const Placement& p : placements) {
    EXPECT_LE(p.column - 1 + p.text.size(), length) << "text \"" << p.text << "\" does not fit";
    line.replace(p.column - 1, p.text.size(), p.text);
  }
  return line;
}

struct Expected {
  int32_t period;
  int32_t speciesGroup;
  float diameter;
  float height;
  int32_t fstFlag;
  int32_t deadFlag;
};

struct Case {
  std::string name;
  std::string line;
  Expected expected;
};

void checkCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + ": \"" + c.line.substr(0, 90) + "\"");
    const TreeLine tree = parseTreeLine(c.line);
    EXPECT_EQ(tree.period, c.expected.period);
    EXPECT_EQ(tree.speciesGroup, c.expected.speciesGroup);
    EXPECT_EQ(tree.diameter, static_cast<double>(c.expected.diameter));
    EXPECT_EQ(tree.height, static_cast<double>(c.expected.height));
    EXPECT_EQ(tree.fstFlag, c.expected.fstFlag);
    EXPECT_EQ(tree.deadFlag, c.expected.deadFlag);
  }
}

// An 80-character tree line with a digit in each column next to a field
// (columns 7, 18, 19, 25, 26, 32, 56 and 68), which no cut may reach.
std::string line80() {
  return lineOf(80, {{1, "     3"},
                     {7, "7"},
                     {17, "4"},
                     {18, "9"},
                     {19, "8"},
                     {20, " 23.4"},
                     {25, "5"},
                     {26, "6"},
                     {27, "18.25"},
                     {32, "2"},
                     {56, "5"},
                     {57, "2"},
                     {67, "1"},
                     {68, "8"}});
}

TEST(TreeLineTest, ColumnsOfAFullLine) {
  const std::vector<Case> cases = {
      {"80 characters", line80(), {3, 4, 23.4f, 18.25f, 2, 1}},
      // One more trailing blank moves the end-placed fields one column right:
      // height from columns 28-32, fst 58-63, dead 63-68.
      {"81 characters", line80() + " ", {3, 4, 23.4f, 8.252f, 0, 18}},
      {"shared column L-18", lineOf(80, {{62, "1"}}), {0, 0, 0.0f, 0.0f, 1, 1}},
      {"fst ends before L-18", lineOf(80, {{61, "1"}}), {0, 0, 0.0f, 0.0f, 1, 0}},
      {"dead starts after L-18", lineOf(80, {{63, "1"}}), {0, 0, 0.0f, 0.0f, 0, 1}},
      {"3000 characters",
       lineOf(3000, {{1, "11"}, {17, "9"}, {20, "  7.5"}, {2947, "31.5"}, {2977, "1"}, {2987, "1"}, {2988, "5"}}),
       {11, 9, 7.5f, 31.5f, 1, 1}},
  };
  checkCases(cases);
}

TEST(TreeLineTest, FieldValues) {
  const auto withPeriod = [](std::string text) { return lineOf(80, {{1, std::move(text)}}); };
  const auto withSpecies = [](std::string text) { return lineOf(80, {{17, std::move(text)}}); };
  const auto withDiameter = [](std::string text) { return lineOf(80, {{20, std::move(text)}}); };
  const auto withFst = [](std::string text) { return lineOf(80, {{57, std::move(text)}}); };
  const auto withDead = [](std::string text) { return lineOf(80, {{63, std::move(text)}}); };
  const int32_t Invalid = std::numeric_limits<int32_t>::min();
  const std::vector<Case> cases = {
      {"empty line", "", {0, 0, 0.0f, 0.0f, 0, 0}},
      {"heading",
       "Period  Baumart  BHD   Hoehe     Toth   Fst         Bemerkung          Ende",
       {0, 0, 0.0f, 0.0f, 0, 0}},
      {"period 3.9", withPeriod("3.9"), {3, 0, 0.0f, 0.0f, 0, 0}},
      {"period -0.5", withPeriod("-0.5"), {0, 0, 0.0f, 0.0f, 0, 0}},
      {"period -2", withPeriod("    -2"), {-2, 0, 0.0f, 0.0f, 0, 0}},
      {"period after a TAB", withPeriod("\t12"), {12, 0, 0.0f, 0.0f, 0, 0}},
      {"period too large", withPeriod("9e9"), {Invalid, 0, 0.0f, 0.0f, 0, 0}},
      {"period with seven digits", withPeriod("1234567"), {123456, 0, 0.0f, 0.0f, 0, 0}},
      {"species 12 reads column 17", withSpecies("12"), {0, 1, 0.0f, 0.0f, 0, 0}},
      {"species 0", withSpecies("0"), {0, 0, 0.0f, 0.0f, 0, 0}},
      {"species letter", withSpecies("F"), {0, 0, 0.0f, 0.0f, 0, 0}},
      {"species blank in column 17", lineOf(80, {{16, "5"}}), {0, 0, 0.0f, 0.0f, 0, 0}},
      {"diameter 23,4", withDiameter("23,4"), {0, 0, 23.0f, 0.0f, 0, 0}},
      {"diameter 123.45 cut to five", withDiameter("123.45"), {0, 0, 123.4f, 0.0f, 0, 0}},
      {"diameter exponent", withDiameter("25e-1"), {0, 0, 2.5f, 0.0f, 0, 0}},
      {"flags 1", lineOf(80, {{57, "1"}, {67, "1"}}), {0, 0, 0.0f, 0.0f, 1, 1}},
      {"fst 0.99", withFst("0.99"), {0, 0, 0.0f, 0.0f, 0, 0}},
      {"fst 1.5", withFst("1.5"), {0, 0, 0.0f, 0.0f, 1, 0}},
      {"dead 0.99", withDead("0.99"), {0, 0, 0.0f, 0.0f, 0, 0}},
      {"dead 1.5", withDead("1.5"), {0, 0, 0.0f, 0.0f, 0, 1}},
  };
  checkCases(cases);
}

TEST(TreeLineTest, DiameterKeepsTheSinglePrecisionValue) {
  const TreeLine tree = parseTreeLine(line80());
  EXPECT_EQ(tree.diameter, static_cast<double>(23.4f));
  EXPECT_LT(tree.diameter, 23.4);  // the float nearest 23.4 lies below it
}

// Short lines: every cut ends at the line's end, and end-placed fields start
// at column 1 once the line is too short for their offset.
TEST(TreeLineTest, ShortLines) {
  const std::vector<Case> cases = {
      {"5 characters", "12345", {12345, 0, 12345.0f, 12345.0f, 12345, 12345}},
      {"10 characters", "12345.6789", {12345, 0, 0.6789f, 12345.0f, 12345, 12345}},
      {"16 characters, no column 17", lineOf(16, {{12, "98765"}}), {0, 0, 98765.0f, 0.0f, 0, 0}},
      {"17 characters", lineOf(17, {{17, "6"}}), {0, 6, 6.0f, 0.0f, 0, 0}},
      // At most 19: dead, fst and height from column 1, diameter its last five.
      {"19 characters", lineOf(19, {{1, "2.5"}, {16, "33.5"}}), {2, 3, 33.5f, 2.5f, 2, 2}},
      // 20: dead moves to columns 2-7, fst stays at 1-6.
      {"20 characters", lineOf(20, {{1, "12"}}), {12, 0, 0.0f, 12.0f, 12, 2}},
      {"21 characters", lineOf(21, {{17, "5"}, {19, "6.5"}}), {0, 5, 5.0f, 0.0f, 0, 0}},
      {"23 characters", lineOf(23, {{19, "4.125"}}), {0, 0, 4.125f, 0.0f, 0, 0}},
      // 24: fst from columns 1-6, dead from 6-11, diameter at its place 20-24.
      {"24 characters", lineOf(24, {{6, "3"}, {21, "44.5"}}), {3, 0, 44.5f, 0.0f, 3, 3}},
      // 25: fst moves to columns 2-7, dead to 7-12.
      {"25 characters", lineOf(25, {{1, "3"}, {7, "4"}}), {3, 0, 0.0f, 3.0f, 4, 4}},
      // 54: height from columns 1-5; 55: from 2-6.
      {"54 characters", lineOf(54, {{1, "12.5"}, {36, "1"}}), {12, 0, 0.0f, 12.5f, 1, 1}},
      {"55 characters", lineOf(55, {{1, "12.5"}, {6, "7"}}), {12, 0, 0.0f, 2.5f, 0, 0}},
  };
  checkCases(cases);
}

// The fields as the format defines them: the cuts by column arithmetic, each
// read by the number reader. Lines of the usual length take a fast path for
// the usual shapes of the fields; it must give the same bits for every field
// text, usual or not.
TreeLine definedFields(std::string_view line) {
  TreeLine tree;
  tree.period = truncateToInt32(leadingNumber(leftPart(line, 6)));
  tree.speciesGroup = truncateToInt32(leadingNumber(charAt(line, 17)));
  tree.diameter = leadingNumber(rightPart(leftPart(line, 24), 5));
  tree.height = leadingNumber(leftPart(rightPart(line, 54), 5));
  tree.fstFlag = truncateToInt32(leadingNumber(leftPart(rightPart(line, 24), 6)));
  tree.deadFlag = truncateToInt32(leadingNumber(leftPart(rightPart(line, 19), 6)));
  return tree;
}

void expectDefinedFields(const std::string& line) {
  const TreeLine got = parseTreeLine(line);
  const TreeLine want = definedFields(line);
  ASSERT_TRUE(got.period == want.period && got.speciesGroup == want.speciesGroup &&
              std::bit_cast<uint64_t>(got.diameter) == std::bit_cast<uint64_t>(want.diameter) &&
              std::bit_cast<uint64_t>(got.height) == std::bit_cast<uint64_t>(want.height) &&
              got.fstFlag == want.fstFlag && got.deadFlag == want.deadFlag)
      << "line \"" << line << "\"";
  // Tenths, where given, are those of the value read.
  for (auto [value, tenths] : {std::pair{got.diameter, got.diameterTenths}, std::pair{got.height, got.heightTenths}}) {
    ASSERT_TRUE(tenths == -1 || (tenths >= 0 && tenths < TenthsCount &&
                                 value == static_cast<double>(static_cast<float>(tenths / 10.0))))
        << "tenths " << tenths << " of " << value << " in \"" << line << "\"";
  }
}

TEST(TreeLineTest, UsualFieldsReadAsTheNumberReaderReadsThem) {
  // Every "%5.1f" value from 0.0 to 999.9 as diameter and as height.
  char field[16];
  for (int tenths = 0; tenths <= 9999; ++tenths) {
    std::snprintf(field, sizeof field, "%5.1f", tenths / 10.0);
    const std::string line = lineOf(80, {{1, "     7"}, {17, "3"}, {20, field}, {27, field}, {61, "1"}, {67, "1"}});
    expectDefinedFields(line);
    if (HasFatalFailure()) return;
    if constexpr (UseFastPaths) {  // a build without fast paths reads every field with the number reader
      const TreeLine tree = parseTreeLine(line);
      ASSERT_EQ(tree.diameterTenths, tenths);
      ASSERT_EQ(tree.heightTenths, tenths);
    }
  }
  // Field texts near the usual shapes, at every line length from just too
  // short for the fast path to longer than usual.
  const std::vector<std::string> fives = {"  7.5",
                                          " 17.5",
                                          "117.5",
                                          "017.5",
                                          " -7.5",
                                          "-17.5",
                                          "+17.5",
                                          "1 7.5",
                                          "17 .5",
                                          " 17.",
                                          " 17.50",
                                          "  .5",
                                          " 1e1",
                                          "\t17.5",
                                          " 17,5",
                                          "17.5 ",
                                          "  7.x",
                                          "     ",
                                          "99999",
                                          "  -.5",
                                          "1.234",
                                          " 0.0",
                                          "\xB5"
                                          "17.5"};
  const std::vector<std::string> sixes = {"     1", "    12", "     0",  "    -1", "   1.5", "  1e3 ",
                                          "1    2", "  12 ",  "1234567", "    +1", " 0x10 ", "    \t1",
                                          "      ", "   007", "  9e9 ",  "    1a"};
  std::mt19937_64 random(24);
  auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  for (int i = 0; i < 40000; ++i) {
    const size_t length = 50 + random() % 40;
    std::string line(length, ' ');
    auto put = [&](int64_t column, const std::string& text) {  // 1-based, clipped to the line
      for (size_t k = 0; k < text.size(); ++k) {
        const int64_t at = column - 1 + static_cast<int64_t>(k);
        if (at >= 0 && at < static_cast<int64_t>(length)) line[static_cast<size_t>(at)] = text[k];
      }
    };
    const int64_t l = static_cast<int64_t>(length);
    put(1, pick(sixes));
    put(17, std::string(1, "0123456789 -+.xe"[random() % 16]));
    put(20, pick(fives));
    put(l - 53, pick(fives));
    put(l - 23, pick(sixes));
    put(l - 18, pick(sixes));
    expectDefinedFields(line);
    if (HasFatalFailure()) return;
  }
}

// A reader of one file's lines gives for each what parseTreeLine gives: runs
// of lines whose fields repeat, fields that switch between two texts and
// among many, texts that differ only in a field's last byte, and lines too
// short for the fixed offsets in between.
TEST(TreeLineTest, AReaderGivesWhatParseTreeLineGives) {
  const std::vector<std::string> sixes = {"     1", "    12", "    1a",  "    1 ", "     0", "    -1",
                                          "   1.5", "      ", "1234567", "     2", "    11"};
  std::mt19937_64 random(25);
  TreeLineReader reader;
  std::string period = sixes[0], fst = sixes[4], dead = sixes[4];
  for (int i = 0; i < 60000; ++i) {
    // Mostly the texts of the line before; now and then one of two, or any.
    auto next = [&](std::string& text, size_t spread) {
      const uint64_t roll = random() % 16;
      if (roll == 0) text = sixes[random() % sixes.size()];
      if (roll == 1 || roll == 2) text = sixes[random() % spread];
    };
    next(period, 2);
    next(fst, 4);
    next(dead, 3);
    const size_t length = random() % 50 == 0 ? 20 + random() % 40 : 80;
    std::string line(length, ' ');
    auto put = [&](int64_t column, const std::string& text) {
      for (size_t k = 0; k < text.size(); ++k) {
        const int64_t at = column - 1 + static_cast<int64_t>(k);
        if (at >= 0 && at < static_cast<int64_t>(length)) line[static_cast<size_t>(at)] = text[k];
      }
    };
    const int64_t l = static_cast<int64_t>(length);
    put(1, period);
    put(17, std::to_string(random() % 10));
    put(20, " 23.4");
    put(l - 53, " 17.5");
    put(l - 23, fst);
    put(l - 18, dead);
    const TreeLine expected = parseTreeLine(line), read = reader.read(line);
    SCOPED_TRACE("line " + std::to_string(i) + ": \"" + line + "\"");
    ASSERT_EQ(read.period, expected.period);
    ASSERT_EQ(read.speciesGroup, expected.speciesGroup);
    ASSERT_EQ(std::bit_cast<uint64_t>(read.diameter), std::bit_cast<uint64_t>(expected.diameter));
    ASSERT_EQ(std::bit_cast<uint64_t>(read.height), std::bit_cast<uint64_t>(expected.height));
    ASSERT_EQ(read.fstFlag, expected.fstFlag);
    ASSERT_EQ(read.deadFlag, expected.deadFlag);
    ASSERT_EQ(read.diameterTenths, expected.diameterTenths);
    ASSERT_EQ(read.heightTenths, expected.heightTenths);
  }
}

}  // namespace
}  // namespace biomasse
