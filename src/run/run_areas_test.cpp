// The areas of a run over the fake file system: the area table matched to
// the one selection of the inputs (--max-files, files without tree lines and
// earlier tables among them), its problems and the rows no file takes.
#include "run/run_areas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/result_table.h"
#include "platform/testing/fake_file_system.h"
#include "plotgen.h"

namespace biomasse {
namespace {

using testing::FakeClock;
using testing::FakeFileSystem;
using testing::FakeInterrupts;

// Keeps the texts of showMessage alone, so a test can compare the warnings word for word; the
// other calls, errors included, leave no trace.
class SilentDisplay : public Display {
 public:
  void showStart(const std::string&) override {}
  void showPass(const PassScreen&) override {}
  int frameIntervalMs() const override { return 100; }
  void showMessage(const std::string& text) override { messages.push_back(text); }
  void showError(const std::string&) override {}
  void showFinished(const EndScreen&) override {}
  void waitForClose() override {}
  std::vector<std::string> messages;
};

constexpr const char* AreaTable = "Datei;Flaeche_ha\nPlot_1.txt;0,25\nPlot_2;0.5\n";

// Five plots; the area table names the first two.
struct AreaFixture {
  FakeFileSystem fs;
  RunOptions options;

  AreaFixture() {
    fs.addDirectory("Data");
    for (int i = 1; i <= 5; ++i)
      fs.addFile("Data/Plot_" + std::to_string(i) + ".txt", plotgen::generatePlot(static_cast<uint64_t>(i), {}));
    fs.addFile("flaechen.csv", AreaTable);
    options.areasPath = "flaechen.csv";
    options.jobs = 1;
  }

  // Lists and chooses the inputs anew on each call with the options of that moment, so a test sets
  // maxFiles and changes files first. EXPECT_TRUE rather than ASSERT_TRUE, since a fatal assertion
  // cannot return from a function with a result.
  std::vector<InputEntry> selection() {
    std::vector<std::string> names;
    EXPECT_TRUE(listInputs(fs, options.dataDir, &names).ok());
    WorkerThreads threads(1);
    return chooseInputs(fs, options.dataDir, names, options.maxFiles, threads, 1, {}).files;
  }
};

TEST(RunAreas, OnlyTheFilesOfTheSelectionNeedAnArea) {
  AreaFixture f;
  f.options.maxFiles = 2;
  RunAreas areas(f.fs, f.options);
  // Plot_3 to Plot_5 have no row in the table; assign() succeeds only because the selection ends
  // after two files.
  ASSERT_TRUE(areas.assign(f.selection()).ok());
  EXPECT_EQ(areas.areaOf(0), 0.25);
  EXPECT_EQ(areas.areaOf(1), 0.5);

  // The whole run: the three plots beyond --max-files are no files of it.
  FakeClock clock;
  FakeInterrupts interrupts;
  SilentDisplay display;
  RunSummary summary;
  f.options.format = TableFormat::Csv;
  f.options.outputPath = "t.csv";
  // runBatch makes its own selection from the same options: 2 files processed and 3 left out
  // account for the fixture's five.
  RunStatus status = runBatch(f.options, RunSystem{f.fs, clock, interrupts}, display, &summary);
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_EQ(summary.filesProcessed, 2);
  EXPECT_EQ(summary.filesLeftOut, 3);
}

TEST(RunAreas, FilesWithoutTreeLinesAndEarlierTablesNeedNone) {
  AreaFixture f;
  // Plot_3 now holds no tree line and Plot_4 starts like a result table. Plot_1 and Plot_2 have
  // rows, so of five files only Plot_5 lacks an area it needs.
  f.fs.addFile("Data/Plot_3.txt", "nur ein Kopf\r\n");
  f.fs.addFile("Data/Plot_4.txt", headerLine() + "\r\n");
  RunAreas areas(f.fs, f.options);
  RunStatus status = areas.assign(f.selection());
  EXPECT_EQ(status.kind, StatusKind::Input);
  EXPECT_EQ(status.exitStatus, 2);
  EXPECT_NE(status.message.find("hat keine Fl\u00E4che f\u00FCr 1 Datei des Laufs"), std::string::npos)
      << status.message;
  EXPECT_NE(status.message.find("Data/Plot_5.txt"), std::string::npos) << status.message;
  EXPECT_EQ(status.message.find("Plot_3"), std::string::npos) << status.message;
  EXPECT_EQ(status.message.find("Plot_4"), std::string::npos) << status.message;
}

TEST(RunAreas, TheTablesProblemsUnreadableTableAndUnusedRows) {
  struct Case {
    const char* name;
    const char* table;  // nullptr: no such file
    int exitStatus;
    const char* message;
  };
  const Case cases[] = {
      {"two problems", "Datei;Flaeche_ha\nPlot_1.txt;null\nPlot_1.txt;1\n", 2,
       "Fl\u00E4chentabelle \u201Eflaechen.csv\u201C, Zeile 2: \u201Enull\u201C ist keine Fl\u00E4che"},
      {"no table", nullptr, 1, "Die Fl\u00E4chentabelle \u201Eflaechen.csv\u201C (--flaechen) kann nicht gelesen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AreaFixture f;
    // Leaves just the two plots the table names, so that no missing area mixes with the problem
    // under test.
    f.options.maxFiles = 2;
    if (c.table) {
      f.fs.addFile("flaechen.csv", c.table);
    } else {
      f.fs.remove("flaechen.csv");
    }
    RunStatus status = RunAreas(f.fs, f.options).assign(f.selection());
    EXPECT_EQ(status.kind, StatusKind::Input);
    EXPECT_EQ(status.exitStatus, c.exitStatus);
    // rfind from position 0 matches only at the start: the message must begin with the expected
    // text, and whatever follows is not compared.
    EXPECT_EQ(status.message.rfind(c.message, 0), 0u) << status.message;
  }
  AreaFixture f;
  // Only Plot_1 is selected, so the row for Plot_2 finds no file. That is a warning, not a
  // failure: assign() still succeeds.
  f.options.maxFiles = 1;
  RunAreas areas(f.fs, f.options);
  ASSERT_TRUE(areas.assign(f.selection()).ok());
  SilentDisplay display;
  RunSummary summary;
  RunNotices notices(display, summary.warnings, summary.diagnostics, nullptr);
  areas.warnOfUnusedRows(notices);
  EXPECT_EQ(display.messages,
            std::vector<std::string>{"Warnung: 1 Zeile der Fl\u00E4chentabelle \u201Eflaechen.csv\u201C "
                                     "nennt keine Datei dieses Laufs und bleibt unbenutzt: \u201EPlot_2\u201C "
                                     "(Zeile 3)."});
  EXPECT_EQ(summary.warnings, 1);
}

TEST(RunAreas, OneAreaForEveryPlotAndNone) {
  AreaFixture f;
  f.options.areasPath.clear();
  RunAreas none(f.fs, f.options);
  ASSERT_TRUE(none.assign(f.selection()).ok());
  // Without a table areaOf() returns plotAreaHa and ignores the index; the 0 means no areas, so
  // reportValues() leaves the tonnes as they are.
  EXPECT_EQ(none.areaOf(4), 0.0);
  PlotTonnes tonnes{};
  tonnes[0].values[0][0] = 2.0;
  EXPECT_EQ(none.reportValues(0, tonnes)[0].values[0][0], 2.0);
  // RunAreas refers to the options instead of copying them, so this changes what the object none
  // answers too; from here only one is asked.
  f.options.plotAreaHa = 0.5;
  RunAreas one(f.fs, f.options);
  ASSERT_TRUE(one.assign(f.selection()).ok());
  EXPECT_EQ(one.areaOf(4), 0.5);
  // 2.0 tonnes on 0.5 hectares give 4.0 per hectare.
  EXPECT_EQ(one.reportValues(0, tonnes)[0].values[0][0], 4.0);
}

}  // namespace
}  // namespace biomasse
