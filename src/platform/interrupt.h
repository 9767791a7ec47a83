// Interruption of a run by the user or the system: SIGINT, SIGTERM, SIGHUP.
//
// While an InterruptScope lives, those signals no longer end the process;
// they only set a flag that the run polls at safe points (between two
// pieces written to the result table), so that the table always ends with a
// whole line. The scope also ignores SIGXFSZ, so that a file-size limit
// (ulimit -f) shows as a failed write (EFBIG) that the run can clean up
// after, instead of killing the process in the middle of a row. Ending the
// scope puts the previous dispositions back. One scope at a time.
#pragma once

namespace biomasse {

class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

  // Puts the previous dispositions back now (idempotent); a signal that
  // arrived before stays recorded.
  void end();

 private:
  bool active_ = false;
};

// The first interrupting signal received since the scope began, or 0.
// Async-signal-safe; any thread may ask.
int interruptSignal();

// "SIGINT", "SIGTERM", "SIGHUP", or "Signal N".
const char* signalName(int signal);

// Sleeps for up to ms milliseconds; returns early when a signal arrives.
void sleepUnlessInterrupted(int ms);

}  // namespace biomasse
