#include <unistd.h>

#include "platform/display.h"

namespace biomasse {

std::unique_ptr<Display> makeDisplay(const DisplayOptions& options, std::string* error) {
  switch (options.mode) {
    case DisplayMode::Window:
      *error = "Das Fortschrittsfenster ist in dieser Version noch nicht verfügbar; "
               "bitte --display terminal oder --display none verwenden.";
      return nullptr;
    case DisplayMode::Terminal:
      return makeTerminalDisplay(options.quiet);
    case DisplayMode::None:
      return makeSilentDisplay(options.quiet);
    case DisplayMode::Auto:
      break;
  }
  if (isatty(STDERR_FILENO)) return makeTerminalDisplay(options.quiet);
  return makeSilentDisplay(options.quiet);
}

}  // namespace biomasse
