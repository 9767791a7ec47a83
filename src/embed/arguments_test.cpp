// A library caller's arguments: what each check takes and the German
// message naming the argument for what it does not.
#include "embed/arguments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "input/area_table.h"

namespace biomasse {
namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// One table drives both checks, since they differ only in range: 1024 is good for each, while 1025
// and 2500 are good for max_files alone and 0 is too small for jobs.
TEST(Arguments, TakeWholeNumbersInTheCommandLinesRanges) {
  struct Case {
    double value;
    bool maxFilesTaken, jobsTaken;
  };
  // The last rows probe the upper edge. 2^53 is still taken, and 9007199254740994 is the next
  // double above it, because 2^53 + 1 has no double of its own. The 2^63 row is one past the
  // largest int64_t, so a range test made after the cast would come too late.
  const Case cases[] = {
      {0, true, false},
      {1, true, true},
      {2500, true, false},
      {1024, true, true},
      {1025, true, false},
      {-1, false, false},
      {2.5, false, false},
      {Inf, false, false},
      {-Inf, false, false},
      {NaN, false, false},
      {1e20, false, false},
      {9223372036854775808.0, false, false},  // 2^63
      {9007199254740992.0, true, false},      // 2^53
      {9007199254740994.0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // No check can produce -5, so finding it afterwards shows that a refused value left the result
    // alone.
    int64_t maxFiles = -5;
    std::string message = checkMaxFiles("max_files", c.value, &maxFiles);
    EXPECT_EQ(message.empty(), c.maxFilesTaken) << message;
    if (c.maxFilesTaken) {
      EXPECT_EQ(maxFiles, static_cast<int64_t>(c.value));
    } else {
      EXPECT_EQ(maxFiles, -5);
      // rfind with position 0 finds the text only at the very start, so this compares a prefix and
      // leaves open how the refused number is spelled.
      EXPECT_EQ(message.rfind("max_files erwartet eine ganze Zahl von 0 bis 9007199254740992, nicht \u201E", 0), 0u)
          << message;
    }
    int jobs = -5;
    message = checkJobs("jobs", c.value, &jobs);
    EXPECT_EQ(message.empty(), c.jobsTaken) << message;
    if (!c.jobsTaken) {
      EXPECT_EQ(message.rfind("jobs erwartet eine ganze Zahl von 1 bis 1024, nicht", 0), 0u);
    }
  }
  int64_t maxFiles = 0;
  // One message is compared whole, to fix the spelling of infinity and the closing quotation mark.
  EXPECT_EQ(checkMaxFiles("max_files", Inf, &maxFiles),
            "max_files erwartet eine ganze Zahl von 0 bis 9007199254740992, nicht \u201EInf\u201C.");
}

TEST(Arguments, TakeTheWordsOfPrecisionAndForm) {
  Precision precision = Precision::Legacy;
  EXPECT_EQ(checkPrecision("precision", "double", &precision), "");
  EXPECT_EQ(precision, Precision::Double);
  // The words are matched with their case, so "Double" is refused.
  EXPECT_EQ(checkPrecision("precision", "Double", &precision),
            "precision erwartet legacy oder double, nicht \u201EDouble\u201C.");
  MemoryTable table = MemoryTable::Wide;
  EXPECT_EQ(checkTableForm("format", "long", &table), "");
  EXPECT_EQ(table, MemoryTable::Long);
  // "csv" is the command line's word for the wide table and is not taken here.
  EXPECT_NE(checkTableForm("format", "csv", &table), "");
}

TEST(Arguments, TakeAreasAsTheCommandLineDoes) {
  for (double good : {0.25, 1.0, 3.0, 0.1, 1e-3}) {
    double area = 0;
    EXPECT_EQ(checkArea("areas", good, &area), "") << good;
    // Exact equality is meant: the area passes through without rounding.
    EXPECT_EQ(area, good);
  }
  // Besides zero, negative and non-finite values, this list holds one area below the accepted
  // range and one above it.
  for (double bad : {0.0, -1.0, Inf, NaN, -0.0, 1e-5, 1e5}) {
    double area = 7;
    std::string message = checkArea("areas", bad, &area);
    EXPECT_EQ(message.rfind("areas erwartet eine Fl\u00E4che in Hektar", 0), 0u) << bad << ": " << message;
    EXPECT_EQ(area, 7);
  }
  using Areas = std::vector<std::pair<std::string, double>>;
  struct Case {
    Areas areas;
    std::string message;
  };
  // An expected message is a prefix, and an empty one means the areas are taken. A name of one
  // blank counts as empty, and entries are counted from 1, so the second pair is "2.".
  const Case cases[] = {
      {{{"Plot_1", 0.5}, {"Plot \"2\"; neu", 2}}, ""},
      {{}, "areas nennt keine Fl\u00E4che"},
      {{{"Plot_1", 0.5}, {" ", 1}}, "areas: der Name des 2. Eintrags ist leer."},
      {{{"a\nb", 1}}, "areas: der Name des 1. Eintrags enth\u00E4lt einen Zeilenumbruch."},
      {{{"Plot_1", 0.5}, {"Plot_1", 0.5}}, "areas: \u201EPlot_1\u201C steht mehr als einmal da."},
      {{{"Plot_1", -0.5}}, "areas: die Fl\u00E4che von \u201EPlot_1\u201C muss eine Fl\u00E4che in Hektar"},
      {{{"Plot_1", NaN}}, "areas: die Fl\u00E4che von \u201EPlot_1\u201C muss"},
  };
  for (const Case& c : cases) {
    std::string message = checkAreasByName("areas", c.areas);
    if (c.message.empty()) {
      EXPECT_EQ(message, "");
    } else {
      EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    }
  }
}

// The names hold the characters a table must quote or encode, and 1.0 / 3.0 has no finite decimal
// form, so the text needs enough digits to give back the identical double.
TEST(Arguments, AreasByNameMakeATableThatReadsBackAsGiven) {
  std::vector<std::pair<std::string, double>> areas = {
      {"Plot_1.txt", 0.1}, {"Plot \"2\"; neu", 1.0 / 3.0}, {"Fl\u00E4che, S\u00FCd", 12.5}, {"Klein", 0.0001}};
  std::vector<std::string> names;
  for (const auto& [name, area] : areas) names.push_back(name);
  AreaTableReader reader(names, names);
  reader.add(areaTableText(areas));
  reader.finish();
  EXPECT_EQ(reader.problemCount(), 0);
  // The sizes must agree before the loop indexes both lists. Areas come back in the order of
  // names, which is the order of areas.
  ASSERT_EQ(reader.assignment().areaHa.size(), areas.size());
  for (size_t i = 0; i < areas.size(); ++i) EXPECT_EQ(reader.assignment().areaHa[i], areas[i].second) << i;
  EXPECT_TRUE(reader.assignment().missing.empty());
}

}  // namespace
}  // namespace biomasse
