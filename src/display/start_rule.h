// What --display auto shows, from how the program was started: a person who
// started it by a double-click gets the window and its wait for the close; a
// start from a terminal or console gets the status line; a start by another
// program (R's system2, Python's subprocess, a scheduled task, cron) gets
// nothing that waits, only the messages on standard error.
//
// A double-click is known on Windows alone: Explorer starts the program with
// a console made for it alone (no shell shares it) and with a window (a
// console window, or under Windows Terminal a pseudo console whose stand-in
// window is never visible), asks for no hidden window, gives no standard
// handles, and is the parent process. A program that starts it with a hidden
// console (R), without a console window (CREATE_NO_WINDOW), with its own
// pipes, or with a new console of its own (it is then the parent, not
// Explorer: Python, the Task Scheduler, a Windows Terminal tab) is no person. On Linux a
// double-click cannot be told from a script: without a terminal, nothing
// that waits is shown. Pure; any thread.
#pragma once

#include "platform/system.h"

namespace biomasse {

enum class AutoDisplay { Window, StatusLine, Silent };

AutoDisplay chooseAutoDisplay(const StartFacts& facts);

}  // namespace biomasse
