#include "output/result_table_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "output/number_format.h"

namespace biomasse {
namespace {

struct Collected : TableReaderSink {
  std::vector<TableRow> rows;
  std::vector<TableLineIssue> issues;
  void row(const TableRow& row) override { rows.push_back(row); }
  void issue(const TableLineIssue& issue) override { issues.push_back(issue); }
};

Collected readAll(std::string_view table, size_t pieceSize = 0) {
  Collected collected;
  ResultTableReader reader(collected);
  if (pieceSize == 0) {
    reader.add(table);
  } else {
    for (size_t at = 0; at < table.size(); at += pieceSize) reader.add(table.substr(at, pieceSize));
  }
  reader.finish();
  return collected;
}

// Values that take every form of the table's numbers: fixed and exponent
// notation, tiny and huge, negative zero.
RowTonnes sampleTonnes(int seed) {
  RowTonnes tonnes;
  for (int group = 0; group < GroupCount; ++group) {
    for (int kind = 0; kind < KindCount; ++kind) {
      int i = seed * 97 + group * KindCount + kind;
      double value = (i % 7 == 0) ? 0.0 : std::ldexp(1.0 + i * 0.0173, (i % 61) - 30);
      if (i % 11 == 0) value = 1234567.0 + i;  // "1.23457e+006"
      tonnes.values[group][kind] = value;
    }
  }
  return tonnes;
}

std::string rowLine(std::string_view plotName, int period, const RowTonnes& tonnes, double seconds) {
  std::string line;
  appendRowFields(line, plotName, period, tonnes);
  detail::appendRowTail(line, seconds);
  return line;
}

// What the reader must give for a value: the table's text read back.
double writtenValue(double value) {
  double back = 0;
  EXPECT_TRUE(readTableNumber(formatNumber(value), &back)) << formatNumber(value);
  return back;
}

TEST(ResultTableReader, ThreeRunsEachRowWithItsRunAndLineAndValues) {
  std::string table;
  std::vector<int> expectedRuns;
  for (int run = 1; run <= 3; ++run) {
    table += headerLine();
    for (int period = 1; period <= 11; ++period) {
      table += rowLine(run == 2 ? "Fl\xE4"
                                  "che_7"
                                : "plot01.txt",
                       period, sampleTonnes(run * 11 + period), period * 0.25);
      expectedRuns.push_back(run);
    }
  }
  for (size_t pieceSize : {size_t{0}, size_t{1}, size_t{7}, size_t{4096}}) {
    Collected got = readAll(table, pieceSize);
    EXPECT_TRUE(got.issues.empty()) << pieceSize;
    ASSERT_EQ(got.rows.size(), 33u);
    for (size_t i = 0; i < got.rows.size(); ++i) {
      const TableRow& row = got.rows[i];
      int run = expectedRuns[i];
      int period = static_cast<int>(i % 11) + 1;
      EXPECT_EQ(row.run, run);
      EXPECT_EQ(row.period, period);
      EXPECT_EQ(row.lineNumber, static_cast<int64_t>(i + 1 + static_cast<size_t>(run)));
      EXPECT_EQ(row.plotName, run == 2 ? "Fl\xE4"
                                         "che_7"
                                       : "plot01.txt");
      EXPECT_EQ(row.runtimeSeconds, period * 0.25);
      RowTonnes expected = sampleTonnes(run * 11 + period);
      for (int group = 0; group < GroupCount; ++group) {
        for (int kind = 0; kind < KindCount; ++kind) {
          EXPECT_EQ(std::bit_cast<uint64_t>(row.tonnes.values[group][kind]),
                    std::bit_cast<uint64_t>(writtenValue(expected.values[group][kind])))
              << "row " << i << " group " << group << " kind " << kind;
        }
      }
    }
  }
}

TEST(ResultTableReader, NumbersOfTheEarlierProgramsLibrary) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    double value;  // NaN: any NaN of the sign below
    bool negative;
  };
  const Case cases[] = {
      {"0", 0.0, false},
      {"-0", -0.0, true},
      {"12.5", 12.5, false},
      {"1e+006", 1e6, false},
      {"1.23457e+003", 1234.57, false},
      {"1e-005", 1e-5, false},
      {"1.5e-308", 1.5e-308, false},
      {"-2.5e+10", -2.5e10, true},
      {"1.#INF", inf, false},
      {"-1.#INF", -inf, true},
      {"1.#IND", NAN, false},
      {"-1.#IND", NAN, true},
      {"1.#QNAN", NAN, false},
      {"-1.#QNAN", NAN, true},
      {"1.#SNAN", NAN, false},
      {"-1.#SNAN", NAN, true},
      {"1.#INF00", inf, false},
      {"-1.#IND00", NAN, true},
      {"inf", inf, false},
      {"-inf", -inf, true},
      {"INF", inf, false},
      {"nan", NAN, false},
      {"-nan", NAN, true},
      {"-nan(ind)", NAN, true},
      {"NaN", NAN, false},
  };
  for (const Case& c : cases) {
    double value = 1;
    ASSERT_TRUE(readTableNumber(c.text, &value)) << c.text;
    EXPECT_EQ(std::signbit(value), c.negative) << c.text;
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(value)) << c.text;
    } else {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  for (const char* text :
       {"", "-", "+1", "1,5", "1.#", "1.#INFX", "2.#INF", "0x1p3", " 1", "1 ", "e5", "--1", "1e", "infinit", "1.#J"}) {
    double value = 0;
    EXPECT_FALSE(readTableNumber(text, &value)) << "\"" << text << "\"";
  }
}

TEST(ResultTableReader, NonFiniteValuesInARowReadAsInfinityAndNaN) {
  std::string row = rowLine("p", 3, sampleTonnes(1), 0);
  // Put the earlier program's spellings into the first four values of group 0.
  std::string line = headerLine();
  size_t at = 0;
  for (int tab = 0; tab < 3; ++tab) at = row.find('\t', at) + 1;
  std::string rest = row.substr(at);
  for (int skip = 0; skip < 4; ++skip) rest = rest.substr(rest.find('\t') + 1);
  line += row.substr(0, at) + "1.#INF\t-1.#INF\t-1.#IND\t1.#QNAN\t" + rest;
  Collected got = readAll(line);
  ASSERT_TRUE(got.issues.empty());
  ASSERT_EQ(got.rows.size(), 1u);
  const double(&g)[KindCount] = got.rows[0].tonnes.values[0];
  EXPECT_EQ(g[0], std::numeric_limits<double>::infinity());
  EXPECT_EQ(g[1], -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(g[2]) && std::signbit(g[2]));
  EXPECT_TRUE(std::isnan(g[3]) && !std::signbit(g[3]));
}

// Replaces field n (1-based) of a row line.
std::string withField(std::string line, size_t n, std::string_view text) {
  size_t start = 0;
  for (size_t i = 1; i < n; ++i) start = line.find('\t', start) + 1;
  size_t end = line.find('\t', start);
  return line.replace(start, end - start, text);
}

TEST(ResultTableReader, EveryLineNotTakenIsReportedWithItsNumberAndReason) {
  const std::string good = rowLine("plot", 1, sampleTonnes(2), 1.5);
  std::string body = good.substr(0, good.size() - 2);  // without CR LF
  struct Case {
    std::string line;  // CR LF included where it has one
    TableLineProblem problem;
    int64_t field;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"\r\n", TableLineProblem::Empty, 0, ""},
      {body.substr(0, body.find("\tTanne")) + "\r\n", TableLineProblem::FieldCount, 22, ""},
      {body + "\tplot\t1\r\n", TableLineProblem::FieldCount, 107, ""},
      {withField(good, 2, "0"), TableLineProblem::Period, 2, "0"},
      {withField(good, 2, "12"), TableLineProblem::Period, 2, "12"},
      {withField(good, 2, "x"), TableLineProblem::Period, 2, "x"},
      {withField(good, 2, "-1"), TableLineProblem::Period, 2, "-1"},
      {withField(good, 3, "Summe"), TableLineProblem::Label, 3, "Summe"},
      {withField(good, 43, "Laerche"), TableLineProblem::Label, 43, "Laerche"},
      {withField(good, 103, "Time (sec)"), TableLineProblem::Label, 103, "Time (sec)"},
      {withField(good, 4, "1,5"), TableLineProblem::Number, 4, "1,5"},
      {withField(good, 102, ""), TableLineProblem::Number, 102, ""},
      {withField(good, 104, "n/a"), TableLineProblem::Number, 104, "n/a"},
      {"Plot Name\tPeriode\tGesamt 1ha\tG t/ha\r\n", TableLineProblem::Header, 0, ""},
  };
  for (const Case& c : cases) {
    // Header, good row, the bad line, good row: lines 1 to 4.
    std::string table = headerLine() + good + c.line + good;
    Collected got = readAll(table);
    ASSERT_EQ(got.issues.size(), 1u) << c.line;
    EXPECT_EQ(got.issues[0].lineNumber, 3) << c.line;
    EXPECT_EQ(got.issues[0].problem, c.problem) << c.line;
    EXPECT_EQ(got.issues[0].field, c.field) << c.line;
    EXPECT_EQ(got.issues[0].text, c.text) << c.line;
    ASSERT_EQ(got.rows.size(), 2u) << c.line;
    EXPECT_EQ(got.rows[1].lineNumber, 4);
    EXPECT_EQ(got.rows[1].run, c.problem == TableLineProblem::Header ? 2 : 1);
  }
}

TEST(ResultTableReader, TornLastLineAndTornLineBeforeTheNextHeader) {
  const std::string good = rowLine("plot", 1, sampleTonnes(3), 0);
  // A run killed in the middle of a row: the last line ends early.
  for (size_t cut : {size_t{1}, size_t{10}, good.size() / 2, good.size() - 4}) {
    Collected got = readAll(headerLine() + good + good.substr(0, cut));
    ASSERT_EQ(got.rows.size(), 1u) << cut;
    ASSERT_EQ(got.issues.size(), 1u) << cut;
    EXPECT_EQ(got.issues[0].lineNumber, 3);
    EXPECT_EQ(got.issues[0].problem, TableLineProblem::Torn);
  }
  // Cut after the row's last tab or its CR: nothing of it is lost.
  for (size_t cut : {good.size() - 2, good.size() - 1}) {
    Collected got = readAll(headerLine() + good + good.substr(0, cut));
    EXPECT_EQ(got.rows.size(), 2u) << cut;
    EXPECT_TRUE(got.issues.empty()) << cut;
  }
  // The earlier program appended the next run's header to the torn row.
  Collected got = readAll(headerLine() + good + good.substr(0, 40) + headerLine() + good);
  ASSERT_EQ(got.issues.size(), 1u);
  EXPECT_EQ(got.issues[0].lineNumber, 3);
  EXPECT_EQ(got.issues[0].problem, TableLineProblem::Torn);
  ASSERT_EQ(got.rows.size(), 2u);
  EXPECT_EQ(got.rows[1].run, 2);
  EXPECT_EQ(got.rows[1].lineNumber, 4);
  // A header torn at the end of the file.
  got = readAll(headerLine() + good + headerLine().substr(0, 30));
  ASSERT_EQ(got.issues.size(), 1u);
  EXPECT_EQ(got.issues[0].problem, TableLineProblem::Torn);
  EXPECT_EQ(got.rows.size(), 1u);
}

TEST(ResultTableReader, RowsBeforeAnyHeaderAndLineFeedOnlyLineEnds) {
  const std::string good = rowLine("plot", 2, sampleTonnes(4), 0);
  Collected got = readAll(good + headerLine() + good);
  ASSERT_EQ(got.issues.size(), 1u);
  EXPECT_EQ(got.issues[0].lineNumber, 1);
  EXPECT_EQ(got.issues[0].problem, TableLineProblem::BeforeHeader);
  EXPECT_EQ(got.rows.size(), 1u);

  std::string header = headerLine();
  std::string lf = header.substr(0, header.size() - 2) + "\n" + good.substr(0, good.size() - 2) + "\n";
  got = readAll(lf);
  EXPECT_TRUE(got.issues.empty());
  ASSERT_EQ(got.rows.size(), 1u);
  EXPECT_EQ(got.rows[0].period, 2);
}

}  // namespace
}  // namespace biomasse

namespace biomasse {
namespace {

// The table's line ends as it has them: LF, CR LF or CR alone, mixed in one
// file, in pieces that split a CR LF; every row taken with its line.
TEST(ResultTableReader, EveryLineEndAndTheirMixTakeEveryRow) {
  std::string header = headerLine();
  header.resize(header.size() - 2);
  std::vector<std::string> rows;
  for (int period = 1; period <= 6; ++period) {
    std::string row = rowLine("plot", period, sampleTonnes(period), 0);
    rows.push_back(row.substr(0, row.size() - 2));
  }
  auto joined = [&](const std::vector<std::string>& ends) {
    std::string table = header + ends[0];
    for (size_t i = 0; i < rows.size(); ++i) table += rows[i] + ends[(i + 1) % ends.size()];
    return table;
  };
  struct Case {
    const char* name;
    std::vector<std::string> ends;
  };
  for (const Case& c : {Case{"CR LF", {"\r\n"}}, Case{"LF", {"\n"}}, Case{"CR", {"\r"}},
                        Case{"mixed", {"\r", "\r\n", "\n", "\r\n", "\r", "\n", "\r"}}}) {
    for (size_t pieceSize : {size_t{0}, size_t{1}, size_t{1063}}) {
      Collected got = readAll(joined(c.ends), pieceSize);
      EXPECT_TRUE(got.issues.empty()) << c.name << ", pieces of " << pieceSize;
      ASSERT_EQ(got.rows.size(), rows.size()) << c.name << ", pieces of " << pieceSize;
      for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(got.rows[i].lineNumber, static_cast<int64_t>(i) + 2) << c.name;
        EXPECT_EQ(got.rows[i].period, static_cast<int>(i) + 1) << c.name;
      }
    }
  }
  // A CR CR LF is a line end and an empty line, which is reported.
  Collected got = readAll(header + "\r\r\n" + rows[0] + "\r\n");
  ASSERT_EQ(got.issues.size(), 1u);
  EXPECT_EQ(got.issues[0].lineNumber, 2);
  EXPECT_EQ(got.issues[0].problem, TableLineProblem::Empty);
  EXPECT_EQ(got.rows.size(), 1u);
}

// A line over the limit is reported with its number and its start and not
// taken, whether it ends or is the table's last; the rows around it are.
TEST(ResultTableReader, ALineOverTheLimitIsReportedWithItsStart) {
  const std::string row = rowLine("plot", 3, sampleTonnes(3), 0);
  const std::string huge(TableLines::MaxLineBytes + 1, '\0');
  for (size_t pieceSize : {size_t{0}, size_t{65536}}) {
    Collected got = readAll(headerLine() + row + "Plot" + huge + "\r\n" + row + huge, pieceSize);
    ASSERT_EQ(got.issues.size(), 2u) << pieceSize;
    EXPECT_EQ(got.issues[0].lineNumber, 3);
    EXPECT_EQ(got.issues[0].problem, TableLineProblem::TooLong);
    EXPECT_EQ(got.issues[0].text, "Plot" + std::string(TableLines::StartKept - 4, '\0'));
    EXPECT_EQ(got.issues[1].lineNumber, 5);
    EXPECT_EQ(got.issues[1].problem, TableLineProblem::TooLong);
    EXPECT_EQ(got.rows.size(), 2u);
  }
  // One of exactly the limit is read as a line (here one with too many fields).
  Collected got = readAll(headerLine() + std::string(TableLines::MaxLineBytes, '\t') + "\r\n");
  ASSERT_EQ(got.issues.size(), 1u);
  EXPECT_EQ(got.issues[0].problem, TableLineProblem::FieldCount);
}

}  // namespace
}  // namespace biomasse
