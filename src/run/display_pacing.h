// When the run shows its progress: a pass screen (the window's numbers and
// the terminal's status line) at most once per frame interval of the
// display, always the last file's before the run ends, and after an
// interrupt that one drawn again even when it is on the screen already (over
// the terminal's echo of the ^C).
//
// DisplayPacing owns the times and the file numbers shown; the display and
// the clock are the run's. Called by the run's thread only, the one that
// takes the files' rows in order, before each file is handed to the table
// (which may wait while the table's writes are held up).
#pragma once

#include <cstdint>

#include "display/display.h"
#include "run/run_clock.h"

namespace biomasse {

class DisplayPacing {
 public:
  DisplayPacing(Display& display, RunClock& clock) : display_(display), clock_(clock) {}

  // The writing begins: the first frame interval starts now.
  void start(int64_t fileCount);
  // File index (0-based) is about to be taken.
  void taking(int64_t index);
  // The run's files are all taken (completed) or an interrupt stopped it.
  void finish(bool completed);

 private:
  void show(int64_t index);

  Display& display_;
  RunClock& clock_;
  int64_t fileCount_ = 0;
  uint32_t lastFrame_ = 0;
  int64_t shownIndex_ = -1, lastIndex_ = -1;
};

}  // namespace biomasse
