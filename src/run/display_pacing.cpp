/*
 * Thins the run's progress down to one pass screen per frame interval: taking notes each file and
 * draws it only when one is due, and finish makes up for a last file that was not drawn.
 */
#include "run/display_pacing.h"

#include "output/number_format.h"
#include "run/messages.h"

namespace biomasse {

void DisplayPacing::start(int64_t fileCount) {
  fileCount_ = fileCount;
  lastFrame_ = clock_.nowMs();
  shownIndex_ = lastIndex_ = -1;
}

void DisplayPacing::taking(int64_t index) {
  lastIndex_ = index;
  uint32_t now = clock_.nowMs();
  // Unsigned subtraction survives the wrap of the millisecond count: from 4294967290 to 94 it
  // gives 100.
  if (static_cast<int32_t>(now - lastFrame_) >= display_.frameIntervalMs()) {
    show(index);
    lastFrame_ = now;
  }
}

void DisplayPacing::finish(bool completed) {
  if (lastIndex_ != shownIndex_ || (!completed && lastIndex_ >= 0)) show(lastIndex_);
}

void DisplayPacing::show(int64_t index) {
  const double elapsedMs = clock_.now();
  PassScreen screen;
  screen.fileNumber = formatDisplayNumber(static_cast<double>(index) + 1.0);
  screen.elapsedSeconds = formatDisplayNumber(elapsedMs / 1000.0);
  screen.progress = formatDisplayNumber(static_cast<double>(index) * 100.0 / static_cast<double>(fileCount_));
  screen.statusLine = messages::statusLine(index + 1, fileCount_, elapsedMs);
  display_.showPass(screen);
  shownIndex_ = index;
}

}  // namespace biomasse
