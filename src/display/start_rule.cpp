#include "display/start_rule.h"

namespace biomasse {

AutoDisplay chooseAutoDisplay(const StartFacts& facts) {
  bool doubleClick = facts.ownConsole && facts.consoleWindowVisible && !facts.startedHidden &&
                     !facts.standardHandlesGiven && facts.startedByShell;
  if (doubleClick) return AutoDisplay::Window;
  // A console nobody sees (a program's hidden one) gets no status line either.
  if (facts.ownConsole && !facts.consoleWindowVisible) return AutoDisplay::Silent;
  return facts.standardErrorIsTerminal ? AutoDisplay::StatusLine : AutoDisplay::Silent;
}

}  // namespace biomasse
