#include "display/start_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace biomasse {
namespace {

// How each kind of start looks to the program, and what it gets.
TEST(StartRule, OnlyADoubleClickGetsTheWindowThatWaits) {
  // terminal, own console, console visible, hidden, handles given, parent explorer.exe
  struct Case {
    std::string start;
    StartFacts facts;
    AutoDisplay shown;
  };
  const std::vector<Case> cases = {
      {"double-click in Explorer", {true, true, true, false, false, true}, AutoDisplay::Window},
      {"a folder dropped on the program", {true, true, true, false, false, true}, AutoDisplay::Window},
      {"cmd or PowerShell, or a Linux terminal", {true, false, true, false, false, false}, AutoDisplay::StatusLine},
      {"cmd with standard error redirected", {false, false, true, false, false, false}, AutoDisplay::Silent},
      {"R system2 from Rgui: a hidden console of its own",
       {true, true, false, true, false, false},
       AutoDisplay::Silent},
      {"a hidden console, even with Explorer as parent", {true, true, false, true, false, true}, AutoDisplay::Silent},
      {"SW_HIDE asked for, the console's window not hidden yet",
       {true, true, true, true, false, true},
       AutoDisplay::StatusLine},
      {"Explorer, but the standard handles given", {true, true, true, false, true, true}, AutoDisplay::StatusLine},
      {"CREATE_NO_WINDOW: a console without a window", {true, true, false, false, false, true}, AutoDisplay::Silent},
      {"a program's own pipes as standard handles", {false, true, true, false, true, true}, AutoDisplay::Silent},
      {"a new visible console from pythonw or a scheduled task",
       {true, true, true, false, false, false},
       AutoDisplay::StatusLine},
      {"Python's subprocess in a console: the console is shared",
       {true, false, true, false, false, false},
       AutoDisplay::StatusLine},
      {"cron, or R on Linux: no terminal", {false, false, false, false, false, false}, AutoDisplay::Silent},
  };
  for (const Case& c : cases) EXPECT_EQ(chooseAutoDisplay(c.facts), c.shown) << c.start;
}

}  // namespace
}  // namespace biomasse
