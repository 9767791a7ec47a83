#include <gtest/gtest.h>
#include <signal.h>

#include "platform/system.h"

namespace biomasse {
namespace {

void (*currentHandler(int signal))(int) {
  struct sigaction action;
  sigaction(signal, nullptr, &action);
  return action.sa_handler;
}

TEST(Interrupt, SignalsAreRecordedWhileTheScopeLivesAndEndTheProcessAfterIt) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    auto before = currentHandler(signal);
    auto beforeFileSize = currentHandler(SIGXFSZ);
    {
      InterruptScope scope;
      Interrupts& interrupts = scope.interrupts();
      SCOPED_TRACE(interrupts.name(signal));
      EXPECT_EQ(interrupts.received(), 0);
      raise(signal);  // would end the test program without the scope
      EXPECT_EQ(interrupts.received(), signal);
      raise(SIGINT);
      EXPECT_EQ(interrupts.received(), signal) << "the first signal is the one reported";
      EXPECT_EQ(interrupts.exitStatus(signal), 128 + signal);
      EXPECT_EQ(currentHandler(SIGXFSZ), SIG_IGN);
      scope.end();
      EXPECT_EQ(currentHandler(signal), before);
      EXPECT_EQ(interrupts.received(), signal) << "stays recorded after the end";
    }
    EXPECT_EQ(currentHandler(signal), before);
    EXPECT_EQ(currentHandler(SIGXFSZ), beforeFileSize);
    InterruptScope next;
    EXPECT_EQ(next.interrupts().received(), 0) << "a new scope starts afresh";
  }
}

TEST(Interrupt, SignalNames) {
  InterruptScope scope;
  Interrupts& interrupts = scope.interrupts();
  EXPECT_EQ(interrupts.name(SIGINT), "Strg+C");
  EXPECT_EQ(interrupts.name(SIGTERM), "SIGTERM");
  EXPECT_EQ(interrupts.name(SIGHUP), "Terminal geschlossen");
  EXPECT_EQ(interrupts.name(SIGUSR1), "Signal 10");
}

}  // namespace
}  // namespace biomasse
