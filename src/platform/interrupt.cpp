#include "platform/interrupt.h"

#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstdio>

namespace biomasse {

namespace {

constexpr int InterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int SignalCount = sizeof InterruptSignals / sizeof InterruptSignals[0];

std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch lock-free atomics");

struct sigaction previous[SignalCount];
struct sigaction previousFileSize;

extern "C" void onInterrupt(int signal) {
  int none = 0;
  received.compare_exchange_strong(none, signal);
}

}  // namespace

InterruptScope::InterruptScope() {
  received.store(0);
  struct sigaction action = {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  // SA_RESTART: reads and writes go on across the signal; whoever waits
  // (for the lock, say) polls interruptSignal().
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < SignalCount; ++i) sigaction(InterruptSignals[i], &action, &previous[i]);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &previousFileSize);
  active_ = true;
}

InterruptScope::~InterruptScope() { end(); }

void InterruptScope::end() {
  if (!active_) return;
  active_ = false;
  for (int i = 0; i < SignalCount; ++i) sigaction(InterruptSignals[i], &previous[i], nullptr);
  sigaction(SIGXFSZ, &previousFileSize, nullptr);
}

int interruptSignal() { return received.load(std::memory_order_relaxed); }

const char* signalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      break;
  }
  static thread_local char text[24];
  std::snprintf(text, sizeof text, "Signal %d", signal);
  return text;
}

void sleepUnlessInterrupted(int ms) {
  if (interruptSignal() != 0) return;
  struct timespec pause = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);  // EINTR on a signal is the early return we want
}

}  // namespace biomasse
