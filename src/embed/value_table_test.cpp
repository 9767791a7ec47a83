// The table in memory against the CSV files the command line's run writes
// over the same directory: the same columns, rows and values bit for bit,
// for the wide, the long and the per-tree table, with and without areas.
#include "embed/value_table.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "embed/embedded_run.h"
#include "output/result_table.h"
#include "platform/testing/fake_file_system.h"
#include "plotgen.h"
#include "run/batch.h"
#include "test_support.h"

namespace biomasse {
namespace {

using testing::FakeClock;
using testing::FakeFileSystem;
using testing::FakeInterrupts;

// Stands in for the screen that runBatch draws on. Its overrides show nothing, and waitForClose
// returns at once, so a run with this display does not wait for a person at the end.
class QuietDisplay : public Display {
 public:
  void showStart(const std::string&) override {}
  void showPass(const PassScreen&) override {}
  int frameIntervalMs() const override { return 1000000; }
  void showMessage(const std::string&) override {}
  void showError(const std::string&) override {}
  void showFinished(const EndScreen&) override {}
  void waitForClose() override {}
};

using testsupport::treeLine;

// Data/ with plots, a file without tree lines, a desktop.ini, an old result
// table, and a plot with an unknown species and a line passed over.
void addData(FakeFileSystem& fs) {
  fs.addDirectory("Data");
  // The command line's tables go here and not into Data, so the run in memory that follows in the
  // same case finds the same input files as the first run.
  fs.addDirectory("out");
  plotgen::PlotOptions options;
  options.minTrees = 3;
  options.maxTrees = 8;
  for (int i = 1; i <= 3; ++i) {
    // The names Plot_1.txt to Plot_3.txt must match the rows of the area table and of the areas by
    // name in the comparison test.
    fs.addFile("Data/Plot_" + std::to_string(i) + ".txt", plotgen::generatePlot(static_cast<uint64_t>(i), options));
  }
  // The literal is split before the d because a hex escape takes every hex digit that follows: in
  // one piece, \xBCd would be read as a single escape.
  fs.addFile("Data/LIESMICH.txt",
             "Aufnahme 2024, Revier S\xC3\xBC"
             "d\r\n");
  fs.addFile("Data/desktop.ini", "[.ShellClassInfo]\r\nIconResource=C:\\x.ico,0\r\n");
  // It begins with a result table's header line; KeepsTheRunsRecord counts it as skipped, not as
  // processed.
  fs.addFile("Data/Alt_Zdatei.txt", headerLine() + "Plot_1\t1\tGesamt\t1\r\n");
  fs.addFile("Data/Odd, \"quoted\".txt", treeLine(1, 1, 30.1, 25.3) + treeLine(3, 12, 20.0, 18.0) +
                                             treeLine(1, 5, 41.7, 29.9) + treeLine(2, 0, -1.0, 0.0));
}

// A CSV file's records (RFC 4180, CR LF).
std::vector<std::vector<std::string>> csvRecords(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  // A record starts with one empty field, so that fields.back() exists before the first character;
  // the assign after each record restores this.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      // A doubled quote inside quotes is one quote: "Odd, ""quoted"".txt" becomes Odd,
      // "quoted".txt, and its comma does not split the field.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      // Only CR LF outside quotes ends a record. A lone CR or LF stays in the field, so a wrong
      // line end shows up as a difference.
      fields.emplace_back();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      records.push_back(fields);
      fields.assign(1, "");
      ++i;
    } else {
      fields.back() += c;
    }
  }
  // Text after the last CR LF is dropped, so a file that does not end its last row comes out one
  // record short.
  return records;
}

// A field as R's read.csv reads it: the bits of the double, or "NA".
std::string numberField(const std::string& field) {
  if (field.empty()) return "NA";
  double value = 0;
  if (field == "NaN") {
    // The quiet NaN is set explicitly because the comparison is by bits, where another NaN pattern
    // would count as a different value.
    value = std::numeric_limits<double>::quiet_NaN();
  } else if (field == "Inf" || field == "-Inf") {
    value = field[0] == '-' ? -HUGE_VAL : HUGE_VAL;
  } else {
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // This text can never equal a number's bits, so a field that is not wholly a number fails the
    // comparison instead of passing as its readable part.
    if (error != std::errc() || end != field.data() + field.size()) return "kein Wert: " + field;
  }
  uint64_t bits = 0;
  // Comparing bits lets a NaN equal itself and tells 0.0 from -0.0, neither of which == on doubles
  // would do.
  std::memcpy(&bits, &value, sizeof bits);
  return std::to_string(bits);
}

// -7.25 is exact in binary, so comparing with == finds it again; the test relies on no table value
// being equal to it.
constexpr double Missing = -7.25;  // stands for the caller's NA
constexpr int32_t MissingCode = -99;

// The table in memory as the CSV's records would read: the header, then
// every row with each field in the form numberField gives numbers.
std::vector<std::vector<std::string>> memoryRecords(MemoryTableSink& table) {
  const std::vector<TableColumn>& columns = table.columns();
  // Read before moveInto, which leaves the table with a row count of 0.
  const auto n = static_cast<size_t>(table.rowCount());
  std::vector<std::vector<double>> numbers(columns.size());
  std::vector<std::vector<int32_t>> integers(columns.size());
  // The targets point into the inner vectors' storage, so these must not be resized between here
  // and the end of moveInto.
  std::vector<ColumnTarget> targets(columns.size());
  std::vector<std::vector<std::string>> levels(columns.size());
  for (size_t c = 0; c < columns.size(); ++c) {
    levels[c] = table.levels(c);
    if (columns[c].type == ColumnType::Number) {
      numbers[c].assign(n, 0);
      targets[c].numbers = numbers[c].data();
    } else {
      integers[c].assign(n, 0);
      targets[c].integers = integers[c].data();
    }
  }
  // With a code base of 1, code 1 stands for levels[c][0]; hence the code - 1 below. Text columns
  // are taken as codes here, not through a TextTarget.
  table.moveInto(targets, FillConventions{Missing, MissingCode, 1});
  EXPECT_EQ(table.rowCount(), 0);
  std::vector<std::vector<std::string>> records(1);
  for (const TableColumn& column : columns) records[0].push_back(column.csv.name);
  for (size_t row = 0; row < n; ++row) {
    std::vector<std::string>& record = records.emplace_back();
    for (size_t c = 0; c < columns.size(); ++c) {
      switch (columns[c].type) {
        case ColumnType::Number: {
          double value = numbers[c][row];
          // A NaN compares unequal to Missing and goes on to its bits, so an empty field and a NaN
          // stay distinct, as they are in numberField.
          if (value == Missing) {
            record.push_back("NA");
            break;
          }
          uint64_t bits = 0;
          std::memcpy(&bits, &value, sizeof bits);
          record.push_back(std::to_string(bits));
          break;
        }
        case ColumnType::Text: {
          int32_t code = integers[c][row];
          // at() throws on a code outside the levels, so a bad code fails the test rather than
          // reading past the vector.
          record.push_back(code == MissingCode ? "" : levels[c].at(static_cast<size_t>(code - 1)));
          break;
        }
        case ColumnType::Boolean:
          record.push_back(integers[c][row] ? "TRUE" : "FALSE");
          break;
        case ColumnType::Integer:
          record.push_back(std::to_string(integers[c][row]));
          break;
      }
    }
  }
  return records;
}

// The CSV's records with the number columns' fields as numberField gives them.
std::vector<std::vector<std::string>> fileRecords(const std::string& text, const std::vector<TableColumn>& columns) {
  std::vector<std::vector<std::string>> records = csvRecords(text);
  // Record 0 is the header and stays as text. The other columns' fields also stay as written, so
  // their words and digits must match exactly.
  for (size_t r = 1; r < records.size(); ++r) {
    for (size_t c = 0; c < columns.size() && c < records[r].size(); ++c) {
      if (columns[c].type == ColumnType::Number) records[r][c] = numberField(records[r][c]);
    }
  }
  return records;
}

// One comparison: the same table, precision and areas are given to both runs.
struct Case {
  const char* name;
  MemoryTable table;
  Precision precision;
  MemoryAreas areas;
};

TEST(MemoryTable, HoldsTheRowsAndValuesOfTheCommandLinesCsvFiles) {
  MemoryAreas none;
  MemoryAreas one{MemoryAreas::Kind::One, 0.25, {}, ""};
  // Plot_2 is named without its extension on purpose. The command line gets these areas from
  // flaechen.csv, so the values here and in areaTable must be kept equal.
  MemoryAreas byName{MemoryAreas::Kind::ByName,
                     0,
                     {{"Plot_1.txt", 0.5}, {"Plot_2", 0.1}, {"Plot_3.txt", 3}, {"Odd, \"quoted\".txt", 0.04}},
                     ""};
  MemoryAreas table{MemoryAreas::Kind::Table, 0, {}, "flaechen.csv"};
  const Case cases[] = {
      {"wide", MemoryTable::Wide, Precision::Legacy, none},
      {"wide, double", MemoryTable::Wide, Precision::Double, none},
      {"wide, one area", MemoryTable::Wide, Precision::Legacy, one},
      {"wide, areas by name", MemoryTable::Wide, Precision::Double, byName},
      {"wide, area table", MemoryTable::Wide, Precision::Legacy, table},
      {"long", MemoryTable::Long, Precision::Legacy, none},
      {"long, areas by name", MemoryTable::Long, Precision::Legacy, byName},
      {"trees", MemoryTable::Trees, Precision::Legacy, none},
      {"trees, double", MemoryTable::Trees, Precision::Double, one},
  };
  // The semicolon in the header makes it the separator, which leaves the comma free as a decimal
  // mark: 0,5 and 0.1 stand side by side.
  const std::string areaTable =
      "Name;Flaeche_ha\nPlot_1.txt;0,5\nPlot_2;0.1\nPlot_3.txt;3\n\"Odd, \"\"quoted\"\".txt\";0.04\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new file system, so no table of an earlier case is left over to be
    // compared.
    FakeFileSystem fs;
    FakeClock clock;
    FakeInterrupts interrupts;
    addData(fs);
    fs.addFile("flaechen.csv", areaTable);

    // The command line's run: the CSV table (and the per-tree file).
    RunOptions cli;
    // The run in memory uses 3 jobs instead of 2, so equal records also show that the order of the
    // rows does not depend on the number of jobs.
    cli.jobs = 2;
    cli.precision = c.precision;
    cli.format = c.table == MemoryTable::Long ? TableFormat::Long : TableFormat::Csv;
    cli.outputPath = "out/t.csv";
    if (c.table == MemoryTable::Trees) cli.treesPath = "out/trees.csv";
    if (c.areas.kind == MemoryAreas::Kind::One) cli.plotAreaHa = c.areas.areaHa;
    // Areas by name and the area table both reach the command line's run as the file; only the run
    // in memory takes them in two ways.
    if (c.areas.kind != MemoryAreas::Kind::None && c.areas.kind != MemoryAreas::Kind::One) {
      cli.areasPath = "flaechen.csv";
    }
    QuietDisplay display;
    RunSummary summary;
    ASSERT_TRUE(runBatch(cli, RunSystem{fs, clock, interrupts}, display, &summary).ok());
    const std::string csv = fs.contents(c.table == MemoryTable::Trees ? cli.treesPath : cli.outputPath);

    MemoryRunOptions options;
    options.dataDir = "Data";
    options.table = c.table;
    options.precision = c.precision;
    options.jobs = 3;
    options.areas = c.areas;
    MemoryRun run = runInMemory(options, fs, clock, {});
    ASSERT_TRUE(run.status.ok()) << run.status.message;
    ASSERT_TRUE(run.table);
    const std::vector<TableColumn> columns = run.table->columns();
    std::vector<std::vector<std::string>> expected = fileRecords(csv, columns);
    std::vector<std::vector<std::string>> got = memoryRecords(*run.table);
    // More than the header is required, as two tables without rows would otherwise agree and prove
    // nothing.
    ASSERT_GT(expected.size(), 1u);
    // Only an EXPECT, so that with differing counts the rows both have are still compared and the
    // first differing one is named.
    EXPECT_EQ(got.size(), expected.size());
    for (size_t r = 0; r < std::min(got.size(), expected.size()); ++r) {
      ASSERT_EQ(got[r], expected[r]) << "Zeile " << r;
    }
    // Nothing of the run in memory is written.
    EXPECT_FALSE(fs.exists("Data/Zdatei_schreiben.txt"));
  }
}

TEST(MemoryTable, KeepsTheRunsRecord) {
  FakeFileSystem fs;
  FakeClock clock;
  addData(fs);
  MemoryRunOptions options;
  options.dataDir = "Data";
  options.areas = MemoryAreas{MemoryAreas::Kind::One, 2, {}, ""};
  options.maxFiles = 6;  // in listing order: Alt_Zdatei, desktop.ini, LIESMICH, Odd, Plot_1, Plot_2 | Plot_3
  MemoryRun run = runInMemory(options, fs, clock, {});
  ASSERT_TRUE(run.status.ok()) << run.status.message;
  const MemoryTableSink& table = *run.table;
  ASSERT_TRUE(table.committed());
  const RunFacts& facts = table.facts();
  // Data has 7 files. The limit of 6 leaves out Plot_3, and the old result table is skipped, which
  // leaves 5.
  EXPECT_EQ(facts.filesProcessed, 5);  // two of them without tree lines
  EXPECT_EQ(facts.filesSkipped, 1);
  ASSERT_EQ(facts.skipped.size(), 1u);
  EXPECT_EQ(facts.skipped[0].path, "Data/Alt_Zdatei.txt");
  EXPECT_EQ(facts.withoutTreeLines, (std::vector<std::string>{"Data/desktop.ini", "Data/LIESMICH.txt"}));
  EXPECT_EQ(facts.filesLeftOut, 1);
  EXPECT_EQ(facts.maxFiles, 6);
  // Of the 5 processed files 2 have no tree lines, so Odd, Plot_1 and Plot_2 give PeriodCount rows
  // each.
  EXPECT_EQ(facts.rowsWritten, 3 * PeriodCount);
  EXPECT_EQ(table.rowCount(), 3 * PeriodCount);
  // Files without tree lines have no area entry, so the first entry is Odd, the first file in
  // listing order that has rows.
  ASSERT_EQ(table.areas().size(), 3u);
  EXPECT_EQ(table.areas()[0].fileName, "Odd, \"quoted\".txt");
  EXPECT_EQ(table.areas()[0].areaHa, 2);
  // The diagnostics are found by file name and kind, so the test does not depend on their order.
  bool unknownSpecies = false, passedOver = false, noTreeLines = false;
  for (const FileDiagnostic& diagnostic : table.diagnostics()) {
    if (diagnostic.fileName == "Odd, \"quoted\".txt" && diagnostic.kind == DiagnosticUnknownSpecies) {
      unknownSpecies = diagnostic.firstLine == 4 && diagnostic.count == 1;
    }
    if (diagnostic.fileName == "Odd, \"quoted\".txt" && diagnostic.kind == DiagnosticPassedOver) {
      passedOver = diagnostic.firstLine == 3 && diagnostic.count == 1;
    }
    if (diagnostic.fileName == "LIESMICH.txt" && diagnostic.kind == DiagnosticNoTreeLines) noTreeLines = true;
  }
  EXPECT_TRUE(unknownSpecies);
  EXPECT_TRUE(passedOver);
  EXPECT_TRUE(noTreeLines);
  EXPECT_FALSE(run.version.empty());
  // Without this check the loop below would pass on an empty list. There rfind with position 0
  // matches only at the start, so the word may still occur later in a message.
  EXPECT_FALSE(run.warnings.empty());
  for (const RunWarning& warning : run.warnings) EXPECT_NE(warning.message.rfind("Warnung", 0), 0u) << warning.message;
}

}  // namespace
}  // namespace biomasse
