#include "display/display.h"
#include "display/start_rule.h"
#include "display/window_display.h"
#include "platform/system.h"

namespace biomasse {

std::unique_ptr<Display> makeDisplay(const DisplayOptions& options, WindowFailure* failure) {
  switch (options.mode) {
    case DisplayMode::Window:
      return makeWindowDisplay(options, failure);
    case DisplayMode::Terminal:
      return makeTerminalDisplay(options);
    case DisplayMode::None:
      return makeSilentDisplay(options.quiet);
    case DisplayMode::Auto:
      break;
  }
  // The window for a double-click where there is a desktop, else quietly the
  // plain displays.
  AutoDisplay shown = chooseAutoDisplay(startFacts());
  if (shown == AutoDisplay::Window && desktopAvailable()) {
    WindowFailure ignored;
    if (std::unique_ptr<Display> window = makeWindowDisplay(options, &ignored)) return window;
  }
  if (standardErrorIsTerminal()) return makeTerminalDisplay(options);
  return makeSilentDisplay(options.quiet);
}

}  // namespace biomasse
