#include "display/start_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace biomasse {
namespace {

// The facts of a start, named; every one false unless listed.
enum Fact { Terminal, Own, Window, Visible, Pseudo, Hidden, Handles, Explorer };
StartFacts facts(std::initializer_list<Fact> list) {
  StartFacts f;
  for (Fact fact : list) {
    switch (fact) {
      case Terminal:
        f.standardErrorIsTerminal = true;
        break;
      case Own:
        f.ownConsole = true;
        break;
      case Window:
        f.consoleHasWindow = true;
        break;
      case Visible:
        f.consoleWindowVisible = true;
        break;
      case Pseudo:
        f.pseudoConsole = true;
        break;
      case Hidden:
        f.startedHidden = true;
        break;
      case Handles:
        f.standardHandlesGiven = true;
        break;
      case Explorer:
        f.startedByShell = true;
        break;
    }
  }
  return f;
}

// How each kind of start looks to the program, and what it gets.
TEST(StartRule, OnlyADoubleClickGetsTheWindowThatWaits) {
  struct Case {
    std::string start;
    StartFacts facts;
    AutoDisplay shown;
  };
  const std::vector<Case> cases = {
      {"double-click in Explorer", facts({Terminal, Own, Window, Visible, Explorer}), AutoDisplay::Window},
      {"a folder dropped on the program", facts({Terminal, Own, Window, Visible, Explorer}), AutoDisplay::Window},
      {"double-click with Windows Terminal as the default terminal: a pseudo console",
       facts({Terminal, Own, Window, Pseudo, Explorer}), AutoDisplay::Window},
      {"cmd or PowerShell, or a Linux terminal", facts({Terminal, Window, Visible}), AutoDisplay::StatusLine},
      {"cmd or PowerShell in a Windows Terminal tab", facts({Terminal, Window, Pseudo}), AutoDisplay::StatusLine},
      {"a Windows Terminal tab started with the program itself (wt biomasse.exe)",
       facts({Terminal, Own, Window, Pseudo}), AutoDisplay::StatusLine},
      {"cmd with standard error redirected", facts({Window, Visible}), AutoDisplay::Silent},
      {"R system2 from Rgui: a hidden console of its own", facts({Terminal, Own, Window, Hidden}), AutoDisplay::Silent},
      {"a hidden console, even with Explorer as parent", facts({Terminal, Own, Window, Hidden, Explorer}),
       AutoDisplay::Silent},
      {"a hidden pseudo console, even with Explorer as parent",
       facts({Terminal, Own, Window, Pseudo, Hidden, Explorer}), AutoDisplay::StatusLine},
      {"SW_HIDE asked for, the console's window not hidden yet",
       facts({Terminal, Own, Window, Visible, Hidden, Explorer}), AutoDisplay::StatusLine},
      {"Explorer, but the standard handles given", facts({Terminal, Own, Window, Visible, Handles, Explorer}),
       AutoDisplay::StatusLine},
      {"CREATE_NO_WINDOW: a console without a window", facts({Terminal, Own, Explorer}), AutoDisplay::Silent},
      {"CREATE_NO_WINDOW from a program", facts({Terminal, Own}), AutoDisplay::Silent},
      {"a program's own pipes as standard handles", facts({Own, Window, Visible, Handles, Explorer}),
       AutoDisplay::Silent},
      {"a new visible console from pythonw or a scheduled task", facts({Terminal, Own, Window, Visible}),
       AutoDisplay::StatusLine},
      {"the Task Scheduler with nobody logged on: a console not on any screen", facts({Terminal, Own, Window}),
       AutoDisplay::Silent},
      {"Python's subprocess in a console: the console is shared", facts({Terminal, Window, Visible}),
       AutoDisplay::StatusLine},
      {"cron, or R on Linux: no terminal", facts({}), AutoDisplay::Silent},
  };
  for (const Case& c : cases) EXPECT_EQ(chooseAutoDisplay(c.facts), c.shown) << c.start;
}

}  // namespace
}  // namespace biomasse
