// What every platform provides besides the file system: the real file
// system, clock and interrupts for the program, and the console.
//
// Each platform folder (posix/, win32/) implements all of this header; the
// program's main is the only caller of the factories. Texts handed to the
// console are UTF-8 (standard output takes the bytes as they are).
// Thread-safety: the console functions may be called from any thread; one
// InterruptScope at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace biomasse {

std::unique_ptr<FileSystem> makeSystemFileSystem();
std::unique_ptr<Clock> makeSystemClock();

// Starts catching interrupts (SIGINT, SIGTERM, SIGHUP on POSIX; Ctrl+C and
// closing the console on Windows): while the scope lives they only set the
// flag that interrupts() reports, so that the run can stop between two
// pieces it writes. On POSIX the scope also ignores SIGXFSZ, so that a
// file-size limit shows as a failed write instead of killing the process in
// the middle of a row. Destroying the scope (or end()) puts the previous
// handling back; an interrupt received before stays recorded.
class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

  void end();  // idempotent
  Interrupts& interrupts();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The program's arguments (without the program's name) in UTF-8: on POSIX
// argv as it is, on Windows the wide command line, since argv there is in
// the ANSI code page and loses every character it lacks.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// The interrupts that stop a run between two files here, as the help names
// them, and the exit status of a run each one ends: Ctrl+C, SIGTERM and
// SIGHUP on POSIX, Ctrl+C and Ctrl+Break on Windows.
struct InterruptKind {
  std::string name;
  int exitStatus = 0;
};
std::vector<InterruptKind> interruptKinds();

// Takes the language of the system's messages (the reasons a file operation
// failed) from the environment, and nothing else of the locale: numbers are
// read and written with "." whatever the locale.
void setMessageLocale();

// Whole texts to standard error and standard output, unbuffered. A text
// (UTF-8: the messages, the help) reaches its reader in the reader's
// encoding; writeStandardOutput passes data (a table) on byte for byte.
// POSIX: UTF-8 everywhere. Windows: a console gets UTF-16 (WriteConsoleW);
// a pipe (| more, findstr, PowerShell) the console's output code page
// (GetConsoleOutputCP: 850 or 437 in a German cmd, 65001 after chcp 65001;
// a character it lacks becomes a look-alike, "„" a ",", or "?"), or UTF-8 when the process has no
// console at all; a file (> hilfe.txt) UTF-8, with a byte-order mark when
// the text begins the file, so that Notepad and PowerShell read it right.
void writeStandardError(std::string_view utf8);
void writeStandardOutputText(std::string_view utf8);
void writeStandardOutput(std::string_view bytes);

bool standardErrorIsTerminal();
// The width of the terminal standard error shows on, or 0 when unknown.
int terminalColumns();
// The width of the terminal standard output shows on; 0 when it is no
// terminal (a pipe, a file) or its width is unknown. On POSIX the terminal's
// own width, else $COLUMNS.
int standardOutputColumns();

// What the system tells of how the program was started, for the choice of
// the display (display/start_rule.h). On POSIX only the first is known.
struct StartFacts {
  bool standardErrorIsTerminal = false;
  // Windows: the console was made for this process alone (GetConsoleProcessList
  // counts only it), it has a window at all (GetConsoleWindow; none under
  // CREATE_NO_WINDOW), that window is on the screen (IsWindowVisible) or is
  // the stand-in of a pseudo console whose terminal shows the text (Windows
  // Terminal: its window class is "PseudoConsoleWindow" and never visible),
  // the starter asked for a hidden window (STARTF_USESHOWWINDOW with SW_HIDE)
  // or gave the standard handles (STARTF_USESTDHANDLES), and the parent
  // process is the Windows shell, explorer.exe.
  bool ownConsole = false;
  bool consoleHasWindow = false;
  bool consoleWindowVisible = false;
  bool pseudoConsole = false;
  bool startedHidden = false;
  bool standardHandlesGiven = false;
  bool startedByShell = false;
};
StartFacts startFacts();

// True once the program has given back a console made for it alone (on
// Windows, after a double-click, when the progress window opened): nothing
// written to standard output or error is seen any more. Always false on POSIX.
bool consoleReleased();

// True on Windows: "/?" asks for the help there, and the help's examples use
// cmd's commands and paths.
bool windowsConventions();

// The directory the running program's file lies in, or "" when unknown.
std::string directoryOfProgram();
// The working directory the program was started in, or "" when unknown.
std::string startDirectory();
// The user's own folder for what a program keeps between runs, made if it
// is not there yet: %LOCALAPPDATA%\Biomasse on Windows; $XDG_STATE_HOME/biomasse
// (an absolute XDG_STATE_HOME only), else ~/.local/state/biomasse elsewhere.
// Its path, "" when not even that is known; *error is set (the system's
// reason) when the folder cannot be had.
std::string userStateDirectory(std::string* error);

// A thread that talks to a display server calls this first: a write to a
// server that went away then fails instead of ending the process (SIGPIPE
// on POSIX; nothing to do on Windows).
void keepBrokenPipesFromEndingTheProcess();

// Sleeps for up to ms milliseconds; returns early when an interrupt arrives
// while an InterruptScope lives.
void sleepUnlessInterrupted(int ms);

}  // namespace biomasse
