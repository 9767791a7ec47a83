// The batch run over the fake file system: every phase's failure path, the
// order of the files, the durability and torn-table rules, in process.
#include "run/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "biomass/elementary_memo.h"
#include "output/csv_text.h"
#include "output/result_table.h"
#include "output/tree_csv.h"
#include "output/wide_csv.h"
#include "platform/testing/fake_file_system.h"
#include "plotgen.h"
#include "run/file_rows.h"

namespace biomasse {
namespace {

using testing::FakeClock;
using testing::FakeFileSystem;
using testing::FakeInterrupts;

// Stands in for the screen and keeps what the run shows. Messages and errors land in one list in
// the order they came, so a test can check their text and sequence but not which of the two calls
// brought them. The vectors have no lock: they rely on the run calling the display one call at a
// time, from the taking side and never from its workers.
class RecordingDisplay : public Display {
 public:
  void showStart(const std::string& workingDirectory) override { started = workingDirectory; }
  void showPass(const PassScreen& screen) override { passes.push_back(screen.fileNumber); }
  int frameIntervalMs() const override { return 100; }
  void showMessage(const std::string& text) override { messages.push_back(text); }
  void showError(const std::string& text) override { messages.push_back(text); }
  void showFinished(const EndScreen&) override {}
  void waitForClose() override {}

  // Searches for a part of a message, so that a test can name the telling words without the whole
  // sentence. Tests that must rule out further messages compare the messages vector as a whole
  // instead.
  bool saw(const std::string& part) const {
    for (const std::string& message : messages) {
      if (message.find(part) != std::string::npos) return true;
    }
    return false;
  }

  std::string started;
  std::vector<std::string> passes;
  std::vector<std::string> messages;
};

// The path that tablePath gives for the default options, dataDir "Data" joined with
// ResultFileName. It is spelled out here, so a change of either default makes the table seem
// missing in the tests that look it up.
const std::string Table = "Data/Zdatei_schreiben.txt";

// Three to six trees keep the per-tree rows of such a plot far below the least share of 64 KiB
// that a file in flight may hold, so these plots are read once. BigPlots supplies the ones that
// exceed their share.
std::string plot(int seed) {
  plotgen::PlotOptions options;
  options.minTrees = 3;
  options.maxTrees = 6;
  return plotgen::generatePlot(static_cast<uint64_t>(seed), options);
}

// The eleven rows of one file as a run with a clock that stands still writes them.
std::string rowsOf(const std::string& name, const std::string& bytes) {
  // The expected text comes from the same row code that the workers use. Tests built on it
  // therefore check which files get rows, in what order and with what around them, while the
  // computed values themselves are on both sides of the comparison.
  FileRows rows;
  computeFileRows(Precision::Legacy, bytes, plotNameOf(name), &rows);
  std::string text;
  for (const std::string& rowStart : rows.rowStarts) {
    text += rowStart;
    // A row's start is finished by the computation, its end is added on writing with a time. The
    // 0.0 fits only while the fake clock does not move during the run; a test that advances the
    // clock needs other row ends.
    appendRowEnd(Precision::Legacy, text, 0.0);
  }
  return text;
}

// One data directory in the fake file system and everything a run needs beside it. The files, the
// counters of the fake and the recorded messages outlive a run, so a second run sees the first
// one's table and adds to its counts; the summary does not, as runBatch resets it at its start.
struct Fixture {
  FakeFileSystem fs;
  FakeClock clock;
  FakeInterrupts interrupts;
  RecordingDisplay display;
  RunOptions options;
  RunSummary summary;
  std::vector<std::string> names;  // the plots, in the order the run must take them

  explicit Fixture(int plots = 3) {
    // Two workers make the window of computeAndWrite 8 * 2 + 8 = 24 files, more than the usual
    // three plots. All of them may be in flight at once and finish in any order, so the order in
    // the table has to come from the ordered taking.
    options.jobs = 2;
    // Lets the fake raise an interrupt in the middle of an operation, at a chosen opening or lock
    // poll. The pointer leads to this fixture's own member, so a copied Fixture would still raise
    // the interrupt in the one it was copied from.
    fs.interrupts = &interrupts;
    fs.addDirectory("Data");
    // The names are in listing order only up to nine plots: with ten, "PLOT_10.TXT" sorts before
    // "PLOT_2.TXT", and names would no longer be the order in which the run takes them. A test
    // that asks for more must not use expectedRun without putting names in order first.
    for (int i = 1; i <= plots; ++i) {
      std::string name = "Plot_" + std::to_string(i) + ".txt";
      fs.addFile("Data/" + name, plot(i));
      names.push_back(name);
    }
  }

  // Uses the overload that makes the sink from the options, so format and outputPath decide where
  // the table goes. It may be called again on the same fixture, with the options changed in
  // between.
  RunStatus run() { return runBatch(options, RunSystem{fs, clock, interrupts}, display, &summary); }

  // Header and rows of the first count plots.
  std::string expectedRun(size_t count) const {
    // The header stands once per run, not once per table, which is why two runs into one table are
    // expected as two such texts in a row. A count of 0 gives the header alone, the state of a
    // table whose run stopped before the first file. The files are read as they are at the call,
    // so a plot that a test changed during the run must lie outside count.
    std::string text = headerLine();
    for (size_t i = 0; i < count; ++i) text += rowsOf(names[i], fs.contents("Data/" + names[i]));
    return text;
  }
};

// The default table lies in the data directory itself, so the second run finds it in the listing.
// It is recognised by its identity among the run's own files and left out, without a warning and
// without a place in the file count.
TEST(BatchPhases, WritesTheHeaderAndEveryFilesRowsInListingOrderAndMakesThemDurable) {
  Fixture f;
  f.fs.addFile("Data/a_klein.txt", plot(9));  // "A_KLEIN" sorts before "PLOT_1"
  f.names.insert(f.names.begin(), "a_klein.txt");
  RunStatus status = f.run();
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_EQ(f.fs.contents(Table), f.expectedRun(4));
  EXPECT_EQ(f.summary.filesProcessed, 4);
  // Four files of eleven rows each; the header is not counted as a row.
  EXPECT_EQ(f.summary.rowsWritten, 44);
  EXPECT_EQ(f.summary.warnings, 0);
  EXPECT_EQ(f.fs.syncs(), 1);
  EXPECT_EQ(f.fs.directorySyncs(), 1) << "the run created the table";
  EXPECT_EQ(f.display.started, "/fake/Data");
  ASSERT_FALSE(f.display.passes.empty());
  EXPECT_EQ(f.display.passes.back(), "4") << "the final state is always shown";

  // A second run appends, reads not its own table, and syncs only the file.
  Fixture& g = f;
  g.display.messages.clear();
  status = g.run();
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_EQ(g.fs.contents(Table), g.expectedRun(4) + g.expectedRun(4));
  // The fake counts over both runs: one more sync of the file, and no more of the directory, since
  // the table's name was already in it when the second run opened it.
  EXPECT_EQ(g.fs.syncs(), 2);
  EXPECT_EQ(g.fs.directorySyncs(), 1);
}

// A process that runs batch after batch (the R and Python modules) keeps as
// many memos of the equations' terms as it had workers at once: each run's
// threads give theirs back as they end, and the next run's take them.
TEST(BatchPhases, RunAfterRunReusesTheWorkersMemos) {
  // Twelve files are enough for all four workers to be started, as selectInputs limits the threads
  // to the number of entries. Eight runs that each made their own memos could reach 8 * 4 = 32, so
  // the bound of 4 tells reuse from making anew.
  Fixture f(12);
  f.options.jobs = 4;
  // The count belongs to the process, not to the fixture, so only the difference counts. Memos
  // left by earlier tests may be taken up here as well, hence an upper bound and no exact number.
  const int64_t before = ElementaryMemo::madeSoFar();
  for (int run = 0; run < 8; ++run) {
    RunStatus status = f.run();
    ASSERT_TRUE(status.ok()) << status.message;
  }
  EXPECT_LE(ElementaryMemo::madeSoFar() - before, 4) << "more memos than workers at once";
}

TEST(EntryNames, SortAfterAsciiUpperCasingTiesByTheRawBytes) {
  // "A" and "a" are equal after upper-casing and fall back to the raw bytes, 0x41 before 0x61. The
  // underscore, 0x5F, comes after "Z", 0x5A; had the letters been lower-cased instead, it would
  // stand before them. The name beginning with 0xC3 comes last because bytes compare as unsigned.
  std::vector<std::string> names = {"b", "A", "a", "_x", "Z1", "z0", "\xC3\xA4", "B"};
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return entryNameLess(a, b); });
  EXPECT_EQ(names, (std::vector<std::string>{"A", "a", "B", "b", "z0", "Z1", "_x", "\xC3\xA4"}));
}

// Names compared eight bytes at a time order as byte by byte: the letters'
// neighbours ('@', '[', '`', '{'), bytes from 0x80 on whose lower seven bits
// are letters, and names sharing long beginnings, in every pair.
TEST(EntryNames, OrderAsTheByteByByteRule) {
  // The plain rule that the faster comparison has to match. The casts to unsigned char matter
  // where char is signed: without them the bytes from 0x80 on would sort before the ASCII ones.
  auto byteByByte = [](std::string_view a, std::string_view b) {
    auto upper = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; };
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
      unsigned char ca = upper(static_cast<unsigned char>(a[i])), cb = upper(static_cast<unsigned char>(b[i]));
      if (ca != cb) return ca < cb;
    }
    // Length decides before the raw bytes do: "a" comes before "AB", though 0x61 is above 0x41.
    // Only names of equal length that differ in nothing but the case of ASCII letters reach the
    // raw comparison, which keeps the order strict for different names.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  };
  const std::string alphabet = "@AZ[`az{_09\x7F\x80\xC1\xDA\xE1\xFA\xFF";
  // The seed is fixed and the standard defines this generator's sequence, so a reported pair turns
  // up again on the next run.
  std::minstd_rand random(5);
  std::vector<std::string> names;
  for (int i = 0; i < 400; ++i) {
    std::string name = i % 2 == 0 ? "Plot_000" : "plot_000";  // a long shared beginning, either case
    // Keeps 0 to 8 characters of a beginning that has exactly eight, so resize only cuts and never
    // pads with zero bytes.
    name.resize(random() % 9);
    // The wished length is drawn once, from 0 to 19; a beginning that is already longer stays as
    // it is. The names so range from empty to longer than two steps of eight bytes, with the first
    // difference, or the end of one name, before, at and after a step's border.
    for (size_t length = random() % 20; name.size() < length;) name += alphabet[random() % alphabet.size()];
    names.push_back(name);
  }
  size_t disagreements = 0;
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      // Every ordered pair is tried, 400 * 400 = 160000 in all, among them each name against
      // itself, where neither rule may say less. The count goes on after the fifth disagreement;
      // just the printing stops, so a broken comparison does not flood the output.
      if (entryNameLess(a, b) != byteByByte(a, b) && ++disagreements <= 5) {
        ADD_FAILURE() << ::testing::PrintToString(a) << " < " << ::testing::PrintToString(b);
      }
    }
  }
  EXPECT_EQ(disagreements, 0u);
}

// Each case breaks another step of the phases before the first write. The listing fails in
// selectInputs, before any output is thought of; the other three fail in openOutputs, where
// temporary files may already exist and have to go again.
TEST(BatchPhases, FailuresBeforeTheFirstWriteCreateNothing) {
  struct Case {
    const char* name;
    void (*inject)(Fixture& f);
    const char* message;
  };
  const Case cases[] = {
      {"listing fails", [](Fixture& f) { f.fs.listFails = "Keine Berechtigung"; },
       "Das Datenverzeichnis \u201EData\u201C (/fake/Data) kann nicht gelesen werden: Keine Berechtigung. "
       "Ohne Angabe eines Ordners liest Biomasse den Ordner \u201EData\u201C im Startverzeichnis \u201E/fake\u201C."},
      {"table cannot be opened", [](Fixture& f) { f.fs.appendOpenFails[Table] = "Keine Berechtigung"; },
       "kann nicht zum Anh\u00E4ngen ge\u00F6ffnet werden: Keine Berechtigung"},
      {"log cannot be created",
       [](Fixture& f) {
         f.options.logPath = "fehlt/hinweise.txt";
         f.fs.createFails["fehlt/hinweise.txt"] = "Datei oder Verzeichnis nicht gefunden";
       },
       "Das Protokoll \u201Efehlt/hinweise.txt\u201C kann nicht geschrieben werden"},
      {"report cannot be created",
       [](Fixture& f) {
         f.options.reportPath = "fehlt/bericht.html";
         f.fs.createFails["fehlt/bericht.html"] = "Datei oder Verzeichnis nicht gefunden";
       },
       "Der Bericht \u201Efehlt/bericht.html\u201C kann nicht geschrieben werden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.options.logPath = "hinweise.txt";  // created, and removed again
    // Runs after the common log path is set, so a case can put its own path in place of it. In the
    // cases that leave it alone, the log's temporary file is what the checks below look for.
    c.inject(f);
    RunStatus status = f.run();
    EXPECT_EQ(status.exitStatus, 1);
    EXPECT_NE(status.message.find(c.message), std::string::npos) << status.message;
    // With position 0, rfind can match at the very beginning only, so this says that the message
    // does not start with that word, not that it lacks it.
    EXPECT_NE(status.message.rfind("Fehler", 0), 0u) << "the medium says it is an error";
    EXPECT_FALSE(f.fs.exists(Table));
    EXPECT_FALSE(f.fs.exists("hinweise.txt.tmp"));
    EXPECT_FALSE(f.fs.exists("hinweise.txt"));
    EXPECT_TRUE(f.display.started.empty() || std::string(c.name) == "table cannot be opened");
  }
}

// The report's temporary file is created before the sink is opened, so the run ends without having
// opened the table for appending. Were the order turned round, an existing table would be opened,
// and perhaps waited for, by a run that cannot finish.
TEST(BatchPhases, UnwritableLogLeavesAnExistingTableUntouched) {
  Fixture f;
  f.fs.addFile(Table, "alter Inhalt\r\n");
  f.options.reportPath = "fehlt/bericht.html";
  f.fs.createFails["fehlt/bericht.html"] = "Datei oder Verzeichnis nicht gefunden";
  EXPECT_EQ(f.run().exitStatus, 1);
  EXPECT_EQ(f.fs.contents(Table), "alter Inhalt\r\n");
}

TEST(BatchPhases, WriteFailingPartWayEndsTheRunWithTheTableAtItsLastWholeFile) {
  // The header cannot be written; or the disk fills up within the first or
  // the second file's rows (the files' rows go out many at a time, but the
  // table ends as if each file's had been written alone).
  for (size_t filesThatFit : {size_t{0}, size_t{1}, size_t{2}}) {
    SCOPED_TRACE(filesThatFit);
    Fixture f;
    if (filesThatFit == 0) {
      // The header is the first append of a run, so failing at 1 leaves the table empty.
      f.fs.appendFailsAt = 1;
    } else {
      // Room for the header, the rows of the files that fit and 100 bytes more, which is less than
      // one file's eleven rows. The write thus breaks off inside the next file, and those 100
      // bytes must be gone from the table again at the end.
      f.fs.appendRoom = static_cast<int64_t>(f.expectedRun(filesThatFit).size()) + 100;
    }
    RunStatus status = f.run();
    EXPECT_EQ(status.exitStatus, 1);
    EXPECT_NE(status.message.find("Schreiben in die Ergebnisdatei"), std::string::npos) << status.message;
    EXPECT_NE(status.message.find("kein Speicherplatz"), std::string::npos) << status.message;
    EXPECT_EQ(f.fs.contents(Table), filesThatFit == 0 ? "" : f.expectedRun(filesThatFit));
    // takeFile has counted files as it handed them over, before their rows were written. When
    // drain fails, computeAndWrite sets the count back to the files that drain reports as written.
    EXPECT_EQ(f.summary.filesProcessed, static_cast<int64_t>(filesThatFit)) << "only files whose rows are in the table";
    // The run ends before finish, and the sync belongs to the sink's commit.
    EXPECT_EQ(f.fs.syncs(), 0);
  }
}

TEST(BatchPhases, FailingSyncIsAFailureWithTheReason) {
  Fixture f;
  // The rows are all written when the sync fails, but nothing vouches for their being on the disk.
  // The run therefore counts as failed, while the table is not cut back.
  f.fs.syncFails = "Eingabe-/Ausgabefehler";
  RunStatus status = f.run();
  EXPECT_EQ(status.exitStatus, 1);
  EXPECT_NE(status.message.find("konnte nicht vollst\u00E4ndig gespeichert werden: Eingabe-/Ausgabefehler"),
            std::string::npos)
      << status.message;
  EXPECT_EQ(f.fs.contents(Table), f.expectedRun(3)) << "the rows stay";
}

TEST(BatchPhases, TableRemovedOrReplacedDuringTheRunIsAFailure) {
  struct Case {
    const char* name;
    bool replace;
    // The number of appends after which the table's name is taken away. The first append is the
    // header and the second carries the rows of all three small plots, so 1 strikes between header
    // and rows, and 2 after the last write, where only the final check can still notice it.
    int afterAppends;
    const char* reason;
  };
  const Case cases[] = {
      {"replaced after the header", true, 1, "unter diesem Namen steht jetzt eine andere Datei"},
      {"removed after the header", false, 1, "die Datei wurde entfernt oder umbenannt"},
      {"replaced after the rows", true, 2, "unter diesem Namen steht jetzt eine andere Datei"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    (c.replace ? f.fs.replaceAfterAppends : f.fs.removeAfterAppends) = c.afterAppends;
    RunStatus status = f.run();
    EXPECT_EQ(status.exitStatus, 1);
    EXPECT_NE(status.message.find("wurde w\u00E4hrend des Laufs entfernt oder ersetzt"), std::string::npos);
    EXPECT_NE(status.message.find(c.reason), std::string::npos) << status.message;
    // The rows must not follow into a file that no longer has the table's name: after the header
    // no second append comes, and after the rows none at all.
    EXPECT_EQ(f.fs.appends(), c.afterAppends) << "nothing more is written";
  }
}

TEST(BatchPhases, InterruptStopsBeforeTheNextFilesRowsAndSaysHowFarItGot) {
  for (int files : {0, 1, 2}) {
    SCOPED_TRACE(files);
    Fixture f;
    f.options.jobs = 1;  // each file read after the one before was taken
    // The opening number files + 1 raises the interrupt, while that file is being read. Its rows
    // may still be computed, but takeFile asks for interrupts before it takes any, so the table
    // holds the files before it. With files = 0 that is the header alone.
    f.fs.interruptAtOpen = 1 + files;
    RunStatus status = f.run();
    EXPECT_EQ(status.exitStatus, 130);
    EXPECT_NE(status.message.find("Der Lauf wurde abgebrochen (SIGINT)."), std::string::npos);
    EXPECT_NE(status.message.find("fertig: " + std::to_string(files) + " von 3 Dateien."), std::string::npos)
        << status.message;
    EXPECT_EQ(f.fs.contents(Table), f.expectedRun(static_cast<size_t>(files)));
  }
}

TEST(BatchPhases, InterruptBeforeTheStartCreatesNothing) {
  Fixture f;
  // Raised before the run starts, it is noticed at the head of openOutputs, ahead of the first
  // temporary file. The exit status is 128 + 15 = 143 for SIGTERM, as it is 128 + 2 = 130 for
  // SIGINT.
  f.interrupts.raise(FakeInterrupts::Sigterm);
  RunStatus status = f.run();
  EXPECT_EQ(status.exitStatus, 143);
  EXPECT_EQ(status.message, "Der Lauf wurde abgebrochen (SIGTERM). In die Ergebnisdatei wurde nichts geschrieben.");
  EXPECT_FALSE(f.fs.exists(Table));
}

TEST(BatchPhases, BusyTableIsWaitedForAndTheWaitCanBeInterrupted) {
  {
    Fixture f;
    // The lock is free after a few polls here, so the run waits, says so and then writes as usual.
    // In the second block it stays taken for longer than the test could wait, and the interrupt
    // after five polls is the way out.
    f.fs.lockBusyPolls = 3;
    RunStatus status = f.run();
    ASSERT_TRUE(status.ok()) << status.message;
    EXPECT_TRUE(f.display.saw("wird gerade von einem anderen Lauf beschrieben; warte"));
    EXPECT_EQ(f.fs.contents(Table), f.expectedRun(3));
  }
  {
    Fixture f;
    f.fs.lockBusyPolls = 1000000;
    f.fs.interruptAfterLockPolls = 5;
    RunStatus status = f.run();
    EXPECT_EQ(status.exitStatus, 130);
    EXPECT_EQ(status.message, "Der Lauf wurde abgebrochen (SIGINT). In die Ergebnisdatei wurde nichts geschrieben.");
    EXPECT_EQ(f.fs.contents(Table), "");
    // No append at all: the header too is written only when the lock is held, since it would
    // otherwise land among the other run's lines.
    EXPECT_EQ(f.fs.appends(), 0);
  }
}

TEST(BatchPhases, LockThatCannotBeTakenIsAWarningAndTheRunGoesOn) {
  Fixture f;
  f.fs.lockFails = true;
  RunStatus status = f.run();
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_TRUE(f.display.saw("kann nicht gesperrt werden"));
  EXPECT_EQ(f.summary.warnings, 1);
}

// Two ways to be skipped. The directory, the pipe and the unreadable file are known from the
// listing and told with the selection; Plot_2 and Plot_3 looked fine there and fail when a worker
// opens them, so takeFile tells of them in their turn. Both ways add to filesSkipped, 3 + 2 = 5,
// and the run still succeeds.
TEST(BatchPhases, EntriesThatCannotBeReadAreWarnedAboutCountedAndGetNoRows) {
  Fixture f;
  f.fs.addEntry("Data/Ordner", EntryKind::Directory);
  f.fs.addEntry("Data/Rohr", EntryKind::Other);
  f.fs.addEntry("Data/Geheim.txt", EntryKind::Unreadable, "Keine Berechtigung");
  f.fs.openFails["Data/Plot_2.txt"] = "Eingabe-/Ausgabefehler";  // unreadable after the listing
  // This opening fails without a reason of its own, and takeFile fills in that it is no regular
  // file.
  f.fs.openFindsNoFile.insert("Data/Plot_3.txt");                // a directory or FIFO in its place now
  RunStatus status = f.run();
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_TRUE(f.display.saw("\u201EData/Ordner\u201C ist ein Verzeichnis und wird \u00FCbersprungen."));
  EXPECT_TRUE(f.display.saw("\u201EData/Rohr\u201C ist keine gew\u00F6hnliche Datei"));
  EXPECT_TRUE(f.display.saw("\u201EData/Geheim.txt\u201C kann nicht gelesen werden (Keine Berechtigung)"));
  EXPECT_TRUE(f.display.saw("\u201EData/Plot_2.txt\u201C konnte nicht gelesen werden (Eingabe-/Ausgabefehler)"));
  EXPECT_TRUE(f.display.saw("\u201EData/Plot_3.txt\u201C konnte nicht gelesen werden (keine gew\u00F6hnliche Datei)"));
  EXPECT_EQ(f.summary.filesSkipped, 5);
  EXPECT_EQ(f.summary.filesProcessed, 1);
  EXPECT_EQ(f.fs.contents(Table), headerLine() + rowsOf(f.names[0], f.fs.contents("Data/Plot_1.txt")));
}

// The counterpart to skipping: the same place in the run fails, but for want of descriptors or
// memory, which says nothing about the file. The third of five files fails, so two are processed,
// none is skipped, and the last two are not taken. An appended table keeps those two files' rows,
// while a CSV table is abandoned as a whole.
TEST(BatchPhases, RunningOutOfDescriptorsOrMemoryEndsTheRunAtTheLastWholeFile) {
  struct Case {
    const char* name;
    void (*inject)(FakeFileSystem& fs);
    TableFormat format;
  };
  const Case cases[] = {
      {"open, legacy", [](FakeFileSystem& fs) { fs.openExhausted["Data/Plot_3.txt"] = "Zu viele offene Dateien"; },
       TableFormat::Legacy},
      {"read, legacy", [](FakeFileSystem& fs) { fs.readExhausted["Data/Plot_3.txt"] = "Nicht genug Hauptspeicher"; },
       TableFormat::Legacy},
      {"open, csv", [](FakeFileSystem& fs) { fs.openExhausted["Data/Plot_3.txt"] = "Zu viele offene Dateien"; },
       TableFormat::Csv},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(5);
    f.options.format = c.format;
    if (c.format == TableFormat::Csv) {
      f.fs.addDirectory("aus");
      f.options.outputPath = "aus/t.csv";
      f.fs.addFile("aus/t.csv", "alt\r\n");
    }
    c.inject(f.fs);
    RunStatus status = f.run();
    EXPECT_EQ(status.exitStatus, 1);
    EXPECT_EQ(status.kind, StatusKind::Exhausted);
    EXPECT_NE(status.message.find("Die Baumliste \u201EData/Plot_3.txt\u201C kann nicht gelesen werden, "
                                  "weil dem Programm oder dem System die Mittel dazu fehlen"),
              std::string::npos)
        << status.message;
    EXPECT_EQ(f.summary.filesSkipped, 0) << "no file passes for bad";
    EXPECT_EQ(f.summary.filesProcessed, 2);
    if (c.format == TableFormat::Csv) {
      EXPECT_EQ(f.fs.contents("aus/t.csv"), "alt\r\n") << "the earlier table stays";
    } else {
      EXPECT_EQ(f.fs.contents(Table), f.expectedRun(2));
      EXPECT_NE(status.message.find("fertig: 2 von 5 Dateien"), std::string::npos) << status.message;
    }
  }
}

TEST(BatchPhases, DevicesAtTheOutputsPathsAreWrittenAndStayDevices) {
  Fixture f;
  f.fs.addDirectory("dev");
  for (const char* device : {"dev/log", "dev/report", "dev/trees", "dev/csv", "dev/csv.json"}) {
    // Kind Other stands for something that is neither a regular file nor a directory. Putting a
    // temporary file in place by renaming would replace the device by a regular file, so such
    // paths have to be written directly; the kind checked after the run shows that they were.
    f.fs.addEntry(device, EntryKind::Other);
  }
  f.options.logPath = "dev/log";
  f.options.reportPath = "dev/report";
  f.options.treesPath = "dev/trees";
  f.options.format = TableFormat::Csv;
  f.options.outputPath = "dev/csv";
  RunStatus status = f.run();
  ASSERT_TRUE(status.ok()) << status.message;
  for (const char* device : {"dev/log", "dev/report", "dev/trees", "dev/csv", "dev/csv.json"}) {
    SCOPED_TRACE(device);
    EXPECT_EQ(f.fs.inspect(device).kind, EntryKind::Other);
    EXPECT_FALSE(f.fs.contents(device).empty()) << "written into";
  }
  EXPECT_NE(f.fs.contents("dev/csv").find("Datei,"), std::string::npos);
  EXPECT_NE(f.fs.contents("dev/report").find("<html"), std::string::npos);
}

TEST(BatchPhases, CsvTableAndDescriptionArePutInPlaceTogetherUnderTheLock) {
  Fixture f;
  f.options.format = TableFormat::Csv;
  f.fs.addDirectory("aus");
  f.options.outputPath = "aus/t.csv";
  f.fs.addFile("aus/t.csv", "alt");
  // With an old description present, its removal shows up among the placements.
  f.fs.addFile("aus/t.csv.json", "{}");
  RunStatus status = f.run();
  ASSERT_TRUE(status.ok()) << status.message;
  // The old description goes first: between the renames there is a table
  // without description, never a table with another run's description.
  EXPECT_EQ(f.fs.placements(), (std::vector<std::string>{"lock", "remove aus/t.csv.json", "commit aus/t.csv",
                                                         "commit aus/t.csv.json", "unlock"}));

  Fixture unlocked;
  unlocked.fs.addDirectory("aus");
  unlocked.options = f.options;
  // A lock that cannot be had is no reason to give up the finished table: the run warns and puts
  // both files in place without it.
  unlocked.fs.replaceLockFails = "Die Operation wird nicht unterst\u00FCtzt";
  status = unlocked.run();
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_TRUE(
      unlocked.display.saw("Warnung: Die Tabelle \u201Eaus/t.csv\u201C und ihre Beschreibung k\u00F6nnen "
                           "nicht gegen andere L\u00E4ufe gesperrt werden"));
  EXPECT_NE(unlocked.fs.contents("aus/t.csv.json").find("\"rows\""), std::string::npos);
}

TEST(BatchPhases, MaxFilesTakesTheFirstFilesAndSaysHowManyAreLeftOut) {
  Fixture f(5);
  // This directory and the link sort after the plots, "U" and "V" after "P", and so beyond the
  // last file chosen. The messages are compared whole, so they also show that such entries get no
  // warning of their own.
  f.fs.addDirectory("Data/Unterordner");  // no tree list: not counted
  f.fs.addEntry("Data/Verweis", EntryKind::DanglingLink);
  f.options.maxFiles = 2;
  const std::string warning =
      "Warnung: Das Datenverzeichnis \u201EData\u201C enth\u00E4lt 5 Baumlisten; verarbeitet werden nur die ersten 2 "
      "(--max-files), 3 bleiben unber\u00FCcksichtigt.";
  RunStatus status = f.run();
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_EQ(f.fs.contents(Table), f.expectedRun(2));
  EXPECT_EQ(f.display.messages, std::vector<std::string>{warning});
  EXPECT_EQ(f.summary.warnings, 1);

  // The table now lies among the entries; it is no tree list and not counted.
  f.display.messages.clear();
  ASSERT_TRUE(f.run().ok());
  EXPECT_EQ(f.display.messages, std::vector<std::string>{warning});

  // Five lists with a limit of 4 leave one, which needs the singular form of the sentence.
  f.options.maxFiles = 4;
  f.display.messages.clear();
  ASSERT_TRUE(f.run().ok());
  EXPECT_TRUE(f.display.saw("die ersten 4 (--max-files), 1 bleibt unber\u00FCcksichtigt.")) << f.display.messages[0];
}

TEST(BatchInputs, FilesSharingAPlotNameGetTheirRowsAndOneWarningPerName) {
  Fixture f(2);
  for (const char* name : {"Bestand_Nord_001.txt", "Bestand_Nord_002.txt", "Bestand_Nord_003.txt",
                           "Bestand_S\xC3\xBC"
                           "d_1.txt",
                           "bestand_s\xC3\xBC"
                           "d_2.txt",
                           "Bestand_Ost.txt"}) {
    f.fs.addFile(std::string("Data/") + name, plot(static_cast<int>(f.names.size()) + 1));
  }
  // Listing order: upper-cased bytes, "BESTAND_NORD..." < "BESTAND_OST" < "BESTAND_S\xC3..." < "PLOT_".
  f.names = {"Bestand_Nord_001.txt",
             "Bestand_Nord_002.txt",
             "Bestand_Nord_003.txt",
             "Bestand_Ost.txt",
             "Bestand_S\xC3\xBC"
             "d_1.txt",
             "bestand_s\xC3\xBC"
             "d_2.txt",
             "Plot_1.txt",
             "Plot_2.txt"};
  RunStatus status = f.run();
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_EQ(f.fs.contents(Table), f.expectedRun(8)) << "every file's rows, as always";
  // Comparing the whole list shows both that the shared name gives one warning, not one per file,
  // and that the pair differing in case gives none.
  EXPECT_EQ(f.display.messages,
            (std::vector<std::string>{
                "Warnung: 3 Dateien tragen in der Ergebnistabelle denselben Fl\u00E4chennamen \u201EBestand_No\u201C "
                "(die ersten 10 Zeichen des Dateinamens): \u201EData/Bestand_Nord_001.txt\u201C, "
                "\u201EData/Bestand_Nord_002.txt\u201C, \u201EData/Bestand_Nord_003.txt\u201C. Ihre Zeilen stehen in "
                "dieser Reihenfolge in der Tabelle."}))
      << "\"Bestand_S\u00FC\" and \"bestand_s\u00FC\" differ in case: no shared name";
  EXPECT_EQ(f.summary.warnings, 1);
}

// The warnings come in the listing order of each name's first file, which
// upper-cases ASCII letters, not in the order of the names' bytes.
TEST(BatchInputs, SharedNamesAreWarnedAboutInListingOrder) {
  Fixture f(0);
  // The files are added out of order on purpose of the check: upper-cased, the "a" names come
  // before the "B" ones, while by raw bytes 0x42 would come before 0x61. Within one warning the
  // paths follow the listing order too.
  for (const char* name : {"BBBBBBBBBB_1.txt", "aaaaaaaaaa_2.txt", "BBBBBBBBBB_2.txt", "aaaaaaaaaa_1.txt"}) {
    f.fs.addFile(std::string("Data/") + name, plot(1));
  }
  ASSERT_TRUE(f.run().ok());
  ASSERT_EQ(f.display.messages.size(), 2u);
  EXPECT_NE(f.display.messages[0].find("\u201Eaaaaaaaaaa\u201C (die ersten 10 Zeichen des Dateinamens): "
                                       "\u201EData/aaaaaaaaaa_1.txt\u201C, \u201EData/aaaaaaaaaa_2.txt\u201C."),
            std::string::npos)
      << f.display.messages[0];
  EXPECT_NE(f.display.messages[1].find("\u201EBBBBBBBBBB\u201C"), std::string::npos) << f.display.messages[1];
}

TEST(BatchInputs, ManyNamesSharedByManyFilesAreShownUpToTheLimit) {
  Fixture f(0);
  const int names = DiagnosticLinesShown + 3;
  for (int name = 0; name < names; ++name) {
    for (int copy = 0; copy < 7; ++copy) {
      // Counting from 1000 keeps the number at four digits, so "Name_1000_" fills the ten
      // characters of the plot name exactly and the copy's digit falls outside it. The seven
      // copies of one number then share a name, and different numbers do not.
      f.fs.addFile("Data/Name_" + std::to_string(1000 + name) + "_" + std::to_string(copy) + ".txt", plot(copy));
    }
  }
  ASSERT_TRUE(f.run().ok());
  // One line for each name up to the limit and a closing line for the three beyond it. Within a
  // line five paths are named and the other 7 - 5 = 2 counted. The summary counts every shared
  // name, shown or not.
  ASSERT_EQ(f.display.messages.size(), static_cast<size_t>(DiagnosticLinesShown) + 1);
  EXPECT_EQ(
      f.display.messages[0],
      "Warnung: 7 Dateien tragen in der Ergebnistabelle denselben Fl\u00E4chennamen \u201EName_1000_\u201C "
      "(die ersten 10 Zeichen des Dateinamens): \u201EData/Name_1000_0.txt\u201C, \u201EData/Name_1000_1.txt\u201C, "
      "\u201EData/Name_1000_2.txt\u201C, \u201EData/Name_1000_3.txt\u201C, \u201EData/Name_1000_4.txt\u201C und 2 "
      "weitere. Ihre Zeilen stehen in dieser Reihenfolge in der Tabelle.");
  EXPECT_EQ(f.display.messages.back(), "Warnung: ... und 3 weitere Fl\u00E4chennamen, den mehrere Dateien tragen.");
  EXPECT_EQ(f.summary.warnings, names);
}

// Being inside is decided by comparing the identity of the output's parent directory with that of
// the data directory. The default table is the exception even when it is named by -o: it is the
// same file as the one that runs leave out by themselves, so no warning is due.
TEST(BatchInputs, OutputsInsideTheDataDirectoryAreWarnedAboutByPath) {
  const std::string after =
      "\u201C liegt im Datenverzeichnis \u201EData\u201C; der n\u00E4chste Lauf \u00FCber dieses "
      "Verzeichnis liest ";
  struct Case {
    const char* name;
    std::string log, report, output;
    std::vector<std::string> warnings;
  };
  const std::vector<Case> cases = {
      {"all three inside",
       "Data/hinweise.txt",
       "Data/bericht.html",
       "Data/andere.txt",
       {"Warnung: Das Protokoll (--log) \u201EData/hinweise.txt" + after +
            "es als Baumliste. Besser au\u00DFerhalb ablegen.",
        "Warnung: Der Bericht (--report) \u201EData/bericht.html" + after +
            "ihn als Baumliste. Besser au\u00DFerhalb ablegen.",
        "Warnung: Die Ergebnistabelle (-o) \u201EData/andere.txt" + after +
            "sie als Baumliste. Besser au\u00DFerhalb ablegen."}},
      {"the default table named", "", "", "Data/Zdatei_schreiben.txt", {}},
      {"all outside", "hinweise.txt", "Aus/bericht.html", "Aus/tabelle.txt", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(2);
    f.fs.addDirectory("Aus");
    f.options.logPath = c.log;
    f.options.reportPath = c.report;
    f.options.outputPath = c.output;
    RunStatus status = f.run();
    ASSERT_TRUE(status.ok()) << status.message;
    // Compared whole, so the order log, report, table is fixed as well, and the cases with an
    // empty list allow no message at all.
    EXPECT_EQ(f.display.messages, c.warnings);
  }
}

TEST(BatchPhases, TableCutAnywhereKeepsEveryByteAndGetsALineEndBeforeTheHeader) {
  Fixture first;
  ASSERT_TRUE(first.run().ok());
  const std::string whole = first.fs.contents(Table);
  std::mt19937 random(7);
  // The borders where a line end is torn. One byte off the whole table, or off the header, leaves
  // a carriage return without its line feed; two bytes off leave a row without either. The random
  // cuts after these fall anywhere, and the standard leaves the distribution's results to the
  // library, so the trace names the cut.
  std::vector<size_t> cuts = {1, whole.size() - 1, whole.size() - 2, headerLine().size() - 1};
  for (int i = 0; i < 40; ++i) cuts.push_back(std::uniform_int_distribution<size_t>(1, whole.size() - 1)(random));
  for (size_t cut : cuts) {
    SCOPED_TRACE(cut);
    Fixture f;
    std::string kept = whole.substr(0, cut);
    f.fs.addFile(Table, kept);
    RunStatus status = f.run();
    ASSERT_TRUE(status.ok()) << status.message;
    // What has to be added depends on what was kept: nothing after a line feed, only the line feed
    // after a carriage return, and both otherwise. The run adds these bytes and removes none, so
    // even a half row from before stays readable in the table.
    std::string lineEnd = kept.back() == '\n' ? "" : kept.back() == '\r' ? "\n" : "\r\n";
    EXPECT_EQ(f.fs.contents(Table), kept + lineEnd + f.expectedRun(3));
    EXPECT_EQ(f.display.saw("endete nicht mit einem Zeilenende"), !lineEnd.empty());
    EXPECT_EQ(f.summary.warnings, lineEnd.empty() ? 0 : 1);
  }
}

TEST(BatchPhases, LogAndReportArePutInPlaceAtTheEndOrTheRunFails) {
  {
    Fixture f;
    f.options.logPath = "hinweise.txt";
    f.options.reportPath = "bericht.html";
    ASSERT_TRUE(f.run().ok());
    EXPECT_NE(f.fs.contents("hinweise.txt").find("Datei\tHinweis"), std::string::npos);
    EXPECT_NE(f.fs.contents("bericht.html").find("<html"), std::string::npos);
    EXPECT_FALSE(f.fs.exists("bericht.html.tmp"));
  }
  {
    Fixture f;
    f.options.logPath = "hinweise.txt";
    f.options.reportPath = "bericht.html";
    // The report comes last in finish, after the table is durable and the log is in place. Its
    // failure fails the run but undoes neither, and the message says that the table is complete so
    // that nobody runs it again into the same file.
    f.fs.commitFails["bericht.html"] = "Kein Platz";
    RunStatus status = f.run();
    EXPECT_EQ(status.exitStatus, 1);
    EXPECT_EQ(status.kind, StatusKind::Output);
    EXPECT_EQ(status.message,
              "Der Bericht \u201Ebericht.html\u201C kann nicht geschrieben werden: Kein Platz. "
              "Die Ergebnistabelle ist vollst\u00E4ndig.");
    EXPECT_EQ(f.fs.contents(Table), f.expectedRun(3));
    EXPECT_TRUE(f.fs.exists("hinweise.txt"));
  }
}

// The CSV table, its description and the per-tree file: written whole into
// their temporary files and put in place at the end, or not at all.
TEST(BatchPhases, CsvTableIsWrittenAnewOrTheEarlierOneStays) {
  const std::string csv = "aus/biomasse.csv", json = csv + ".json", trees = "aus/baeume.csv";
  struct Case {
    const char* name;
    void (*inject)(FakeFileSystem& fs);
    bool ok;
    const char* message;
  };
  // The failures lie at different points. The description fails in openOutputs, before any row is
  // computed; the per-tree file fails first in finish, and the sink is then abandoned; the table
  // fails after that. In each of them the earlier table and its description must be there
  // unchanged.
  std::vector<Case> cases = {
      {"success", [](FakeFileSystem&) {}, true, ""},
      {"table not committed", [](FakeFileSystem& fs) { fs.commitFails["aus/biomasse.csv"] = "Datentr\u00E4ger voll"; },
       false, "Die Tabelle \u201Eaus/biomasse.csv\u201C kann nicht geschrieben werden: Datentr\u00E4ger voll"},
      {"description not creatable",
       [](FakeFileSystem& fs) { fs.createFails["aus/biomasse.csv.json"] = "Keine Berechtigung"; }, false,
       "Die Beschreibung \u201Eaus/biomasse.csv.json\u201C kann nicht geschrieben werden: Keine Berechtigung. Der "
       "Lauf beginnt nicht"},
      {"per-tree file not committed", [](FakeFileSystem& fs) { fs.commitFails["aus/baeume.csv"] = "E/A-Fehler"; },
       false, "Die Baumtabelle \u201Eaus/baeume.csv\u201C kann nicht geschrieben werden: E/A-Fehler"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.fs.addDirectory("aus");
    f.fs.addFile(csv, "alte Tabelle\r\n");
    f.fs.addFile(json, "{}\n");
    f.options.format = TableFormat::Csv;
    f.options.outputPath = csv;
    f.options.treesPath = trees;
    c.inject(f.fs);
    RunStatus status = f.run();
    EXPECT_EQ(status.exitStatus, c.ok ? 0 : 1) << status.message;
    EXPECT_NE(status.message.find(c.message), std::string::npos) << status.message;
    EXPECT_FALSE(f.fs.exists(csv + ".tmp"));
    EXPECT_FALSE(f.fs.exists(json + ".tmp"));
    EXPECT_FALSE(f.fs.exists(trees + ".tmp"));
    EXPECT_FALSE(f.fs.exists(Table)) << "no legacy table besides";
    if (!c.ok) {
      EXPECT_EQ(f.fs.contents(csv), "alte Tabelle\r\n");
      // A successful run removes the old description before the new table is renamed into place.
      // When that renaming fails, the old table has to keep its own description nonetheless.
      EXPECT_EQ(f.fs.contents(json), "{}\n");
      continue;
    }
    std::string expected = csvHeaderLine(wideCsvColumns()), expectedTrees = csvHeaderLine(treeCsvColumns());
    for (const std::string& name : f.names) {
      FileRows rows;
      // The file name can serve as the plot name too because "Plot_1.txt" has exactly ten
      // characters. A longer name would need plotNameOf here.
      FileRowOptions outputs{TableFormat::Csv, true, name, name};
      computeFileRows(Precision::Legacy, f.fs.contents("Data/" + name), plotNameOf(name), &rows, outputs);
      expected += rows.tableText;
      expectedTrees += rows.treeText;
    }
    EXPECT_EQ(f.fs.contents(csv), expected);
    EXPECT_EQ(f.fs.contents(trees), expectedTrees);
    std::string description = f.fs.contents(json);
    EXPECT_NE(description.find("\"path\": \"biomasse.csv\""), std::string::npos) << description;
    EXPECT_NE(description.find("\"started\": \"2024-02-01T03:04:05+01:00\""), std::string::npos);
    // Three files of eleven rows.
    EXPECT_NE(description.find("\"rows\": 33"), std::string::npos);
  }
}

// Plots whose per-tree rows are more than a file in flight may hold: their
// rows come from a second reading, in the file's turn.
struct BigPlots : Fixture {
  BigPlots() : Fixture(4) {
    plotgen::PlotOptions big;
    big.minTrees = 3000;
    big.maxTrees = 3000;
    for (const char* name : {"Plot_2.txt", "Plot_4.txt"}) {
      fs.addFile(std::string("Data/") + name, plotgen::generatePlot(5, big));
    }
    options.treesPath = "baeume.csv";
    // Three workers give a window of 8 * 3 + 8 = 32 files, and 32 MiB of rows in flight divided by
    // 32 leaves 1 MiB for each. A big plot has over 2 MiB of per-tree rows, so part of them is
    // left out in the first reading.
    options.jobs = 3;
  }
  std::string expectedTrees() const {
    std::string trees = csvHeaderLine(treeCsvColumns());
    for (const std::string& name : names) {
      FileRows rows;
      // No budget is set, so the rows come out in one piece. The plot name is empty here but not
      // in the run, and the bytes have to agree all the same: the per-tree rows must not depend on
      // it.
      FileRowOptions outputs{TableFormat::Legacy, true, name, ""};
      computeFileRows(Precision::Legacy, fs.contents("Data/" + name), plotNameOf(name), &rows, outputs);
      trees += rows.treeText;
    }
    return trees;
  }
};

TEST(BatchTrees, FilesWithManyTreesAreReadAgainAndGiveTheSameBytes) {
  BigPlots f;
  // Guards the premise: should the generator or the row format come to give shorter rows, the test
  // would otherwise pass without any second reading.
  ASSERT_GT(f.expectedTrees().size(), size_t{4} << 20) << "two plots of over 2 MiB: over a file's share, and pieces";
  RunStatus status = f.run();
  ASSERT_TRUE(status.ok()) << status.message;
  // (Compared whole, not by EXPECT_EQ, whose report of a difference of two
  // texts of megabytes takes longer than any run.)
  const std::string trees = f.fs.contents("baeume.csv"), expected = f.expectedTrees();
  EXPECT_EQ(trees.size(), expected.size());
  EXPECT_TRUE(trees == expected) << "first difference at byte "
                                 << std::mismatch(trees.begin(), trees.end(), expected.begin(), expected.end()).first -
                                        trees.begin();
  EXPECT_EQ(f.fs.contents(Table), f.expectedRun(4));
  std::vector<std::string> opened = f.fs.opened();
  // The first opening is a worker's, the second is streamLeftOut's when the file's turn has come.
  // A small file whose rows fit into its share must not cost a second one.
  EXPECT_EQ(std::count(opened.begin(), opened.end(), "Data/Plot_2.txt"), 2) << "read twice";
  EXPECT_EQ(std::count(opened.begin(), opened.end(), "Data/Plot_1.txt"), 1) << "a small one once";
}

TEST(BatchTrees, ATreeListChangedBeforeItsSecondReadingEndsTheRunWithoutItsRows) {
  BigPlots f;
  // The first opening still gives the big plot and the second one this small plot.
  f.fs.changeAfterOpen["Data/Plot_2.txt"] = plot(77);
  RunStatus status = f.run();
  EXPECT_EQ(status.exitStatus, 1);
  EXPECT_NE(status.message.find("Data/Plot_2.txt\u201C wurde w\u00E4hrend des Laufs ge\u00E4ndert"), std::string::npos)
      << status.message;
  EXPECT_FALSE(f.fs.exists("baeume.csv"));
  EXPECT_FALSE(f.fs.exists("baeume.csv.tmp"));
  // takeFile writes the left-out per-tree rows before it hands the file to the sink, so a change
  // found there stops the run while the table still ends with Plot_1. In the other order the table
  // would hold rows that the per-tree file lacks.
  EXPECT_EQ(f.fs.contents(Table), f.expectedRun(1)) << "the table ends with the file before";
}

// Changes of the same length between the two readings, which leave the
// line count and mostly the table's values as they were: any change of the
// per-tree rows ends the run; a file read again unchanged passes.
TEST(BatchTrees, TheSecondReadingMustGiveEveryPerTreeRowAgain) {
  const std::string original = BigPlots().fs.contents("Data/Plot_2.txt");
  // Splits into lines that keep their line ends, so that joined gives the text back byte for byte.
  // The text has to end with a line feed: without one, find returns npos, end + 1 wraps round to 0
  // and the loop would not end.
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      out.push_back(text.substr(at, end + 1 - at));
      at = end + 1;
    }
    return out;
  };
  auto joined = [](const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) out += part;
    return out;
  };
  std::vector<std::string> swapped = lines(original), firstSwapped = lines(original), lateSwapped = lines(original),
                           digit = lines(original), lateDigit = lines(original);
  // Lines 2 and 3 (trees of period 1 of two species groups): the sums stay
  // the same, the per-tree rows' line numbers do not.
  std::swap(swapped[2], swapped[3]);
  // Makes sure that the swapped lines agree in their first six characters, so that the swap
  // changes only the order within one such group.
  ASSERT_EQ(firstSwapped[1].substr(0, 6), firstSwapped[2].substr(0, 6));
  std::swap(firstSwapped[1], firstSwapped[2]);
  // And the last two such, where only the rows' digest was kept.
  size_t last = lateSwapped.size() - 1;
  // Goes back from the end to the nearest pair of neighbours that agree in the first six
  // characters and differ in the character at index 16. That difference matters: swapping two
  // equal lines would change nothing, and the case would wrongly expect a failure.
  while (lateSwapped[last].substr(0, 6) != lateSwapped[last - 1].substr(0, 6) ||
         lateSwapped[last][16] == lateSwapped[last - 1][16]) {
    --last;
  }
  // The pair has to lie in the later half of the file, or the case would no longer test rows
  // beyond those that were held.
  ASSERT_GT(last, lateSwapped.size() / 2);
  std::swap(lateSwapped[last], lateSwapped[last - 1]);
  // One digit of a diameter (columns 20 to 24), early and late in the file,
  // where the rows were held and where only their digest was kept.
  digit[1][23] = digit[1][23] == '9' ? '8' : static_cast<char>(digit[1][23] + 1);
  std::string& late = lateDigit[lateDigit.size() - 2];
  late[23] = late[23] == '9' ? '8' : static_cast<char>(late[23] + 1);
  struct Case {
    const char* name;
    std::string second;  // the bytes of the second reading
    bool changed;
  };
  const Case cases[] = {
      {"unchanged", original, false},
      {"two tree lines swapped", joined(swapped), true},
      {"the first two tree lines swapped", joined(firstSwapped), true},
      {"the last two tree lines swapped", joined(lateSwapped), true},
      {"one digit of a diameter", joined(digit), true},
      {"one digit of a diameter near the end", joined(lateDigit), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With equal lengths, a comparison of file sizes alone could not find any of these changes.
    ASSERT_EQ(c.second.size(), original.size());
    BigPlots f;
    // One worker makes the window 16 files and so a file's share 32 MiB / 16 = 2 MiB, twice that
    // of the three workers BigPlots asks for. The early changes fall within the rows held, the
    // late ones beyond them.
    f.options.jobs = 1;
    f.fs.changeAfterOpen["Data/Plot_2.txt"] = c.second;
    RunStatus status = f.run();
    // The case without a change shows that it is the changed bytes which end the run in the other
    // cases, not the second reading as such.
    if (!c.changed) {
      EXPECT_TRUE(status.ok()) << status.message;
      EXPECT_TRUE(f.fs.contents("baeume.csv") == f.expectedTrees());
      continue;
    }
    EXPECT_EQ(status.exitStatus, 1);
    EXPECT_NE(status.message.find("Data/Plot_2.txt\u201C wurde w\u00E4hrend des Laufs ge\u00E4ndert"),
              std::string::npos)
        << status.message;
    EXPECT_FALSE(f.fs.exists("baeume.csv"));
    EXPECT_FALSE(f.fs.exists("baeume.csv.tmp"));
    EXPECT_TRUE(f.fs.contents(Table) == f.expectedRun(1)) << "the table ends with the file before";
  }
}

TEST(BatchTrees, AnInterruptWhileAFilesRowsAreReadAgainStopsBeforeThatFile) {
  BigPlots f;
  f.options.jobs = 1;  // opens: Plot_1, Plot_2, Plot_2 again
  // The third opening is the second reading of Plot_2. Its first reading went through and its rows
  // are computed, yet none of them may reach the table, because the per-tree rows come before the
  // hand-over. The run ends as interrupted, not as failed for a changed file.
  f.fs.interruptAtOpen = 3;
  RunStatus status = f.run();
  EXPECT_EQ(status.exitStatus, 128 + FakeInterrupts::Sigint) << status.message;
  EXPECT_EQ(f.fs.contents(Table), f.expectedRun(1)) << "the table ends with the file before";
  EXPECT_FALSE(f.fs.exists("baeume.csv"));
  EXPECT_FALSE(f.fs.exists("baeume.csv.tmp"));
}

// A sink of a caller's own: it keeps each file's values, as a library caller
// (the R package) does, and says what it was asked to do.
class KeepingSink : public TableSink {
 public:
  // Asks for the values without their text, which spares the workers the formatting; take checks
  // that none came.
  FileRowOptions rowOptions() const override {
    FileRowOptions options;
    options.tableText = false;
    return options;
  }
  RunStatus open(SinkContext& context) override {
    context_ = &context;
    calls.push_back("open");
    return RunStatus{};
  }
  // No file stands behind this sink, so it has no identity to compare with the inputs.
  std::vector<FileIdentity> files() const override { return {}; }
  std::string pathShown() const override { return "im Speicher"; }
  int64_t rowsPerFile() const override { return PeriodCount; }
  bool buffersRows() const override { return false; }
  RunStatus begin() override {
    calls.push_back("begin");
    return RunStatus{};
  }
  bool take(const SinkFile& file) override {
    // The refusal comes before the call is noted, so a refused file appears in neither calls nor
    // names. The default of -1 never equals a size and stands for no limit.
    if (static_cast<int64_t>(names.size()) == takesBeforeFailing) return false;
    calls.push_back("take");
    EXPECT_TRUE(file.rows.tableText.empty() && file.rows.rowStarts[0].empty()) << "no text was asked for";
    names.emplace_back(file.name);
    values.push_back(file.rows.tonnes);
    return true;
  }
  RunStatus drain(int64_t* filesWritten) override {
    calls.push_back("drain");
    *filesWritten = static_cast<int64_t>(names.size());
    // take can only say no; the reason is asked for here. The number given back through
    // filesWritten is what the run then reports as processed.
    if (static_cast<int64_t>(names.size()) == takesBeforeFailing) return RunStatus::output("voll");
    return RunStatus{};
  }
  RunStatus commit(const RunFacts& facts) override {
    calls.push_back("commit");
    committedFiles = facts.filesProcessed;
    return RunStatus{};
  }
  RunStatus interrupted(int interrupt, int64_t, int64_t) override {
    calls.push_back("interrupted");
    // Needs the context kept by open, which the run calls first. The context is a member of the
    // run, so the pointer must not be used after runBatch has returned.
    return RunStatus::interrupted(context_->interrupts.exitStatus(interrupt), "abgebrochen");
  }
  void abandon() override { calls.push_back("abandon"); }

  int64_t takesBeforeFailing = -1;
  std::vector<std::string> calls, names;
  std::vector<std::array<RowTonnes, PeriodCount>> values;
  int64_t committedFiles = -1;

 private:
  SinkContext* context_ = nullptr;
};

TEST(BatchSink, ACallersSinkGetsEveryFilesValuesInListingOrderAndNoTableIsWritten) {
  struct Case {
    const char* name;
    int64_t takesBeforeFailing;
    int interruptAtOpen;  // 0: none
    int exitStatus;
    std::vector<std::string> calls;
  };
  // The calls are compared in full, so each case also shows what must not come. An interrupted
  // sink is still drained but not committed. A sink that failed in drain gets no further call, not
  // even abandon, since the run returns the drain's status at once.
  const Case cases[] = {
      {"whole run", -1, 0, 0, {"open", "begin", "take", "take", "take", "drain", "commit"}},
      {"interrupted after one file", -1, 2, 130, {"open", "begin", "take", "drain", "interrupted"}},
      {"sink full after two files", 2, 0, 1, {"open", "begin", "take", "take", "drain"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.options.jobs = 1;
    f.fs.interruptAtOpen = c.interruptAtOpen;
    // The program's own table counts as the run's file even when a caller's sink takes the rows;
    // it is therefore no tree list here, and would otherwise be a fourth entry.
    f.fs.addFile(Table, headerLine());  // the program's table from an earlier run
    KeepingSink sink;
    sink.takesBeforeFailing = c.takesBeforeFailing;
    RunStatus status = runBatch(f.options, RunSystem{f.fs, f.clock, f.interrupts}, f.display, &f.summary, sink);
    EXPECT_EQ(status.exitStatus, c.exitStatus) << status.message;
    EXPECT_EQ(sink.calls, c.calls);
    EXPECT_EQ(f.fs.contents(Table), headerLine()) << "the program's table is not touched";
    EXPECT_FALSE(f.display.saw("Zdatei_schreiben")) << "and left out without a word";
    ASSERT_LE(sink.names.size(), f.names.size());
    EXPECT_EQ(f.summary.filesProcessed, static_cast<int64_t>(sink.names.size()));
    for (size_t i = 0; i < sink.names.size(); ++i) {
      EXPECT_EQ(sink.names[i], f.names[i]);
      FileRows rows;
      computeFileRows(Precision::Legacy, f.fs.contents("Data/" + f.names[i]), plotNameOf(f.names[i]), &rows);
      for (size_t p = 0; p < PeriodCount; ++p) {
        // Compares bit for bit, which is stricter than equality of the numbers: asking for no text
        // must not change the values in the least.
        EXPECT_EQ(0, std::memcmp(&sink.values[i][p], &rows.tonnes[p], sizeof(RowTonnes))) << f.names[i] << " " << p;
      }
    }
    if (c.exitStatus == 0) {
      EXPECT_EQ(sink.committedFiles, 3);
    }
  }
}

}  // namespace
// A caller's sink that keeps the per-tree rows itself gets all of them with
// each file, whatever their size, and no per-tree file is written.
class TreeKeepingSink : public KeepingSink {
 public:
  FileRowOptions rowOptions() const override {
    FileRowOptions options = KeepingSink::rowOptions();
    // With this set, computeAndWrite gives the workers no budget, and nothing is left for a second
    // reading.
    options.trees = true;
    return options;
  }
  bool take(const SinkFile& file) override {
    // Added before the base class decides, so a refused file's rows would be in treeText too; this
    // test sets no limit on the takes.
    treeText += file.rows.treeText;
    return KeepingSink::take(file);
  }
  std::string treeText;
};

TEST(BatchSink, ASinkThatAsksForTheTreesGetsEveryFilesPerTreeRowsBigOnesWhole) {
  BigPlots f;
  // Without the path there is no per-tree file, and the sink's own wish is the one reason for the
  // rows to be made.
  f.options.treesPath.clear();
  TreeKeepingSink sink;
  RunStatus status = runBatch(f.options, RunSystem{f.fs, f.clock, f.interrupts}, f.display, &f.summary, sink);
  ASSERT_TRUE(status.ok()) << status.message;
  std::string expected = f.expectedTrees();
  // The header line belongs to the per-tree file, not to any file's rows, so it is taken off the
  // expected text.
  expected.erase(0, csvHeaderLine(treeCsvColumns()).size());
  EXPECT_EQ(sink.treeText.size(), expected.size());
  EXPECT_TRUE(sink.treeText == expected) << "the rows of each file, in listing order";
  EXPECT_FALSE(f.fs.exists("baeume.csv"));
  EXPECT_FALSE(f.fs.exists(Table));
}

}  // namespace biomasse
