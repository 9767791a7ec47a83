// The run for a library caller: its polling of the caller's interrupt, out
// of memory at the boundary, failures and warnings without prefixes, and the
// areas given by name as the run's messages name them.
#include "embed/embedded_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include "platform/testing/fake_file_system.h"
#include "plotgen.h"

namespace biomasse {
namespace {

using testing::FakeClock;
using testing::FakeFileSystem;

// The plots are Data/Plot_1.txt up to the given count, and the number is also passed to the
// generator.
void addPlots(FakeFileSystem& fs, int count) {
  fs.addDirectory("Data");
  for (int i = 1; i <= count; ++i) {
    fs.addFile("Data/Plot_" + std::to_string(i) + ".txt", plotgen::generatePlot(static_cast<uint64_t>(i), {}));
  }
}

// The work ends early only through the flag, so status 130 proves that a true from poll reached
// the other thread.
TEST(RunPolling, PollsOnTheCallingThreadAndSetsTheFlagOnce) {
  FlagInterrupts interrupts;
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> polls{0};
  bool onCaller = true;
  RunStatus status = runPolling(
      [&] {
        // The loop is bounded at 2000 sleeps of 1 ms, so a flag that never comes makes the test
        // fail after some seconds instead of hanging.
        for (int i = 0; i < 2000 && !interrupts.received(); ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!interrupts.received()) return RunStatus{};
        return RunStatus::interrupted(interrupts.exitStatus(interrupts.received()), "gestoppt");
      },
      [&] {
        onCaller = onCaller && std::this_thread::get_id() == caller;
        // The first two polls return false and the third true. A fourth call would raise the
        // counter and break the check below.
        return ++polls >= 3;
      },
      interrupts, std::chrono::milliseconds(1));
  EXPECT_EQ(status.exitStatus, 130);
  EXPECT_TRUE(onCaller);
  EXPECT_EQ(polls.load(), 3);  // none after the flag is set
  EXPECT_EQ(interrupts.name(FlagInterrupts::UserInterrupt), "Strg+C");
}

TEST(RunPolling, TurnsOutOfMemoryIntoItsStatus) {
  FlagInterrupts interrupts;
  // The empty poll shows that a caller without an interrupt of its own can leave it out.
  RunStatus status = runPolling([]() -> RunStatus { throw std::bad_alloc(); }, {}, interrupts);
  EXPECT_EQ(status.kind, StatusKind::Exhausted);
  EXPECT_EQ(status.message.rfind("Nicht genug Arbeitsspeicher", 0), 0u) << status.message;
}

TEST(MemoryRun, StopsBeforeTheNextFileWhenPollAsks) {
  FakeFileSystem fs;
  FakeClock clock;
  // A thousand plots on one job, polled every millisecond, keep the run busy long enough for the
  // first poll to stop it.
  addPlots(fs, 1000);
  MemoryRunOptions options;
  options.dataDir = "Data";
  options.jobs = 1;
  options.pollInterval = std::chrono::milliseconds(1);
  MemoryRun run = runInMemory(options, fs, clock, [] { return true; });
  ASSERT_TRUE(run.interrupted);
  EXPECT_EQ(run.status.kind, StatusKind::Interrupted);
  EXPECT_EQ(run.status.exitStatus, 130);
  EXPECT_EQ(run.status.message.rfind("Der Lauf wurde abgebrochen (Strg+C)", 0), 0u) << run.status.message;
  // An interrupted run gives no partial table.
  EXPECT_FALSE(run.table);
}

TEST(MemoryRun, FailuresAndWarningsComeWithoutPrefix) {
  FakeFileSystem fs;
  FakeClock clock;
  addPlots(fs, 3);
  MemoryRunOptions options;
  // A directory the fake does not have ends the run with an input status, whose text must start
  // with the sentence itself.
  options.dataDir = "Fehlt";
  MemoryRun run = runInMemory(options, fs, clock, {});
  EXPECT_EQ(run.status.kind, StatusKind::Input);
  EXPECT_EQ(run.status.message.rfind("Das Datenverzeichnis \u201EFehlt\u201C", 0), 0u) << run.status.message;
  EXPECT_FALSE(run.table);

  options.dataDir = "Data";
  // Three plots against a limit of 2 give a warning and not a failure, so the status stays ok.
  options.maxFiles = 2;
  run = runInMemory(options, fs, clock, {});
  ASSERT_TRUE(run.status.ok());
  // Checked with ASSERT because the next line reads the first warning.
  ASSERT_FALSE(run.warnings.empty());
  EXPECT_EQ(run.warnings[0].message.rfind("Das Datenverzeichnis \u201EData\u201C enth\u00E4lt 3 Baumlisten", 0), 0u)
      << run.warnings[0].message;
}

TEST(MemoryRun, AreasByNameAreTheArgumentsInTheRunsMessages) {
  FakeFileSystem fs;
  FakeClock clock;
  addPlots(fs, 2);
  MemoryRunOptions options;
  options.dataDir = "Data";
  options.areas.kind = MemoryAreas::Kind::ByName;
  // Only one of the two plots gets an area. The message has to name both the argument and the file
  // left without one.
  options.areas.byName = {{"Plot_1", 0.5}};
  MemoryRun run = runInMemory(options, fs, clock, {});
  EXPECT_EQ(run.status.kind, StatusKind::Input);  // the areas do not fit the run
  EXPECT_NE(run.status.message.find("\u201Eareas\u201C"), std::string::npos) << run.status.message;
  EXPECT_NE(run.status.message.find("Plot_2.txt"), std::string::npos) << run.status.message;

  // The name with its extension fits as well as "Plot_1" without it, while "Plot_9" fits no file
  // and must only cause a warning.
  options.areas.byName.push_back({"Plot_2.txt", 2});
  options.areas.byName.push_back({"Plot_9", 2});
  run = runInMemory(options, fs, clock, {});
  ASSERT_TRUE(run.status.ok()) << run.status.message;
  ASSERT_EQ(run.table->areas().size(), 2u);
  // The areas follow the order of the files, so index 1 is Plot_2 with its 2 hectares.
  EXPECT_EQ(run.table->areas()[1].areaHa, 2);
  ASSERT_EQ(run.warnings.size(), 1u);  // the row no file takes
  EXPECT_NE(run.warnings[0].message.find("\u201Eareas\u201C"), std::string::npos) << run.warnings[0].message;
}

}  // namespace
}  // namespace biomasse
