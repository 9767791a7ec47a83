// When the progress is shown: at most once per frame interval, the last
// file's always, and after an interrupt drawn again.
#include "run/display_pacing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/fake_file_system.h"

namespace biomasse {
namespace {

// Keeps each pass as file number and progress, so that a case can state the expected screens as
// short texts.
class PassDisplay : public Display {
 public:
  void showStart(const std::string&) override {}
  void showPass(const PassScreen& screen) override { passes.push_back(screen.fileNumber + " " + screen.progress); }
  int frameIntervalMs() const override { return 100; }
  void showMessage(const std::string&) override {}
  void showError(const std::string&) override {}
  void showFinished(const EndScreen&) override {}
  void waitForClose() override {}
  std::vector<std::string> passes;
};

TEST(DisplayPacing, AFrameAtMostPerIntervalAndTheLastFileAlways) {
  struct Case {
    const char* name;
    uint32_t stepMs;  // clock readings apart
    bool completed;
    std::vector<std::string> passes;
  };
  // The progress counts the files before the one shown: the fourth of four gives 3 * 100 / 4 = 75.
  // With a step of 0 no interval elapses, so the one pass comes from finish; with 100 a frame is
  // due at each file, and finish adds a pass only after an interrupt.
  const Case cases[] = {
      {"a fast run shows only its last file", 0, true, {"4 75"}},
      {"a slow run shows every file", 100, true, {"1 0", "2 25", "3 50", "4 75"}},
      {"an interrupt draws the last one again", 100, false, {"1 0", "2 25", "3 50", "4 75", "4 75"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeClock clock;
    clock.stepMs = c.stepMs;
    RunClock runClock(clock);
    PassDisplay display;
    DisplayPacing pacing(display, runClock);
    pacing.start(4);
    for (int64_t i = 0; i < 4; ++i) pacing.taking(i);
    pacing.finish(c.completed);
    EXPECT_EQ(display.passes, c.passes);
  }
  testing::FakeClock clock;
  RunClock runClock(clock);
  PassDisplay display;
  DisplayPacing pacing(display, runClock);
  // Without a file the last index stays -1, so even an interrupt draws nothing and show never
  // divides by the count of 0.
  pacing.start(0);
  pacing.finish(false);
  EXPECT_TRUE(display.passes.empty()) << "no file, no pass";
}

}  // namespace
}  // namespace biomasse
