#include "platform/interrupt.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace biomasse {
namespace {

void (*currentHandler(int signal))(int) {
  struct sigaction action;
  sigaction(signal, nullptr, &action);
  return action.sa_handler;
}

TEST(Interrupt, SignalsAreRecordedWhileTheScopeLivesAndEndTheProcessAfterIt) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalName(signal));
    auto before = currentHandler(signal);
    auto beforeFileSize = currentHandler(SIGXFSZ);
    {
      InterruptScope interrupts;
      EXPECT_EQ(interruptSignal(), 0);
      raise(signal);  // would end the test program without the scope
      EXPECT_EQ(interruptSignal(), signal);
      raise(SIGINT);
      EXPECT_EQ(interruptSignal(), signal) << "the first signal is the one reported";
      EXPECT_EQ(currentHandler(SIGXFSZ), SIG_IGN);
    }
    EXPECT_EQ(currentHandler(signal), before);
    EXPECT_EQ(currentHandler(SIGXFSZ), beforeFileSize);
    InterruptScope next;
    EXPECT_EQ(interruptSignal(), 0) << "a new scope starts afresh";
  }
}

TEST(Interrupt, SignalNames) {
  EXPECT_STREQ(signalName(SIGINT), "SIGINT");
  EXPECT_STREQ(signalName(SIGTERM), "SIGTERM");
  EXPECT_STREQ(signalName(SIGHUP), "SIGHUP");
  EXPECT_STREQ(signalName(SIGUSR1), "Signal 10");
}

}  // namespace
}  // namespace biomasse
