// The status line on a real terminal: biomasse runs in a tmux pane of a
// narrow width, and the test reads the screen as the user sees it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "plotgen.h"
#include "tmux_pane.h"

using namespace e2e;

namespace {

constexpr int TimeoutMs = 30000;
constexpr int Plots = 400;
const std::string StatusStart = "Datei Nr.: ";
// The columns the status line leaves free: room for the terminal's echo of
// Ctrl+C ("^C") without a wrap.
constexpr size_t EchoRoom = 3;

std::string quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

size_t columnsOf(const std::string& text) {
  size_t columns = 0;
  for (char byte : text) columns += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
  return columns;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A data directory of Plots files, two of them with a warning early in the
// run, and a FIFO as the table: the test reads it at its own pace and so
// sets the pace of the run.
struct TerminalRun {
  ScratchDir root;
  std::string fifo = root / "tabelle.fifo";
  int reader = -1;

  TerminalRun() {
    makeDir(root / "Data");
    plotgen::PlotOptions options;
    options.minTrees = 5;
    options.maxTrees = 10;
    if (!plotgen::writePlots(root / "Data", Plots, 11, options)) ADD_FAILURE() << "cannot write plots";
    for (const char* name : {"Data/Plot_00003.txt", "Data/Plot_00020.txt"}) {
      writeFile(root / name, treeLine(3, 1, 20, 18) + treeLine(1, 1, 20, 18));
    }
    if (mkfifo(fifo.c_str(), 0644) != 0) ADD_FAILURE() << "mkfifo";
    reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (reader < 0) ADD_FAILURE() << "cannot open the FIFO";
  }
  ~TerminalRun() {
    if (reader >= 0) close(reader);
  }

  // The shell command of the pane: the run, then its exit status.
  std::string command(const std::string& extra = "") const {
    return "trap : INT; cd " + quoted(root.path()) + " && " + quoted(BIOMASSE_BINARY) + " -j 1 --display terminal -o " +
           quoted(fifo) + extra + " Data; echo \"[exit $?]\"; sleep 600";
  }

  // Reads what the run wrote, a little (about half a file's rows) every
  // 20 ms until done(); with drain, all there is.
  void readUntil(const std::function<bool()>& done, bool drain = false) {
    waitUntil(
        [&] {
          char buffer[4096];
          while (read(reader, buffer, sizeof buffer) > 0 && drain) {
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          return done();
        },
        TimeoutMs);
  }
};

// Every status line is whole on its own line and leaves EchoRoom columns of
// the terminal free; messages begin lines.
void expectTidyScreen(const std::vector<std::string>& lines, size_t width) {
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    size_t status = line.find("Datei Nr.:");
    if (status != std::string::npos) {
      EXPECT_EQ(status, 0u) << "a status line glued to other text";
      EXPECT_LE(columnsOf(line) + EchoRoom, width);
    }
    for (const char* start : {"Warnung:", "Der Lauf wurde abgebrochen", "Fertig..."}) {
      size_t at = line.find(start);
      if (at != std::string::npos) {
        EXPECT_EQ(at, 0u) << "a message that does not start its line";
      }
    }
  }
}

size_t indexOf(const std::vector<std::string>& lines, const std::string& start) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(start, 0) == 0) return i;
  }
  return lines.size();
}

std::string tmuxOrSkip() { return findOnPath("tmux"); }

TEST(StatusLine, NarrowTerminalGetsACutLineAndWholeMessages) {
  std::string tmux = tmuxOrSkip();
  if (tmux.empty()) GTEST_SKIP() << "tmux is not installed (script/test installs it)";
  TerminalRun run;
  TmuxPane pane(tmux, 40, run.command());
  run.readUntil([&] { return contains(pane.screen(), "Plot_00020"); });
  run.readUntil([&] { return contains(pane.screen(), "[exit "); }, true);
  std::vector<std::string> lines = pane.lines();
  std::string shown = pane.screen();
  SCOPED_TRACE(shown);
  expectTidyScreen(lines, 40);
  EXPECT_TRUE(contains(shown, "Warnung: \u201EData/Plot_00003.txt\u201C"));
  EXPECT_TRUE(contains(shown, "Warnung: \u201EData/Plot_00020.txt\u201C"));
  // The end: the final status line stands above "Fertig..." and the summary;
  // every earlier one was drawn over.
  size_t finished = indexOf(lines, "Fertig...");
  ASSERT_LT(finished, lines.size());
  ASSERT_GE(finished, 1u);
  const std::string final = StatusStart + std::to_string(Plots) + " von " + std::to_string(Plots);
  EXPECT_EQ(lines[finished - 1], (final + "   Laufzeit (Sek.): ").substr(0, 40 - EchoRoom));
  EXPECT_EQ(indexOf(lines, StatusStart), finished - 1) << "only the final status line is left";
  ASSERT_LT(finished + 2, lines.size());
  EXPECT_EQ(lines[finished + 1].rfind(std::to_string(Plots) + " Dateien verarbeitet", 0), 0u);
  EXPECT_EQ(lines[finished + 2], "[exit 0]");
}

TEST(StatusLine, InterruptMessageStandsOnALineOfItsOwn) {
  std::string tmux = tmuxOrSkip();
  if (tmux.empty()) GTEST_SKIP() << "tmux is not installed (script/test installs it)";
  TerminalRun run;
  TmuxPane pane(tmux, 40, run.command());
  // Past the warnings, with the status line drawn again after them.
  run.readUntil([&] {
    std::vector<std::string> lines = pane.lines();
    return contains(pane.screen(), "Plot_00020") && !lines.empty() && lines.back().rfind(StatusStart, 0) == 0;
  });
  pane.pressCtrlC();
  run.readUntil([&] { return contains(pane.screen(), "[exit "); }, true);
  std::vector<std::string> lines = pane.lines();
  SCOPED_TRACE(pane.screen());
  expectTidyScreen(lines, 40);
  size_t stopped = indexOf(lines, "Der Lauf wurde abgebrochen (Strg+C).");
  ASSERT_LT(stopped, lines.size());
  ASSERT_GE(stopped, 1u);
  // The status line as the run ended stands above the message and agrees with it.
  size_t done = lines[stopped].find("fertig: ");
  ASSERT_NE(done, std::string::npos);
  std::string files = lines[stopped].substr(done + 8, lines[stopped].find(' ', done + 8) - done - 8);
  EXPECT_EQ(lines[stopped - 1].rfind(StatusStart + files + " von " + std::to_string(Plots), 0), 0u);
  EXPECT_LT(std::stoi(files), Plots);
  ASSERT_LT(stopped + 1, lines.size());
  EXPECT_EQ(lines.back(), "[exit 130]");
}

TEST(StatusLine, NarrowerTerminalGetsTheLineRedrawnToTheNewWidth) {
  std::string tmux = tmuxOrSkip();
  if (tmux.empty()) GTEST_SKIP() << "tmux is not installed (script/test installs it)";
  TerminalRun run;
  TmuxPane pane(tmux, 100, run.command());
  // The full status line, time left and all, then a terminal of 30 columns.
  run.readUntil([&] { return contains(pane.screen(), "Restzeit") || contains(pane.screen(), "[exit "); });
  pane.resize(30);
  run.readUntil([&] {
    std::vector<std::string> lines = pane.lines();
    return !lines.empty() && lines.back().rfind(StatusStart, 0) == 0 && columnsOf(lines.back()) + EchoRoom <= 30;
  });
  pane.resize(60);
  run.readUntil([&] { return contains(pane.screen(), "[exit "); }, true);
  std::vector<std::string> lines = pane.lines();
  SCOPED_TRACE(pane.screen());
  expectTidyScreen(lines, 60);
  size_t finished = indexOf(lines, "Fertig...");
  ASSERT_LT(finished, lines.size());
  EXPECT_EQ(indexOf(lines, StatusStart), finished - 1) << "no piece of an earlier status line is left";
  EXPECT_EQ(lines.back(), "[exit 0]");
}

}  // namespace
