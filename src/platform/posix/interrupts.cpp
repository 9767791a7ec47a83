// Interrupts on POSIX: SIGINT, SIGTERM and SIGHUP only set a flag while an
// InterruptScope lives; SIGXFSZ is ignored meanwhile.
#include <signal.h>
#include <time.h>

#include <atomic>
#include <string>

#include "platform/posix/posix.h"
#include "platform/system.h"

namespace biomasse {

namespace {

constexpr int InterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int SignalCount = sizeof InterruptSignals / sizeof InterruptSignals[0];

std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch lock-free atomics");

extern "C" void onInterrupt(int signal) {
  int none = 0;
  received.compare_exchange_strong(none, signal);
}

class SignalInterrupts : public Interrupts {
 public:
  int received() override { return posix::receivedInterrupt(); }
  std::string name(int interrupt) override {
    switch (interrupt) {
      case SIGINT:
        return "Strg+C";
      case SIGTERM:
        return "SIGTERM";
      case SIGHUP:
        return "Terminal geschlossen";
      default:
        break;
    }
    return "Signal " + std::to_string(interrupt);
  }
  // As a shell reports a process ended by the signal.
  int exitStatus(int interrupt) override { return 128 + interrupt; }
};

}  // namespace

int posix::receivedInterrupt() { return received.load(std::memory_order_relaxed); }

struct InterruptScope::State {
  SignalInterrupts interrupts;
  struct sigaction previous[SignalCount];
  struct sigaction previousFileSize;
  bool active = false;
};

InterruptScope::InterruptScope() : state_(std::make_unique<State>()) {
  received.store(0);
  struct sigaction action = {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  // SA_RESTART: reads and writes go on across the signal; whoever waits
  // (for the lock, say) polls the flag.
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < SignalCount; ++i) sigaction(InterruptSignals[i], &action, &state_->previous[i]);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &state_->previousFileSize);
  state_->active = true;
}

InterruptScope::~InterruptScope() { end(); }

void InterruptScope::end() {
  if (!state_->active) return;
  state_->active = false;
  for (int i = 0; i < SignalCount; ++i) sigaction(InterruptSignals[i], &state_->previous[i], nullptr);
  sigaction(SIGXFSZ, &state_->previousFileSize, nullptr);
}

Interrupts& InterruptScope::interrupts() { return state_->interrupts; }

std::vector<InterruptKind> interruptKinds() {
  return {{"Strg+C", 128 + SIGINT},
          {"SIGTERM (kill)", 128 + SIGTERM},
          {"das Schlie\u00DFen des Terminals (SIGHUP)", 128 + SIGHUP}};
}

void sleepUnlessInterrupted(int ms) {
  if (posix::receivedInterrupt() != 0) return;
  struct timespec pause = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);  // EINTR on a signal is the early return we want
}

}  // namespace biomasse
