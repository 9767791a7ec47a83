// The status line on a terminal, and the silent display for pipes and logs.
#include <string>

#include "display/display.h"
#include "platform/system.h"
#include "platform/text_encoding.h"

namespace biomasse {

namespace {

// Only messages and the summary; used when standard error is no terminal.
class SilentDisplay : public Display {
 public:
  explicit SilentDisplay(bool quiet) : quiet_(quiet) {}
  void showStart(const std::string&) override {}
  void showPass(const PassScreen&) override {}
  int frameIntervalMs() const override { return 1000; }
  void showMessage(const std::string& text) override {
    if (!quiet_) printLine(text);
  }
  void showError(const std::string& text) override { printLine(text); }
  void showFinished(const EndScreen& end) override {
    if (!quiet_) printLine(end.summary);
  }
  void waitForClose() override {}

 private:
  bool quiet_;
};

// The columns the status line leaves free at the end of the terminal's line:
// one so that it never wraps, two more for the terminal's own echo of Ctrl+C
// ("^C"), which would otherwise wrap onto a line of its own.
constexpr int EchoRoom = 3;

// One status line, redrawn in place about ten times a second. It never wraps:
// it is cut to EchoRoom columns less than the terminal's width, asked at every
// redraw, so that a terminal made narrower gets a shorter line at the next
// one. A message starts on a line of its own: the status line is cleared,
// the message printed, and the status line drawn again below it. An error
// that ends the run, and the end itself, leave the last status line standing
// above them.
class TerminalDisplay : public Display {
 public:
  explicit TerminalDisplay(const DisplayTexts& texts) : texts_(texts) {}
  ~TerminalDisplay() override {
    if (shownColumns_ > 0) writeStandardError("\n");  // the shell's prompt on a line of its own
  }
  void showStart(const std::string& workingDirectory) override {
    printLine(escapedName(workingDirectory));
    drawLine(texts_.start + " " + texts_.calculating);
  }
  void showPass(const PassScreen& screen) override {
    status_ = screen.statusLine;
    drawLine(status_);
  }
  int frameIntervalMs() const override { return 100; }
  void showMessage(const std::string& text) override {
    writeStandardError(eraseShownLine() + terminalText(text) + "\n");
    if (!status_.empty()) drawLine(status_);
  }
  void showError(const std::string& text) override {
    keepOrErase();
    printLine(text);
    status_.clear();
  }
  void showFinished(const EndScreen& end) override {
    keepOrErase();
    printLine(texts_.finished);
    printLine(end.summary);
    status_.clear();
  }
  void waitForClose() override {}

 private:
  void drawLine(const std::string& shown) {
    std::string text = terminalText(shown);
    std::string out = eraseShownLine();
    int width = terminalColumns();
    std::string line = width > EchoRoom ? std::string(firstCharacters(text, static_cast<size_t>(width - EchoRoom)))
                                        : text;
    writeStandardError(out + line);
    shownColumns_ = characterCount(line);
    shownWidth_ = width;
  }

  // What takes the cursor back to the start of the shown line and clears it.
  // A terminal made narrower than the line may have re-wrapped it onto more
  // rows: those are cleared too.
  std::string eraseShownLine() {
    if (shownColumns_ == 0) return "";
    std::string out = "\r";
    int width = terminalColumns();
    if (width > 0 && width != shownWidth_ && shownColumns_ > static_cast<size_t>(width)) {
      out += "\x1b[" + std::to_string((shownColumns_ - 1) / static_cast<size_t>(width)) + "A\x1b[J";
    } else {
      out += "\x1b[K";
    }
    shownColumns_ = 0;
    return out;
  }

  // Before the end of the run: the last status line stays as a line of its
  // own; "Starte Berechnung..." goes.
  void keepOrErase() {
    if (shownColumns_ == 0) return;
    if (status_.empty()) {
      writeStandardError(eraseShownLine());
    } else {
      writeStandardError("\n");
      shownColumns_ = 0;
    }
  }

  const DisplayTexts texts_;
  std::string status_;       // the status line to draw again after a message; empty before the first pass
  size_t shownColumns_ = 0;  // the columns of the line the cursor stands on; 0: none of ours
  int shownWidth_ = 0;       // the terminal's width when that line was drawn
};

}  // namespace

std::unique_ptr<Display> makeTerminalDisplay(const DisplayOptions& options) {
  if (options.quiet) return std::make_unique<SilentDisplay>(true);
  return std::make_unique<TerminalDisplay>(options.texts);
}

std::unique_ptr<Display> makeSilentDisplay(bool quiet) { return std::make_unique<SilentDisplay>(quiet); }

}  // namespace biomasse
