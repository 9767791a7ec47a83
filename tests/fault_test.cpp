// Faults, end to end: a data directory, an input entry or a result table that
// fails the run, signals in the middle of it, and input that is no tree list
// at all or far larger than any. Whatever happens, the table holds whole
// lines only, no file's rows are lost without a warning that names it, and
// the exit status tells the truth.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>

#include "e2e_support.h"
#include "output/result_table.h"
#include "plotgen.h"
#include "run/file_rows.h"

using namespace e2e;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the first macro when built with AddressSanitizer; Clang answers through
// __has_feature instead. The inner test has an #if of its own because a preprocessor without
// __has_feature could not parse the call with its argument.
#define BIOMASSE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BIOMASSE_TEST_ASAN 1
#endif
#endif

#ifdef BIOMASSE_TEST_ASAN
// The sanitizer's shadow memory and quarantine dwarf the program's own.
constexpr bool MemoryIsMeasurable = false;
#else
constexpr bool MemoryIsMeasurable = true;
#endif
// In KiB, the unit that expectBoundedMemory receives: 64 * 1024 KiB is 64 MiB. The inputs of the
// memory tests are chosen far above it (a line of 1 GiB, about 820 MB of tree lines), so a run
// that held its whole input would exceed it.
constexpr int64_t MemoryBoundKiB = 64 * 1024;
constexpr uint64_t GiB = uint64_t{1} << 30;
constexpr int TimeoutMs = 60000;

// The table's name when a run gets no -o. It then lies inside the data directory, so tests without
// -o read Data/Zdatei_schreiben.txt.
const std::string Table = "Zdatei_schreiben.txt";

bool runningAsRoot() { return geteuid() == 0; }

// The rows of a table, header lines left out.
std::vector<std::string> rowsOf(const std::string& table) {
  std::vector<std::string> rows;
  for (const std::string& line : splitLines(table)) {
    // rfind with position 0 can match only at the start of the line, so this is a prefix test. A
    // table with several appended runs has several headers, and each is dropped.
    if (line.rfind("Plot Name\t", 0) != 0) rows.push_back(line);
  }
  return rows;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Reports the peak memory of a run and holds it to the bound.
void expectBoundedMemory(int64_t peakKiB, const std::string& what) {
  std::printf("peak memory %s: %lld KiB\n", what.c_str(), static_cast<long long>(peakKiB));
  // The figure is still printed in a sanitizer build; only the comparison with the bound is left
  // out.
  if (!MemoryIsMeasurable) return;
  EXPECT_GT(peakKiB, 0) << "no figure from /usr/bin/time";
  EXPECT_LT(peakKiB, MemoryBoundKiB) << what;
}

int64_t fileSize(const std::string& path) {
  struct stat st;
  // A file that does not exist gives -1, which is below any header length. Polls such as
  // fileSize(path) > header therefore go on waiting until the program has created the table and
  // written past the header.
  return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// The number N of "fertig: N von M Dateien" in the interruption message.
int64_t filesDoneIn(const std::string& err) {
  size_t at = err.find("fertig: ");
  // The 8 skips "fertig: ", and atoll stops at the first character that is no digit, so "fertig:
  // 12 von 800 Dateien" gives 12. Without the message the result is -1, which no row count can
  // equal once multiplied by 11, so the caller's comparison fails.
  return at == std::string::npos ? -1 : std::atoll(err.c_str() + at + 8);
}

// A run directory: root/Data with count generated plots. Plots of the
// default size take the run with one worker about a millisecond each, long
// enough to act while it runs.
using RunDir = PlotDir;

// Permissions stop everyone but root, so a test that needs them to hold runs
// the program as "nobody" when it runs as root itself. That takes a binary
// that nobody may execute (the build may lie below a private directory).
bool permissionsHold() {
  if (!runningAsRoot()) return true;
  // The static local runs the probe once per process and keeps its answer for later calls. A
  // refusal is printed at that one time, so a log shows why the tests that depend on permissions
  // were skipped.
  static const bool nobodyRuns = [] {
    ProgramSetup setup;
    setup.asNobody = true;
    RunResult run = runProgramWithSetup(BIOMASSE_BINARY, {"--version"}, "/", setup);
    if (run.exitStatus != 0) std::printf("nobody cannot run biomasse: %s", run.err.c_str());
    return run.exitStatus == 0;
  }();
  return nobodyRuns;
}

// Runs biomasse in cwd; as "nobody" when asked and the test runs as root.
RunResult runMaybeAsNobody(const std::vector<std::string>& args, const std::string& cwd, bool asNobody) {
  ProgramSetup setup;
  // Without root the program runs as the current user, whom permissions bind already, so no change
  // of user is requested.
  setup.asNobody = asNobody && runningAsRoot();
  return runProgramWithSetup(BIOMASSE_BINARY, args, cwd, setup);
}

TEST(Faults, DataDirectoryThatCannotBeListedFailsAndCreatesNothing) {
  // Each case builds what stands at the path Data: make receives that path before anything exists
  // there. The "missing" case leaves it that way.
  struct Case {
    const char* name;
    std::function<void(const std::string& data)> make;
    bool asNobody;
  };
  std::vector<Case> cases = {
      {"missing", [](const std::string&) {}, false},
      {"a file", [](const std::string& data) { writeFile(data, "keine Baumliste\r\n"); }, false},
      {"a dangling link", [](const std::string& data) { ASSERT_EQ(symlink("fehlt", data.c_str()), 0); }, false},
      {"not readable",
       [](const std::string& data) {
         makeDir(data);
         writeFile(data + "/Plot.txt", treeLine(1, 1, 20, 18));
         // Mode 0300 gives the owner write and search but no read, and others nothing, so listing
         // fails for the owner as well as for nobody. The file is written before the mode changes.
         chmod(data.c_str(), 0300);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.asNobody && !permissionsHold()) continue;
    ScratchDir root;
    chmod(root.path().c_str(), 0777);  // so that nobody may create the table, were it to try
    c.make(root / "Data");
    RunResult run = runMaybeAsNobody({"--display", "none", "Data"}, root.path(), c.asNobody);
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_TRUE(contains(run.err, "Fehler: Das Datenverzeichnis \u201EData\u201C")) << run.err;
    // The table is looked for both in Data and beside it, so a run that fell back to its working
    // directory would be noticed too.
    EXPECT_FALSE(fileExists(root / ("Data/" + Table)));
    EXPECT_FALSE(fileExists(root / Table));
  }
}

TEST(Faults, UnreadableFileIsSkippedWithAWarningAndCounted) {
  if (!permissionsHold()) GTEST_SKIP() << "nobody cannot run the build";
  ScratchDir root;
  chmod(root.path().c_str(), 0777);
  makeDir(root / "Data");
  // The run gets no -o and so creates its table inside Data; as nobody it needs write permission
  // there. Otherwise it would fail on the table and not reach the unreadable file.
  chmod((root / "Data").c_str(), 0777);
  writeFile(root / "Data/A.txt", treeLine(1, 1, 20, 18));
  writeFile(root / "Data/B_gesperrt.txt", treeLine(1, 1, 20, 18));
  chmod((root / "Data/B_gesperrt.txt").c_str(), 0);
  RunResult run = runMaybeAsNobody({"--display", "none", "Data"}, root.path(), true);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(contains(run.err, "B_gesperrt.txt")) << run.err;
  EXPECT_TRUE(contains(run.err, "1 \u00FCbersprungen")) << run.err;
  // One header and the eleven rows of A.txt. The skipped file adds no rows, not even empty ones.
  EXPECT_EQ(splitLines(readFile(root / ("Data/" + Table))).size(), 1u + 11);
}

// Each case prepares an output path that cannot be opened or written, then expects status 1, a
// message that names the path and no closing summary. Where a file or its absence can be checked
// afterwards, it must be as make left it.
TEST(Faults, ResultTableThatCannotBeWrittenFailsAndIsLeftAlone) {
  const std::string before = "Plot Name\tvorher\r\n";
  struct Case {
    const char* name;
    std::string output;  // relative to the run directory, or absolute
    std::function<void(const std::string& root)> make;
    bool asNobody;
  };
  std::vector<Case> cases = {
      {"a directory", "Tabelle", [](const std::string& root) { makeDir(root + "/Tabelle"); }, false},
      {"read-only", "tabelle.txt",
       [&](const std::string& root) {
         writeFile(root + "/tabelle.txt", before);
         chmod((root + "/tabelle.txt").c_str(), 0444);
       },
       true},
      {"in a read-only directory", "fest/tabelle.txt",
       [](const std::string& root) {
         makeDir(root + "/fest");
         // Mode 0555 lets the directory be entered and listed but no file be created in it, so
         // here the failure is in creating the table, not in opening an existing one.
         chmod((root + "/fest").c_str(), 0555);
       },
       true},
      {"a full disk", "/dev/full", [](const std::string&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.asNobody && !permissionsHold()) continue;
    RunDir dir(3, smallPlots());
    // Nobody must be able to reach the plots below the run directory, but needs no write
    // permission there. It is set before make, which then sets the stricter modes of the single
    // case.
    chmod(dir.root.path().c_str(), 0755);
    c.make(dir.root.path());
    RunResult run = runMaybeAsNobody({"--display", "none", "-o", c.output, "Data"}, dir.root.path(), c.asNobody);
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_TRUE(contains(run.err, "Fehler:") && contains(run.err, c.output)) << run.err;
    EXPECT_FALSE(contains(run.err, "Dateien verarbeitet")) << "no summary after a failure: " << run.err;
    std::string path = c.output[0] == '/' ? c.output : dir.root / c.output;
    if (c.output == "tabelle.txt") {
      EXPECT_EQ(readFile(path), before);
    }
    if (c.output == "fest/tabelle.txt") {
      EXPECT_FALSE(fileExists(path));
    }
  }
}

TEST(Faults, FileSizeLimitCutsTheTableBackToItsLastWholeFile) {
  RunDir dir(300, smallPlots());
  std::string table = dir.data + "/" + Table;
  // A first run limited to one file leaves a header and eleven rows. The second run appends to
  // them under the size limit, so the test can tell whether cutting back its own rows touches
  // those of an earlier run.
  ASSERT_EQ(runBiomasse({"-n", "1", "--display", "none", "Data"}, dir.root.path()).exitStatus, 0);
  std::string earlier = readFile(table);

  const int64_t limit = 1 << 20;  // well inside the ~2.5 MB the run would write
  ProgramSetup setup;
  setup.fileSizeLimit = limit;
  RunResult run = runProgramWithSetup(BIOMASSE_BINARY, {"--display", "none", "Data"}, dir.root.path(), setup);
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_TRUE(contains(run.err, "Fehler: Schreiben in die Ergebnisdatei")) << run.err;
  EXPECT_TRUE(contains(run.err, "endet mit der letzten vollst\u00E4ndigen Zeile")) << run.err;
  std::string after = readFile(table);
  EXPECT_LE(static_cast<int64_t>(after.size()), limit);
  EXPECT_EQ(after.substr(0, earlier.size()), earlier) << "the earlier run is untouched";
  EXPECT_EQ(tableProblem(after), "");
  // Header lines are not counted, so the difference is the rows of the second run alone. With k
  // files written before the limit it is 11 * k; a remainder would mean that the cut went through
  // the middle of a file's rows.
  size_t rows = rowsOf(after).size() - rowsOf(earlier).size();
  EXPECT_GT(rows, 0u);
  EXPECT_EQ(rows % 11, 0u) << "a file's eleven rows are written whole or not at all";
}

TEST(Faults, EntriesThatGoAwayBetweenListingAndReadingAreWarnedAboutAndCounted) {
  RunDir dir(60, smallPlots());
  // The table goes to a pipe that the test leaves full, so the run stops
  // after its first few files and waits while the entries change.
  BackgroundProgram program(BIOMASSE_BINARY, {"-j", "1", "--display", "none", "-o", "-", "Data"}, dir.root.path(), {},
                            true);
  // Asking for exactly the header's length leaves the rest in the pipe, which keeps the run
  // blocked. The header's arrival also shows that the run has got as far as writing. Plots 40, 45
  // and 50 are far enough behind the first few files not to have been read yet.
  std::string table = program.readOutput(TimeoutMs, biomasse::headerLine().size());
  ASSERT_EQ(table, biomasse::headerLine()) << program.errorOutput();

  // As the run names them: relative to its working directory.
  std::string removed = "Data/Plot_00040.txt", nowDirectory = "Data/Plot_00045.txt", nowFifo = "Data/Plot_00050.txt";
  ASSERT_EQ(unlink((dir.root / removed).c_str()), 0);
  ASSERT_EQ(unlink((dir.root / nowDirectory).c_str()), 0);
  makeDir(dir.root / nowDirectory);
  // The old entry must go first, since mkfifo fails on an existing path. A plain open of a FIFO
  // for reading blocks until a writer appears, and none ever does here, so a run that opened it
  // like a file would hang.
  ASSERT_EQ(unlink((dir.root / nowFifo).c_str()), 0);
  ASSERT_EQ(mkfifo((dir.root / nowFifo).c_str(), 0644), 0);

  // Draining the pipe lets the run continue, and must come before wait: otherwise the program
  // would wait for room in the pipe while the test waited for the program to end.
  table += program.readOutput(TimeoutMs);
  RunResult run;
  ASSERT_TRUE(program.wait(TimeoutMs, &run)) << "the run must not hang on the FIFO";
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(tableProblem(table), "");
  std::vector<std::string> rows = rowsOf(table);
  // Of the 60 plots three were changed, which leaves 57 * 11 = 627 rows. The names compared below
  // have exactly ten characters, the length to which the table cuts a plot name.
  EXPECT_EQ(rows.size(), 57u * 11);
  for (const std::string& row : rows) {
    std::string plot = splitFields(row)[0];
    EXPECT_TRUE(plot != "Plot_00040" && plot != "Plot_00045" && plot != "Plot_00050") << plot;
  }
  for (const std::string& path : {removed, nowDirectory, nowFifo}) {
    EXPECT_TRUE(contains(run.err, "Warnung: \u201E" + path + "\u201C")) << path << "\n" << run.err;
  }
  EXPECT_TRUE(contains(run.err, "57 Dateien verarbeitet, 3 \u00FCbersprungen")) << run.err;
}

// A run of 800 plots with one worker into its own table, which the test
// stops (SIGSTOP) once rows are written, to act in the middle of the run.
struct StoppedRun {
  RunDir dir{800};
  std::string table = dir.root / "tabelle.txt";
  BackgroundProgram program{
      BIOMASSE_BINARY, {"-j", "1", "--display", "none", "-o", table, "Data"}, dir.root.path(), {}};

  bool stopAfterFirstRows() {
    int64_t header = static_cast<int64_t>(biomasse::headerLine().size());
    // The wait also ends when the program exits, so a run that fails early does not use up the
    // whole timeout. The result is true only if rows were seen, the program still exists after
    // SIGSTOP and fewer than 800 * 11 = 8800 rows are in the table.
    if (!waitUntil([&] { return fileSize(table) > header || !program.running(); }, TimeoutMs)) return false;
    program.kill(SIGSTOP);
    return program.running() && rowsOf(readFile(table)).size() < 800u * 11;
  }
};

TEST(Faults, ResultTableRemovedOrReplacedDuringTheRunIsAnError) {
  struct Case {
    const char* name;
    std::function<void(const std::string& table)> change;
    std::string expectedAtPath;  // what the path must hold afterwards; "-" for nothing
  };
  const std::string other = "Plot Name\tandere Datei\r\n";
  std::vector<Case> cases = {
      {"removed", [](const std::string& table) { unlink(table.c_str()); }, "-"},
      {"replaced",
       [&](const std::string& table) {
         writeFile(table + ".neu", other);
         // rename puts a different file at the path in one step, while the descriptor held by the
         // stopped run still refers to the old one. The run can notice this only by comparing the
         // path with what it has open.
         rename((table + ".neu").c_str(), table.c_str());
       },
       other},
      {"renamed away", [](const std::string& table) { rename(table.c_str(), (table + ".alt").c_str()); }, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoppedRun run;
    ASSERT_TRUE(run.stopAfterFirstRows()) << "the run ended before the test could act";
    c.change(run.table);
    // The run continues only after the change is complete, so it cannot see a state in between.
    run.program.kill(SIGCONT);
    RunResult result;
    ASSERT_TRUE(run.program.wait(TimeoutMs, &result));
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_TRUE(contains(result.err, "Fehler: Die Ergebnisdatei \u201E" + run.table + "\u201C wurde w\u00E4hrend"))
        << result.err;
    EXPECT_FALSE(contains(result.err, "Dateien verarbeitet")) << result.err;
    if (c.expectedAtPath == "-") {
      EXPECT_FALSE(fileExists(run.table));
    } else {
      EXPECT_EQ(readFile(run.table), c.expectedAtPath) << "the file now at the path is not written to";
    }
  }
}

TEST(Faults, SignalEndsTheRunWithWholeLinesAndSaysSo) {
  // The status follows the shell's rule of 128 plus the signal number: SIGINT is 2 and gives 130,
  // SIGTERM 15 gives 143, SIGHUP 1 gives 129. The name is the wording expected in the program's
  // message.
  struct Case {
    int signal;
    int status;
    const char* name;
    bool toPipe;  // the table on standard output, into a pipe that is full when the signal comes
  };
  std::vector<Case> cases = {
      {SIGINT, 130, "Strg+C", false}, {SIGTERM, 143, "SIGTERM", false}, {SIGHUP, 129, "Terminal geschlossen", false},
      {SIGINT, 130, "Strg+C", true},  {SIGTERM, 143, "SIGTERM", true},
  };
  RunDir dir(800);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.toPipe ? " into a pipe" : " into a file"));
    std::string path = dir.root / "tabelle.txt";
    // The cases share one directory, and runs append. Without this the rows of the previous case
    // would satisfy the wait for first rows at once, and would be counted against this run's
    // message.
    unlink(path.c_str());
    BackgroundProgram program(BIOMASSE_BINARY, {"-j", "2", "--display", "none", "-o", c.toPipe ? "-" : path, "Data"},
                              dir.root.path(), {}, c.toPipe);
    std::string table;
    if (c.toPipe) {
      // One byte more than the header means that the first row has begun, so the signal comes
      // while rows are being written.
      table = program.readOutput(TimeoutMs, biomasse::headerLine().size() + 1);
    } else {
      ASSERT_TRUE(
          waitUntil([&] { return fileSize(path) > static_cast<int64_t>(biomasse::headerLine().size()); }, TimeoutMs));
    }
    program.kill(c.signal);
    // The rest is read after the signal, because the program may still have to finish a line into
    // the full pipe. The two parts together are the table that is checked.
    if (c.toPipe) table += program.readOutput(TimeoutMs);
    RunResult run;
    ASSERT_TRUE(program.wait(TimeoutMs, &run));
    if (!c.toPipe) table = readFile(path);
    EXPECT_EQ(run.exitStatus, c.status) << run.err;
    EXPECT_TRUE(contains(run.err, std::string("Der Lauf wurde abgebrochen (") + c.name + ")")) << run.err;
    EXPECT_TRUE(contains(run.err, "endet mit der letzten vollst\u00E4ndigen Zeile")) << run.err;
    EXPECT_FALSE(contains(run.err, "Dateien verarbeitet")) << "no summary of success: " << run.err;
    EXPECT_EQ(tableProblem(table), "");
    std::vector<std::string> rows = rowsOf(table);
    EXPECT_LT(rows.size(), 800u * 11) << "the run was not interrupted";
    // Ties the message to the table: "fertig: 12 von 800 Dateien" must go with 132 rows, so a file
    // counted but not written, or written but not counted, fails here.
    EXPECT_EQ(static_cast<int64_t>(rows.size()), 11 * filesDoneIn(run.err)) << run.err;
  }
}

TEST(Faults, SignalAtAnyMomentLeavesOnlyWholeLines) {
  RunDir dir(400);
  // The fixed seed makes the delays repeat from one test run to the next. The table is not removed
  // between attempts, so later runs append to what interrupted ones left, and the check covers
  // everything gathered so far.
  std::mt19937 random(7);
  for (int attempt = 0; attempt < 12; ++attempt) {
    int delayMs = std::uniform_int_distribution<int>(0, 250)(random);
    SCOPED_TRACE("signal after " + std::to_string(delayMs) + " ms");
    std::string path = dir.root / "tabelle.txt";
    BackgroundProgram program(BIOMASSE_BINARY, {"-j", "4", "--display", "none", "-o", path, "Data"}, dir.root.path(),
                              {});
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    program.kill(attempt % 2 ? SIGTERM : SIGINT);
    RunResult run;
    ASSERT_TRUE(program.wait(TimeoutMs, &run));
    // Ended by the signal (130 or 143, whether the program had set up its
    // handling yet or not), or finished before it came.
    EXPECT_TRUE(run.exitStatus == 0 || run.exitStatus == (attempt % 2 ? 143 : 130)) << run.exitStatus << run.err;
    EXPECT_EQ(tableProblem(readFile(path)), "");
  }
}

TEST(Faults, RunWaitsForTheTableWhileAnotherHoldsItAndCanBeInterruptedThere) {
  for (bool interrupt : {true, false}) {
    SCOPED_TRACE(interrupt ? "interrupted while waiting" : "the other run ends");
    RunDir dir(5, smallPlots());
    std::string path = dir.data + "/" + Table;
    // A flock lock belongs to the open file description, which a child would share through an
    // inherited descriptor. O_CLOEXEC prevents that; otherwise the program itself would keep the
    // lock alive after the test closes its descriptor, and would wait for ever.
    int other = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    BackgroundProgram program(BIOMASSE_BINARY, {"--display", "none", "Data"}, dir.root.path(), {});
    EXPECT_TRUE(
        waitUntil([&] { return contains(program.errorOutput(), "von einem anderen Lauf beschrieben"); }, TimeoutMs))
        << program.errorOutput();
    // The message alone does not prove that the run waits. The pause gives a run that merely warns
    // and goes on the time to end or to write, which the next two checks would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(program.running()) << "it waits";
    EXPECT_EQ(fileSize(path), 0) << "and writes nothing while it waits";
    RunResult run;
    if (interrupt) {
      program.kill(SIGTERM);
      // Five seconds instead of the usual minute, because the lock is still held: only the signal
      // can end the wait.
      ASSERT_TRUE(program.wait(5000, &run)) << "an interrupt ends the wait at once";
      EXPECT_EQ(run.exitStatus, 143) << run.err;
      EXPECT_TRUE(contains(run.err, "Der Lauf wurde abgebrochen (SIGTERM). In die Ergebnisdatei wurde nichts"))
          << run.err;
      EXPECT_EQ(fileSize(path), 0);
    } else {
      // Closing the descriptor releases the lock, and the waiting run goes on to write 1 + 5 * 11
      // = 56 lines. The -1 keeps the close at the end of the loop from closing the same number
      // twice.
      close(other);
      other = -1;
      ASSERT_TRUE(program.wait(TimeoutMs, &run));
      EXPECT_EQ(run.exitStatus, 0) << run.err;
      EXPECT_EQ(splitLines(readFile(path)).size(), 1u + 5 * 11);
    }
    if (other >= 0) close(other);
  }
}

// A tree list in UTF-16, as an editor may save it.
std::string utf16(const std::string& text, bool littleEndian) {
  // Starts with the byte order mark, then gives each character a zero byte as its high half, which
  // is right for the ASCII text of tree lines. The digit 1 becomes 31 00 in little endian and 00
  // 31 in big endian.
  std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (char c : text) {
    out += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
  }
  return out;
}

TEST(Faults, InputThatIsNoTextGivesWholeRowsAndASuccessfulRun) {
  RunDir dir(0);
  std::string trees = treeLine(1, 1, 30, 25) + treeLine(2, 5, 35, 28, 1) + treeLine(3, 9, 12, 10, 0, 1);
  std::mt19937 random(1);
  std::string noise(1 << 20, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  // Mixes line ends that do not belong together: a short line with a doubled CR, bare LFs, a tree
  // line without its CR LF (the first 80 characters) closed by a lone CR, then 70000 tabs and
  // bytes that are not valid UTF-8.
  std::string oddEnds = "     1         11  20.0\r\r\n\n\r" + treeLine(1, 2, 25, 20).substr(0, 80) + "\r" +
                        std::string(70000, '\t') + "\n\x1A\x7F\xE4\xFF";
  struct Input {
    std::string name;
    std::string bytes;
  };
  // The leading letters put the files in the order of this list, which the check of row i against
  // inputs[i / 11] relies on. The normal file at the end shows that what came before does not
  // disturb later files.
  std::vector<Input> inputs = {
      {"A_binaer.bin", noise},
      {"B_utf16le.txt", utf16(trees, true)},
      {"C_utf16be.txt", utf16(trees, false)},
      {"D_nullen.bin", std::string(1 << 16, '\0')},
      {"E_nur_cr.txt", std::string(10000, '\r')},
      {"F_enden.txt", oddEnds},
      {"G_leer.txt", ""},
      {"H_normal.txt", trees},
  };
  for (const Input& input : inputs) writeFile(dir.data + "/" + input.name, input.bytes);
  RunResult run = runBiomasse({"--display", "none", "Data"}, dir.root.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::string table = readFile(dir.data + "/" + Table);
  EXPECT_EQ(tableProblem(table), "");
  std::vector<std::string> rows = rowsOf(table);
  // Each input gives eleven rows, the empty file included: 8 * 11 = 88. Row 12, for example,
  // belongs to the second file and must carry period 1 again.
  ASSERT_EQ(rows.size(), inputs.size() * 11);
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].substr(0, 40));
    std::vector<std::string> fields = splitFields(rows[i]);
    // The table holds at most ten characters of the file name, so B_utf16le.txt appears as
    // "B_utf16le.".
    EXPECT_EQ(fields[0], inputs[i / 11].name.substr(0, 10));
    EXPECT_EQ(fields[1], std::to_string(i % 11 + 1));
  }
  for (const char* name : {"B_utf16le.txt", "C_utf16be.txt"}) {
    EXPECT_TRUE(contains(run.err, std::string("Data/") + name)) << "a warning names " << name << "\n" << run.err;
  }
}

// The run's own start and end of a line that is otherwise one GiB of filler:
// the fields the run reads come from the first 24 and the last 54 characters.
TEST(Faults, LineOfOneGibibyteIsReadByItsFieldsInBoundedMemory) {
  RunDir dir(0);
  if (freeSpace(dir.data) < 3 * GiB) GTEST_SKIP() << "less than 3 GiB free in " << dir.data;
  std::string line = treeLine(1, 5, 42.5, 31.0, 1, 0);  // 80 characters and CR LF
  std::string after = treeLine(2, 1, 20, 18);
  writeFile(dir.data + "/Kurz.txt", line + after);
  // The same 80 characters as in Kurz.txt, split after the 24th with the filler in between. Both
  // files end with the same second line, which shows that reading finds the next line again after
  // the long one.
  ASSERT_TRUE(writeLargeFile(dir.data + "/Lang.txt", line.substr(0, 24), GiB, 'x', line.substr(24) + after));

  int64_t peakKiB = 0;
  ProgramSetup setup;
  setup.peakMemoryKiB = &peakKiB;
  RunResult run = runProgramWithSetup(BIOMASSE_BINARY, {"-j", "2", "--display", "none", "Data"}, dir.root.path(),
                                      setup);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::vector<std::string> rows = rowsOf(readFile(dir.data + "/" + Table));
  // Kurz.txt sorts before Lang.txt, so rows 0 to 10 are the short file's and rows 11 to 21 the
  // long one's.
  ASSERT_EQ(rows.size(), 22u);
  for (int period = 0; period < 11; ++period) {
    SCOPED_TRACE(period + 1);
    std::vector<std::string> shortRow = splitFields(rows[static_cast<size_t>(period)]),
                             longRow = splitFields(rows[static_cast<size_t>(11 + period)]);
    EXPECT_EQ(longRow[0], "Lang.txt");
    // Compares fields 1 to 102. Field 0 is the file name, and field 103 is the run time, which
    // differs from file to file.
    EXPECT_TRUE(std::equal(shortRow.begin() + 1, shortRow.begin() + 103, longRow.begin() + 1))
        << "the long line counts as the same tree";
    // Only periods 1 and 2 have a tree. A value other than "0" there rules out that the two files
    // agree merely because neither tree was read.
    if (period < 2) {
      EXPECT_NE(longRow[3], "0");
    }
  }
  expectBoundedMemory(peakKiB, "with a line of 1 GiB");
}

TEST(Faults, TenMillionLinesGiveTheRowsOfTheirTreesInBoundedMemory) {
  RunDir dir(0);
  if (freeSpace(dir.data) < 3 * GiB) GTEST_SKIP() << "less than 3 GiB free in " << dir.data;
  // Eleven periods in ascending order, each a cycle of 50 different trees.
  constexpr int64_t LineCount = 10'000'000;
  std::string bytes;
  // A tree line has 80 characters plus CR LF, so 82 bytes for each line. Reserving about 820 MB at
  // once avoids repeated copying as the text grows.
  bytes.reserve(static_cast<size_t>(LineCount) * 82);
  for (int period = 1; period <= 11; ++period) {
    std::vector<std::string> trees;
    for (int t = 0; t < 50; ++t) {
      trees.push_back(treeLine(period, 1 + t % 9, 10.0 + t + period, 12.0 + t * 0.5 + period, t % 7 == 0, t % 11 == 0));
    }
    // Spreads the remainder over the first periods: 10,000,000 / 11 is 909,090 with 10 left over,
    // so periods 1 to 10 get 909,091 lines and period 11 gets 909,090, together exactly LineCount.
    int64_t lines = LineCount / 11 + (period <= LineCount % 11 ? 1 : 0);
    for (int64_t i = 0; i < lines; ++i) bytes += trees[static_cast<size_t>(i % 50)];
  }
  writeFile(dir.data + "/Zehn.txt", bytes);
  biomasse::FileRows expected;
  // The expected rows come from calling the row computation directly on the same bytes, so the
  // test checks that the program's way of reading a large file changes nothing in the result.
  biomasse::computeFileRows(biomasse::Precision::Legacy, bytes, "Zehn.txt", &expected);
  bytes = std::string();

  int64_t peakKiB = 0;
  ProgramSetup setup;
  setup.peakMemoryKiB = &peakKiB;
  RunResult run = runProgramWithSetup(BIOMASSE_BINARY, {"--display", "none", "Data"}, dir.root.path(), setup);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::vector<std::string> rows = rowsOf(readFile(dir.data + "/" + Table));
  ASSERT_EQ(rows.size(), 11u);
  for (int period = 0; period < 11; ++period) {
    const std::string& start = expected.rowStarts[static_cast<size_t>(period)];
    // Compares only as many characters as the expected start has; what follows it in the row is
    // not checked.
    EXPECT_EQ(rows[static_cast<size_t>(period)].substr(0, start.size()), start) << "period " << period + 1;
  }
  expectBoundedMemory(peakKiB, "with 10 million lines");
}

TEST(Faults, HundredThousandFilesAreListedAndReadInBoundedMemory) {
  RunDir dir(0);
  constexpr int FileCount = 100'000;
  for (int i = 0; i < FileCount; ++i) {
    char name[32];
    // Zero padding makes the order by name the same as the order by number, so the first 2500
    // files are F000000 to F002499. The leading slash joins the name to the directory.
    std::snprintf(name, sizeof name, "/F%06d.txt", i);
    writeFile(dir.data + name, treeLine(1 + i % 11, 1 + i % 9, 20.0 + i % 30, 18.0));
  }
  struct Case {
    std::vector<std::string> args;
    std::string summary;
    bool warnsOfTheLimit;
  };
  // All of them first (the table to /dev/null, so that no table lies in the
  // directory yet), then the first 2500 into the table.
  std::vector<Case> cases = {
      {{"--display", "none", "-n", "100000", "-o", "/dev/null", "Data"},
       "100000 Dateien verarbeitet, 1100000 Zeilen geschrieben",
       false},
      {{"--display", "none", "Data"}, "2500 Dateien verarbeitet, 27500 Zeilen geschrieben", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    int64_t peakKiB = 0;
    ProgramSetup setup;
    setup.peakMemoryKiB = &peakKiB;
    RunResult run = runProgramWithSetup(BIOMASSE_BINARY, c.args, dir.root.path(), setup);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(contains(run.err, c.summary)) << run.err;
    // Compares two truth values, so the warning must appear in the limited run and must be absent
    // when -n covers all files. 97500 is 100000 less the 2500 processed.
    EXPECT_EQ(contains(run.err, "verarbeitet werden nur die ersten 2500 (--max-files), 97500 bleiben"),
              c.warnsOfTheLimit)
        << run.err;
    expectBoundedMemory(peakKiB, "for " + c.summary);
  }
  std::vector<std::string> rows = rowsOf(readFile(dir.data + "/" + Table));
  ASSERT_EQ(rows.size(), 2500u * 11);
  // The names are cut to ten characters, which leaves "F000000.tx" of F000000.txt. First and last
  // row together show which part of the listing was taken.
  EXPECT_EQ(splitFields(rows.front())[0], "F000000.tx");
  EXPECT_EQ(splitFields(rows.back())[0], "F002499.tx");
}

// Under every address-space limit from the least the program starts with up,
// a run ends with its table whole or with the message of exhausted memory:
// never an abort, never a temporary file left. The limits where a worker or
// the table's writer is the first to run out are among them (an exception
// there once ended the program, and a sink destroyed with its writer still
// busy called a function of its own that was gone).
TEST(Faults, EveryAddressSpaceLimitEndsTheRunWithItsStatus) {
  if (!MemoryIsMeasurable) GTEST_SKIP() << "AddressSanitizer cannot start under ulimit -v";
  RunDir dir(3);
  auto limited = [&](int64_t kib, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"-c", "ulimit -v " + std::to_string(kib) + "; exec \"$0\" \"$@\"", BIOMASSE_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram("/bin/sh", all, dir.root.path());
  };
  int64_t floor = 0;
  for (int64_t kib = 4096; kib <= 262144 && floor == 0; kib += 1024) {
    if (limited(kib, {"--version"}).exitStatus == 0) floor = kib;
  }
  ASSERT_GT(floor, 0);
  const std::vector<std::vector<std::string>> forms = {
      {"--display", "none", "-q", "-j", "4", "-o", "t.txt", "Data"},
      {"--display", "none", "-q", "-j", "4", "--format", "csv", "-o", "t.csv", "--trees", "b.csv", "--log", "l.txt",
       "--report", "r.html", "Data"}};
  for (const std::vector<std::string>& form : forms) {
    int outOfMemory = 0, whole = 0;
    for (int64_t kib = floor; kib <= floor + 65536; kib += 64) {
      RunResult run = limited(kib, form);
      ASSERT_TRUE(run.exitStatus == 0 || run.exitStatus == 1) << kib << " KiB: " << run.exitStatus << " " << run.err;
      if (run.exitStatus == 1 && contains(run.err, "fehlt Arbeitsspeicher")) ++outOfMemory;
      if (run.exitStatus == 0) ++whole;
      for (const char* output : {"t.txt", "t.csv", "b.csv", "l.txt", "r.html"}) {
        EXPECT_TRUE(temporaryFilesOf(dir.root / output).empty()) << kib << " KiB: " << output;
      }
    }
    EXPECT_GT(outOfMemory, 0) << "no limit made the run run out of memory";
    EXPECT_GT(whole, 0) << "no limit let the run end";
  }
}

}  // namespace
