// The progress window: 640 x 480, the background picture, the block of
// progress text and "Fertig..." (window_layout.h), drawn with SDL2 on Linux
// (window_display.cpp) and with GDI+ on Windows (win32/window_display.cpp).
//
// One thread of the window's own does all the window's work: it opens the window,
// handles the window's events continuously and draws the latest screen at
// most about 30 times a second. The run's calls only leave their texts under
// a lock and return at once, so the computation never waits for drawing.
// A close request (close box or Escape) during the run is remembered and does
// not stop it; waitForClose then returns at once. If the connection to the X
// server is lost, the run goes on without the window (with a warning) and
// waitForClose returns at once as well. Warnings and the summary go to
// standard error unless quiet.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display/display.h"

namespace biomasse {

// True when there is a desktop to open a window on: on Linux DISPLAY or
// WAYLAND_DISPLAY set and not empty, on Windows a visible window station.
// Cheap: it loads nothing.
bool desktopAvailable();

// Opens the window and returns once it is on the screen. On Linux it first
// loads the window module (window_module.h), which holds the SDL code and
// what follows below. Without a desktop, without a module that loads, when
// SDL cannot open the window, or when no fixed-pitch font is found it returns
// nullptr and sets *failure.
std::unique_ptr<Display> makeWindowDisplay(const DisplayOptions& options, WindowFailure* failure);

// The window's own code, which on Linux only the module and the tests link
// (biomasse_window).

// The window's font: the fixed-pitch outline font that fontconfig resolves
// "monospace" to, drawn window::TextSize pixels per em (window_layout.h), in
// white. False when there is no fixed-pitch font. (Linux only.)
bool findMonospaceFont(std::string* file, int* index);

// Where the window looks for "Intern/Hintergrund.png", in this order: the
// start directory, then $BIOMASSE_DATA_DIR if it is set, otherwise on Linux
// the installed data directory (share/biomasse beside the program's bin/,
// found from where the program is, so that the installed tree can be moved)
// and the source tree's data directory, on Windows the directory of
// biomasse.exe.
std::vector<std::string> backgroundImageCandidates(const std::string& startDirectory);

}  // namespace biomasse
