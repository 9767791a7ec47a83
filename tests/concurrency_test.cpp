// Several runs appending to one table at the same time: each run's lines
// stay together (its header, then all its rows in order), and reading the
// table is never held up while they write.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "e2e_support.h"
#include "plotgen.h"

using namespace e2e;

namespace {

constexpr int TimeoutMs = 120000;

TEST(Concurrency, RunsIntoOneTableStayWholeAndReadersAreNeverHeldUp) {
  constexpr int Runs = 8;
  constexpr int Plots = 400;
  PlotDir dir(Plots, {}, 5);
  const ScratchDir& root = dir.root;
  const std::string table = root / "Data/Zdatei_schreiben.txt";

  std::vector<std::unique_ptr<BackgroundProgram>> runs;
  for (int i = 0; i < Runs; ++i) {
    runs.push_back(std::make_unique<BackgroundProgram>(
        BIOMASSE_BINARY, std::vector<std::string>{"-j", "2", "--display", "none", "Data"}, root.path(), EnvChanges{}));
  }
  // Readers while the runs write: each must finish at once, and what it read
  // must stay the start of the table, which is only ever appended to.
  std::vector<std::string> seen;
  auto anyRunning = [&] {
    for (auto& run : runs) {
      if (run->running()) return true;
    }
    return false;
  };
  while (anyRunning()) {
    BackgroundProgram reader("/bin/cat", {table}, "", {});
    RunResult read;
    ASSERT_TRUE(reader.wait(5000, &read)) << "a reader was held up";
    if (read.exitStatus == 0) seen.push_back(read.out);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  int waited = 0;
  for (auto& run : runs) {
    RunResult result;
    ASSERT_TRUE(run->wait(TimeoutMs, &result));
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    if (result.err.find("wird gerade von einem anderen Lauf beschrieben") != std::string::npos) ++waited;
  }
  EXPECT_GT(waited, 0) << "the runs did not overlap, so the test proves nothing";
  EXPECT_FALSE(seen.empty());

  std::string bytes = readFile(table);
  EXPECT_EQ(tableProblem(bytes), "");
  for (const std::string& early : seen) {
    EXPECT_EQ(bytes.compare(0, early.size(), early), 0) << "a reader saw bytes that are no longer there";
  }
  // Whole runs, one after the other: a header, then Plots * 11 rows in
  // listing order, the same rows in every run.
  std::vector<std::string> lines = splitLines(bytes);
  ASSERT_EQ(lines.size(), static_cast<size_t>(Runs) * (1 + Plots * 11));
  std::vector<std::string> firstRun;
  for (int run = 0; run < Runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    size_t start = static_cast<size_t>(run) * (1 + Plots * 11);
    ASSERT_EQ(lines[start].rfind("Plot Name\t", 0), 0u) << "a header begins every run";
    for (int row = 0; row < Plots * 11; ++row) {
      const std::string& line = lines[start + 1 + static_cast<size_t>(row)];
      std::vector<std::string> fields = splitFields(line);
      char plot[16];
      std::snprintf(plot, sizeof plot, "Plot_%05d", row / 11 + 1);
      ASSERT_EQ(fields[0], plot) << "line " << start + 2 + static_cast<size_t>(row);
      ASSERT_EQ(fields[1], std::to_string(row % 11 + 1)) << "line " << start + 2 + static_cast<size_t>(row);
      if (run == 0) {
        firstRun.push_back(withoutRunTime(line));
      } else {
        ASSERT_EQ(withoutRunTime(line), firstRun[static_cast<size_t>(row)]);
      }
    }
  }
}

}  // namespace
