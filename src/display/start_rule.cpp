#include "display/start_rule.h"

namespace biomasse {

AutoDisplay chooseAutoDisplay(const StartFacts& facts) {
  // Explorer never hides the console it makes, so a window of its own is
  // enough; whether it is visible is not asked, since Windows Terminal's
  // pseudo console has a window that never is.
  bool doubleClick = facts.ownConsole && facts.consoleHasWindow && !facts.startedHidden &&
                     !facts.standardHandlesGiven && facts.startedByShell;
  if (doubleClick) return AutoDisplay::Window;
  // A console nobody sees (a program's hidden one, or none with a window)
  // gets no status line either; a terminal's pseudo console is seen.
  bool consoleSeen = facts.consoleHasWindow && (facts.consoleWindowVisible || facts.pseudoConsole);
  if (facts.ownConsole && !consoleSeen) return AutoDisplay::Silent;
  return facts.standardErrorIsTerminal ? AutoDisplay::StatusLine : AutoDisplay::Silent;
}

}  // namespace biomasse
