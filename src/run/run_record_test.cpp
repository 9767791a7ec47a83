// The run's record over the fake file system: what the description, the log
// and the report tell of the files processed, skipped, without tree lines
// and left out, and the counts in the run's summary, gathered once.
#include "run/run_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/fake_file_system.h"

namespace biomasse {
namespace {

using testing::FakeClock;
using testing::FakeFileSystem;

// Takes one record through a run in calling order, with one entry skipped at listing, one skipped
// later, two files processed and one left out, then compares summary, facts and log.
TEST(RunRecord, TellsEveryFileOnceInTheFactsAndTheLog) {
  FakeFileSystem fs;
  FakeClock clock;
  RunOptions options;
  options.logPath = "hinweise.txt";
  options.maxFiles = 2;
  RunSummary summary;
  RunRecord record(options, summary);
  ASSERT_NE(record.notes(), nullptr);
  ASSERT_TRUE(record.create(fs).ok());
  record.started(clock);
  InputSelection selection;
  selection.skipped.push_back({"Data/ordner", "ein Verzeichnis"});
  selection.leftOut = 1;
  selection.leftOutPaths = {"Data/c.txt"};
  record.selected(selection);
  record.skipped("Data/t.txt", "eine Ergebnistabelle");
  FileRows withTrees, without;
  // This count alone marks the file as one without tree lines; a fresh FileRows passes as having
  // them.
  without.diagnostics[DiagnosticNoTreeLines].count = 1;
  // A mask other than 0 is what puts a file on the list of period gaps.
  withTrees.periodGaps = 1u << 4;
  record.processed({"a.txt", "Data/a.txt", {}}, withTrees, 11, PlotTonnes{});
  record.processed({"b.txt", "Data/b.txt", {}}, without, 11, PlotTonnes{});

  EXPECT_EQ(summary.filesProcessed, 2);
  // One entry from the selection and one from skipped(); both paths add to the same count.
  EXPECT_EQ(summary.filesSkipped, 2);
  EXPECT_EQ(summary.filesLeftOut, 1);
  // 11 rows from each of the two files; the one without tree lines adds its rows too.
  EXPECT_EQ(summary.rowsWritten, 22);
  RunFacts facts = record.facts(fs);
  EXPECT_EQ(facts.filesProcessed, 2);
  EXPECT_EQ(facts.filesSkipped, 2);
  EXPECT_EQ(facts.filesLeftOut, 1);
  EXPECT_EQ(facts.maxFiles, 2);
  ASSERT_EQ(facts.skipped.size(), 2u);
  // Entries keep the order of the calls: the one from listing comes before the one met later.
  EXPECT_EQ(facts.skipped[0].path, "Data/ordner");
  EXPECT_EQ(facts.skipped[1].reason, "eine Ergebnistabelle");
  EXPECT_EQ(facts.withoutTreeLines, std::vector<std::string>{"Data/b.txt"});
  ASSERT_EQ(facts.periodGaps.size(), 1u);
  EXPECT_EQ(facts.periodGaps[0].path, "Data/a.txt");
  EXPECT_EQ(facts.startedAt.year, 2024);

  // create() has opened only a temporary file; the log appears under its name with the commit in
  // write().
  EXPECT_FALSE(fs.exists("hinweise.txt")) << "in place only once written";
  ASSERT_TRUE(record.write(fs, "/fake/Data/Zdatei_schreiben.txt", TableFormat::Legacy, 1.5).ok());
  const std::string log = fs.contents("hinweise.txt");
  // One path from each source: skipped at listing, skipped later, left out beyond the limit.
  for (const char* told : {"Data/ordner", "Data/t.txt", "Data/c.txt"}) {
    EXPECT_NE(log.find(told), std::string::npos) << told << " in\n" << log;
  }
}

TEST(RunRecord, WithoutLogAndReportNothingIsCreatedAndFailuresAreOutputFailures) {
  FakeFileSystem fs;
  RunOptions options;
  RunSummary summary;
  {
    // Whether a log or report is kept is settled in the constructor, so the paths set below need a
    // new record.
    RunRecord record(options, summary);
    EXPECT_EQ(record.notes(), nullptr);
    EXPECT_TRUE(record.create(fs).ok());
    EXPECT_TRUE(record.write(fs, "t", TableFormat::Legacy, 0).ok());
  }
  options.logPath = "fehlt/hinweise.txt";
  options.reportPath = "fehlt/bericht.html";
  fs.createFails["fehlt/hinweise.txt"] = "Datei oder Verzeichnis nicht gefunden";
  fs.createFails["fehlt/bericht.html"] = "Datei oder Verzeichnis nicht gefunden";
  RunRecord record(options, summary);
  RunStatus status = record.create(fs);
  EXPECT_EQ(status.kind, StatusKind::Output);
  // Both creations fail and share one message: the log's text at position 0, the report's after a
  // line break.
  EXPECT_EQ(status.message.find("Das Protokoll"), 0u) << status.message;
  EXPECT_NE(status.message.find("\nDer Bericht"), std::string::npos) << status.message;
}

}  // namespace
}  // namespace biomasse
