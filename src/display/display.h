// Where the run shows its progress: a window, a status line on the terminal,
// or nowhere. The run calls these from one thread at a time (never two calls at
// once, though not always from the same thread); none of them blocks the
// computation for long (a window draws at a bounded frame rate).
//
// Texts are UTF-8. Warnings and the summary go to standard error in every
// mode but the quiet one, so that a terminal's status line is redrawn around
// them instead of being broken up. Every display shows its texts through
// terminalText (platform/text_encoding.h) and the working directory, a
// name, through escapedName: no control character reaches the terminal or
// the window.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace biomasse {

// One line of the displays' messages on standard error (through terminalText).
void printLine(const std::string& text);

// The three values of the pass screen, already in the display's number format,
// and the same state as the one line a terminal shows.
struct PassScreen {
  std::string fileNumber;      // 1-based number of the file being processed
  std::string elapsedSeconds;  // run time so far
  std::string progress;        // (file number - 1) * 100 / number of files
  std::string statusLine;      // "Datei Nr.: 1072 von 3000   Laufzeit (Sek.): ..."
};

// The end of a successful run. The window shows "Fertig...", the last pass
// screen's file number, the run's time, progress (every file is done) and
// below the block the outcome's few short lines; the plain displays print
// summary, the one-line summary. The run time is the one of the summary.
struct EndScreen {
  std::string progress;              // the final progress, "100"
  std::string elapsedSeconds;        // the run's time, as the summary says it
  std::vector<std::string> outcome;  // processed, left out and skipped files, warnings, where the details are
  std::string summary;
};

class Display {
 public:
  virtual ~Display() = default;
  // The working-directory line and the start screen ("Starte", "Berechnung...").
  virtual void showStart(const std::string& workingDirectory) = 0;
  // The pass screen. The run calls it at most once per frameIntervalMs(), and
  // always once with the final state before showFinished.
  virtual void showPass(const PassScreen& screen) = 0;
  virtual int frameIntervalMs() const = 0;
  // A warning or other message line for the user.
  virtual void showMessage(const std::string& text) = 0;
  // An error, or the interrupt, that ends the run: shown even when quiet, on
  // a line of its own below what the display shows.
  virtual void showError(const std::string& text) = 0;
  // "Fertig..." and the run's outcome.
  virtual void showFinished(const EndScreen& end) = 0;
  // Waits until the user closes the window; returns at once without one.
  virtual void waitForClose() = 0;
};

enum class DisplayMode { Auto, Window, Terminal, None };

// The displays' own words; the program's messages fill them in.
struct DisplayTexts {
  std::string start;        // "Starte"
  std::string calculating;  // "Berechnung..."
  std::string fileNumber;   // "Datei Nr.:"
  std::string elapsed;      // "Laufzeit (Sek.):"
  std::string progress;     // "Fortschritt (%):"
  std::string finished;     // "Fertig..."
  // The warning when the window's connection to the screen is lost during the run.
  std::string connectionLost;
  // The warnings for a background picture the window refuses: %1 the file,
  // %2 x %3 its size in pixels, %4 the longest side and %5 the pixels allowed.
  std::string pictureTooLarge;
  std::string pictureNotPng;  // %1 the file
};

struct DisplayOptions {
  DisplayMode mode = DisplayMode::Auto;
  bool quiet = false;          // errors only
  bool closeWhenDone = false;  // the window closes by itself after "Fertig..."
  DisplayTexts texts;
};

// Why the window could not be opened; detail is the library's own text
// (or the font's file name) where there is one.
// NoDesktop: no DISPLAY or WAYLAND_DISPLAY; NoVisibleDesktop: on Windows, a
// service or a session without a screen. On Linux the window is a module of
// its own (window_module.h): ModuleMissing, it is in none of modulePaths;
// ModuleUnusable, modulePaths[0] cannot be loaded, detail the dynamic
// loader's reason; ModuleMismatch, modulePaths[0] is of another build.
enum class WindowProblem {
  NoDesktop,
  NoVisibleDesktop,
  Library,
  NoFont,
  FontUnusable,
  NoThread,
  ConnectionLost,
  ModuleMissing,
  ModuleUnusable,
  ModuleMismatch,
};
struct WindowFailure {
  WindowProblem problem = WindowProblem::NoDesktop;
  std::string detail;
  std::vector<std::string> modulePaths = {};
};

// Makes the display the options ask for. For Window mode without a usable
// display it returns nullptr and sets *failure.
std::unique_ptr<Display> makeDisplay(const DisplayOptions& options, WindowFailure* failure);

// The plain displays, also used as the window's fall-back.
std::unique_ptr<Display> makeTerminalDisplay(const DisplayOptions& options);
std::unique_ptr<Display> makeSilentDisplay(bool quiet);

}  // namespace biomasse
