// Durability, end to end: a table that an earlier run left cut in the middle
// of a line, by a power loss, SIGKILL or an editor that saves without a final
// line end. The next run keeps every byte there is, ends the cut line, and
// appends its own header and rows intact.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <random>
#include <thread>

#include "e2e_support.h"

using namespace e2e;

namespace {

constexpr int TimeoutMs = 60000;

// What a run must have appended to a table that held `before`: a line end
// where `before` stops inside a line, then a whole run equal (but for the run
// times) to `reference`.
void expectRunAppendedWhole(const std::string& table, const std::string& before, const std::string& reference) {
  ASSERT_EQ(table.compare(0, before.size(), before), 0) << "every byte that was there is kept";
  std::string lineEnd = before.empty() || before.back() == '\n' ? "" : before.back() == '\r' ? "\n" : "\r\n";
  ASSERT_GE(table.size(), before.size() + lineEnd.size());
  EXPECT_EQ(table.substr(before.size(), lineEnd.size()), lineEnd);
  std::string run = table.substr(before.size() + lineEnd.size());
  EXPECT_EQ(tableProblem(run), "");
  EXPECT_EQ(linesWithoutRunTime(run), linesWithoutRunTime(reference));
  for (const std::string& line : splitLines(table)) {
    EXPECT_TRUE(line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) << "a whole line: " << line;
  }
}

struct RunDir : PlotDir {
  std::string table = root / "tabelle.txt";
  std::string reference;  // the table of one whole run
  explicit RunDir(int plots) : PlotDir(plots) {
    RunResult run = runBiomasse({"--display", "none", "-o", root / "referenz.txt", "Data"}, root.path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    reference = readFile(root / "referenz.txt");
  }
  RunResult append() { return runBiomasse({"--display", "none", "-j", "2", "-o", table, "Data"}, root.path()); }
};

TEST(Durability, TableCutAtAnyByteGetsALineEndAndAWarningBeforeTheNextRun) {
  RunDir dir(5);
  std::mt19937 random(3);
  const std::string& whole = dir.reference;
  std::vector<size_t> cuts = {whole.size() - 1, whole.size() - 2};  // before the LF, before the CR
  for (int i = 0; i < 6; ++i) cuts.push_back(std::uniform_int_distribution<size_t>(1, whole.size() - 3)(random));
  for (size_t cut : cuts) {
    SCOPED_TRACE("cut at byte " + std::to_string(cut));
    std::string before = whole.substr(0, cut);
    writeFile(dir.table, before);
    RunResult run = dir.append();
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(
        run.err.find("Warnung: Die Ergebnisdatei \u201E" + dir.table + "\u201C endete nicht mit einem Zeilenende"),
        std::string::npos)
        << run.err;
    expectRunAppendedWhole(readFile(dir.table), before, dir.reference);
  }
  // A table that ends with its line end needs nothing and gets no warning.
  writeFile(dir.table, whole);
  RunResult run = dir.append();
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err.find("Zeilenende"), std::string::npos) << run.err;
  expectRunAppendedWhole(readFile(dir.table), whole, dir.reference);
}

TEST(Durability, RunKilledAtAnyMomentLeavesATableTheNextRunAppendsToWhole) {
  RunDir dir(400);
  std::mt19937 random(9);
  for (int attempt = 0; attempt < 8; ++attempt) {
    int delayMs = std::uniform_int_distribution<int>(0, 200)(random);
    SCOPED_TRACE("SIGKILL after " + std::to_string(delayMs) + " ms");
    writeFile(dir.table, "");
    {
      BackgroundProgram program(BIOMASSE_BINARY, {"-j", "4", "--display", "none", "-o", dir.table, "Data"},
                                dir.root.path(), {});
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      program.kill(SIGKILL);
      RunResult killed;
      ASSERT_TRUE(program.wait(TimeoutMs, &killed));
    }
    std::string before = readFile(dir.table);
    // What the killed run left: whole lines of a run, perhaps one cut short.
    std::string complete = before.substr(0, before.rfind('\n') + 1);
    EXPECT_EQ(tableProblem(complete), "");
    RunResult run = dir.append();
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    expectRunAppendedWhole(readFile(dir.table), before, dir.reference);
  }
}

}  // namespace
