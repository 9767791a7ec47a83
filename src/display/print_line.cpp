// The displays' message lines (display.h), for the program's displays and
// the window module alike.
#include <string>

#include "display/display.h"
#include "platform/system.h"
#include "platform/text_encoding.h"

namespace biomasse {

void printLine(const std::string& text) { writeStandardError(terminalText(text) + "\n"); }

}  // namespace biomasse
