#include <unistd.h>

#include "platform/display.h"
#include "platform/window_display.h"

namespace biomasse {

std::unique_ptr<Display> makeDisplay(const DisplayOptions& options, std::string* error) {
  switch (options.mode) {
    case DisplayMode::Window:
      return makeWindowDisplay(options, error);
    case DisplayMode::Terminal:
      return makeTerminalDisplay(options.quiet);
    case DisplayMode::None:
      return makeSilentDisplay(options.quiet);
    case DisplayMode::Auto:
      break;
  }
  // The window where there is a desktop, else quietly the plain displays.
  if (desktopAvailable()) {
    std::string ignored;
    if (std::unique_ptr<Display> window = makeWindowDisplay(options, &ignored)) return window;
  }
  if (isatty(STDERR_FILENO)) return makeTerminalDisplay(options.quiet);
  return makeSilentDisplay(options.quiet);
}

}  // namespace biomasse
