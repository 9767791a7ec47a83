// The run time that the rows and the screen show: milliseconds since the
// writing began, on the run's 32-bit millisecond clock. A legacy row carries
// the reading taken after the row before it (tick(), then elapsedMs()), so
// the first row of a run carries 0; now() reads the clock without keeping
// the reading. Used by one thread at a time (the one that takes the rows in
// order).
#pragma once

#include <cstdint>

#include "platform/file_system.h"

namespace biomasse {

class RunClock {
 public:
  explicit RunClock(Clock& clock) : clock_(clock), startMs_(clock.nowMs()) {}

  // Starts the count again from now; the last reading becomes 0.
  void restart() {
    startMs_ = clock_.nowMs();
    elapsedMs_ = 0.0;
  }
  double tick() { return elapsedMs_ = now(); }
  double now() { return static_cast<double>(static_cast<int32_t>(clock_.nowMs() - startMs_)); }
  double elapsedMs() const { return elapsedMs_; }
  uint32_t nowMs() { return clock_.nowMs(); }

 private:
  Clock& clock_;
  uint32_t startMs_;
  double elapsedMs_ = 0.0;
};

}  // namespace biomasse
