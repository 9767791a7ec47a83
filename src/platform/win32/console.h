// The console of a Windows program, beyond what platform/system.h offers:
// for the Windows progress window, and for the tests.
#pragma once

#include <string_view>

#include "platform/win32/wide_text.h"

namespace biomasse::win32 {

// Writes UTF-8 text to a console as UTF-16. With virtualTerminal the console
// itself does the control sequences; without, the cursor-up and erase
// sequences that the status line uses are done through the console API and
// any other is left out.
void writeConsoleText(HANDLE console, std::string_view utf8, bool virtualTerminal);

// Started by a double-click in Explorer, the program gets a console window
// that was made for it alone and that nobody reads. If that is so, the
// console is given back (its window goes), whatever is written to standard
// output or error afterwards is dropped, and the result is true. Started
// from cmd or PowerShell, the console is shared and stays.
bool releaseOwnConsole();
bool consoleReleasedFlag();  // releaseOwnConsole() gave the console back

}  // namespace biomasse::win32
