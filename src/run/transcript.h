// The protocol of a run that has no console to write to (a double-click on
// Windows): what a console would have shown, the warnings, an error,
// "Fertig..." and the summary, and where everything went (the table, the
// files left out), kept as lines and written at the end into
// ProtocolFileName beside the program, where the next run does not read it
// (the data directory is a folder of its own), or where that cannot be
// written, into the user's own folder (userStateDirectory).
//
// TranscriptDisplay passes every call on to the display it is given, which
// must outlive it, and keeps the lines. It is used as any Display is
// (display.h): one call at a time.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "display/display.h"
#include "platform/file_system.h"

namespace biomasse {

constexpr const char* ProtocolFileName = "Biomasse_Protokoll.txt";

class TranscriptDisplay : public Display {
 public:
  TranscriptDisplay(Display& shown, std::string finished) : shown_(shown), finished_(std::move(finished)) {}

  void showStart(const std::string& workingDirectory) override { shown_.showStart(workingDirectory); }
  void showPass(const PassScreen& screen) override { shown_.showPass(screen); }
  int frameIntervalMs() const override { return shown_.frameIntervalMs(); }
  void showMessage(const std::string& text) override;
  void showError(const std::string& text) override;
  void showFinished(const EndScreen& end) override;
  void waitForClose() override { shown_.waitForClose(); }

  const std::vector<std::string>& lines() const { return lines_; }
  // A line for the protocol alone.
  void keep(std::string line) { lines_.push_back(std::move(line)); }
  // What showFinished keeps, without showing it.
  void keepFinished(const EndScreen& end);

 private:
  Display& shown_;
  const std::string finished_;  // "Fertig..."
  std::vector<std::string> lines_;
};

// The protocol's text: the heading lines, then the kept lines; UTF-8, with a
// byte-order mark and CR LF when windowsText (Notepad on every Windows reads it so).
std::string renderProtocol(const std::vector<std::string>& heading, const std::vector<std::string>& lines,
                           bool windowsText);

// Writes text to path through a temporary file that replaces the earlier
// protocol; false with *error set (the system's reason) when it fails, or
// when something other than a file has the name.
bool writeProtocol(FileSystem& fileSystem, const std::string& path, const std::string& text, std::string* error);

// Where the protocol may go: beside the program, else into the folder that
// fallbackDirectory gives (as userStateDirectory does), asked for only when
// it is needed, since it may make the folder.
struct ProtocolPlaces {
  std::string besideProgram;
  std::function<std::string(std::string* error)> fallbackDirectory;
};

// Writes text into the first place that takes it and returns that path, ""
// when none did. *tried gets each place that failed, with the reason.
std::string writeProtocolSomewhere(FileSystem& fileSystem, const ProtocolPlaces& places, const std::string& text,
                                   std::vector<std::pair<std::string, std::string>>* tried);

}  // namespace biomasse
