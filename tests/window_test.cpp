// The progress window, end to end: biomasse on a virtual X server of the
// test's own (Xvfb), looked at and closed through Xlib as a desktop would.
// Screenshots are kept in the build directory (window-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "build_info.h"
#include "display/window_layout.h"  // before X11's macros (None)
#include "e2e_support.h"
#include "plotgen.h"
#include "tmux_pane.h"

// Last: Xlib's macros (None, Bool, Status, ...) must not meet the headers above.
#include "virtual_screen.h"

using namespace e2e;

static_assert(OutcomeBox.left == biomasse::window::OutcomePanel.left &&
                  OutcomeBox.top == biomasse::window::OutcomePanel.top &&
                  OutcomeBox.right == biomasse::window::OutcomePanel.right &&
                  OutcomeBox.bottom == biomasse::window::OutcomePanel.bottom,
              "the screenshots' outcome box is the window's outcome panel");

namespace {

// A start directory with Data/ holding count generated plots.
struct RunDirectory : PlotDir {
  explicit RunDirectory(int count) : PlotDir(count, smallPlots(), 7) {}
  std::string absoluteData() const {
    char* resolved = realpath(data.c_str(), nullptr);
    std::string path = resolved ? resolved : data;
    free(resolved);
    return path;
  }
  // The table of the same run without any display, for comparison.
  std::string tableWithoutDisplay() {
    RunResult run = runBiomasse({"--display", "none", "-q", "-o", "-", "Data"}, root.path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return run.out;
  }
};

std::string buildPath(const std::string& name) { return std::string(BIOMASSE_BUILD_DIR) + "/" + name; }

// A copy of the program in bin/ of a directory of its own, without the window
// module, which install() puts where the installed program looks for it.
struct ProgramCopy {
  ScratchDir root;
  std::string program = root / "bin/biomasse";
  std::string besideProgram = root / "bin" + "/" + biomasse::build::WindowModuleFile;
  std::string installed = root / "bin" + "/" + biomasse::build::WindowModuleDirFromProgram + "/" +
                          biomasse::build::WindowModuleFile;
  ProgramCopy() {
    std::filesystem::create_directories(root / "bin");
    std::filesystem::copy_file(BIOMASSE_BINARY, program);
  }
  void install(const std::string& module, const std::string& where) {
    std::filesystem::create_directories(std::filesystem::path(where).parent_path());
    std::filesystem::copy_file(module, where);
  }
};

// A display number no X server listens on.
std::string deadDisplay() {
  int unused = 4711;
  while (fileExists("/tmp/.X11-unix/X" + std::to_string(unused))) ++unused;
  return "DISPLAY=:" + std::to_string(unused);
}

// The background picture as committed.
Picture committedBackground() {
  Picture picture;
  EXPECT_TRUE(loadPicture(std::string(biomasse::build::SourceDataDir) + "/Intern/Hintergrund.png", &picture));
  return picture;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!screen.start(&why)) GTEST_SKIP() << why;
  }

  EnvChanges desktop(EnvChanges more = {}) const {
    more.push_back("DISPLAY=" + screen.name());
    return more;
  }

  // Screenshots until one satisfies shows, or the timeout.
  bool screenshotUntil(Window window, Picture* shot, const std::function<bool(const Picture&)>& shows) {
    return waitFor([&] { return screen.screenshot(window, shot) && shows(*shot); });
  }

  VirtualScreen screen;
};

TEST_F(WindowTest, CloseWhenDoneWritesTheSameTableAsARunWithoutDisplay) {
  RunDirectory run(12);
  BackgroundProgram program(BIOMASSE_BINARY, {"--display", "window", "--close-when-done", "-o", "-", "Data"},
                            run.root.path(), desktop(), true);
  std::string table = program.readOutput(TimeoutMs);
  RunResult result;
  ASSERT_TRUE(program.wait(TimeoutMs, &result)) << "the window closes by itself after \"Fertig...\"";
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_NE(result.err.find("12 Dateien verarbeitet"), std::string::npos) << result.err;
  EXPECT_EQ(splitLines(table).size(), 1u + 12 * 11);
  EXPECT_EQ(linesWithoutRunTime(table), linesWithoutRunTime(run.tableWithoutDisplay()));
}

TEST_F(WindowTest, FinalScreenShowsThePictureAndFertigUntilTheWindowIsClosed) {
  enum class Close { Escape, CloseBox };
  enum class Background { Committed, NoPicture, StartDirectory };
  struct Case {
    std::string name;
    std::vector<std::string> mode;
    Background background;
    Close close;
  };
  const Rgb startDirectoryColour = {40, 90, 160};
  std::vector<Case> cases = {
      {"final", {"--display", "window"}, Background::Committed, Close::Escape},
      {"final-closebox", {"--display", "window"}, Background::Committed, Close::CloseBox},
      {"final-no-picture", {"--display", "window"}, Background::NoPicture, Close::Escape},
      {"final-start-directory-picture", {"--display", "window"}, Background::StartDirectory, Close::CloseBox},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunDirectory run(3);
    EnvChanges env = desktop();
    Picture expected;
    switch (c.background) {
      case Background::Committed:
        env.push_back("BIOMASSE_DATA_DIR=" +
                      std::string(biomasse::build::SourceDataDir));  // not an older installed copy
        expected = committedBackground();
        break;
      case Background::NoPicture:
        env.push_back("BIOMASSE_DATA_DIR=");  // neither the installed nor the source tree's picture
        expected = solidPicture({0, 0, 0});   // the black backdrop
        break;
      case Background::StartDirectory:
        expected = solidPicture(startDirectoryColour);
        makeDir(run.root / "Intern");
        ASSERT_TRUE(savePicture(expected, run.root / "Intern/Hintergrund.png"));
        break;
    }
    std::vector<std::string> args = c.mode;
    args.insert(args.end(), {"-o", "window.txt", "Data"});
    BackgroundProgram program(BIOMASSE_BINARY, args, run.root.path(), env);
    Window window = screen.findWindow("Biomasse");
    ASSERT_NE(window, 0u) << program.errorOutput();

    Picture shot;
    bool fertig = screenshotUntil(window, &shot,
                                  [](const Picture& p) { return showsText(p, "Fertig...", TextX, 324); });
    savePicture(shot, buildPath("window-" + c.name + ".png"));
    ASSERT_TRUE(fertig) << "no \"Fertig...\" at (238, 324); see " << buildPath("window-" + c.name + ".png");
    EXPECT_GE(backgroundMatch(shot, expected), 0.97);
    // The outcome's panel darkens the picture behind it, as its fill says.
    for (int x : {OutcomeBox.left + 4, OutcomeBox.right - 4}) {
      const int y = (OutcomeBox.top + OutcomeBox.bottom) / 2;
      const Rgb behind = expected.at(x, y);
      const biomasse::window::Colour fill = biomasse::window::PanelFill;
      auto over = [&](int under, int top) { return (under * (255 - fill.alpha) + top * fill.alpha + 127) / 255; };
      const Rgb panel = {over(behind.r, fill.red), over(behind.g, fill.green), over(behind.b, fill.blue)};
      EXPECT_TRUE(near(shot.at(x, y), panel, 12)) << x << ", " << y;
    }
    // Under "Fertig..." the last pass screen stays, file 3 of 3, with the
    // final progress, and below it the outcome on its panel: the counts,
    // where the table went and where the details are.
    using biomasse::window::LineY, biomasse::window::OutcomeX, biomasse::window::BlockLines;
    const std::string table = biomasse::window::fitted("Tabelle: " + run.root / "window.txt",
                                                       biomasse::window::OutcomeColumns);
    expectText(shot, {{run.absoluteData(), 0, 0},
                      {"3", TextX, 336},
                      {"Laufzeit (Sek.):", TextX, 356},
                      {"Fortschritt (%):", TextX, 388},
                      {"100", TextX, 400},
                      {"Verarbeitet: 3  Warnungen: 0", OutcomeX, LineY[BlockLines]},
                      {table, OutcomeX, LineY[BlockLines + 1]},
                      {"Details: auf der Standardfehlerausgabe", OutcomeX, LineY[BlockLines + 2]}});

    EXPECT_TRUE(screen.answersPing(window, TimeoutMs)) << "the final wait keeps handling the window's events";
    EXPECT_TRUE(program.running()) << "the program waits for the window to be closed";
    if (c.close == Close::Escape) {
      screen.pressEscape(window);
    } else {
      screen.requestClose(window);
    }
    RunResult result;
    ASSERT_TRUE(program.wait(TimeoutMs, &result)) << "a close request ends the final wait";
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(linesWithoutRunTime(readFile(run.root / "window.txt")), linesWithoutRunTime(run.tableWithoutDisplay()));
    // One run time: the window's is the summary's.
    const size_t secondsEnd = result.err.rfind(" Sekunden.");
    ASSERT_NE(secondsEnd, std::string::npos) << result.err;
    const size_t secondsStart = result.err.rfind(' ', secondsEnd - 1) + 1;
    const std::string seconds = result.err.substr(secondsStart, secondsEnd - secondsStart);
    EXPECT_TRUE(showsText(shot, seconds, TextX, 368)) << seconds << "; see " << buildPath("window-" + c.name + ".png");
  }
}

// A plot with a period missing between periods with trees is counted on the
// end screen's warnings line, which the window shows whole.
TEST_F(WindowTest, TheEndScreenCountsTheFilesWithAGapBetweenPeriods) {
  RunDirectory run(2);
  std::string gap;
  for (int period : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11}) gap += treeLine(period, 1, 24, 27);
  writeFile(run.data + "/Luecke.txt", gap);
  BackgroundProgram program(BIOMASSE_BINARY, {"--display", "window", "-o", "window.txt", "Data"}, run.root.path(),
                            desktop());
  Window window = screen.findWindow("Biomasse");
  ASSERT_NE(window, 0u) << program.errorOutput();
  Picture shot;
  bool fertig = screenshotUntil(window, &shot, [](const Picture& p) { return showsText(p, "Fertig...", TextX, 324); });
  savePicture(shot, buildPath("window-period-gap.png"));
  ASSERT_TRUE(fertig) << "no \"Fertig...\"; see " << buildPath("window-period-gap.png");
  expectText(shot, {{"Verarbeitet: 3  Warnungen: 1 (1 Datei mit Periodenl\u00FCcke)", biomasse::window::OutcomeX,
                     biomasse::window::LineY[biomasse::window::BlockLines]}});
  screen.pressEscape(window);
  RunResult result;
  ASSERT_TRUE(program.wait(TimeoutMs, &result));
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_NE(result.err.find("Luecke.txt\u201C: Periode 5 hat keine gez\u00E4hlte Baumzeile"), std::string::npos)
      << result.err;
}

TEST_F(WindowTest, PictureLargerThanTheWindowTakesIsRefusedBeforeDecodingAndTheWindowShowsWithout) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string warning;
  };
  // A PNG header declaring 60000 x 60000 pixels (14 GB decoded), and a file
  // that is no PNG at all.
  const std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xea\x60\0\0\xea\x60\x08\x06\0\0\0", 29);
  const std::vector<Case> cases = {
      {"huge", huge + std::string(4096, '\0'),
       "Intern/Hintergrund.png\u201C ist 60000 x 60000 Pixel gro\u00DF, mehr als das Fenster nimmt (h\u00F6chstens "
       "8192 Pixel je Seite und 16777216 Pixel insgesamt); das Fenster erscheint ohne dieses Bild."},
      {"no-png", "GIF89a" + std::string(100, '\0'), "Intern/Hintergrund.png\u201C ist kein lesbares PNG-Bild"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunDirectory run(3);
    makeDir(run.root / "Intern");
    writeFile(run.root / "Intern/Hintergrund.png", c.bytes);
    BackgroundProgram program(BIOMASSE_BINARY, {"--display", "window", "--close-when-done", "-o", "-", "Data"},
                              run.root.path(), desktop({"BIOMASSE_DATA_DIR="}), true);
    std::string table = program.readOutput(TimeoutMs);
    RunResult result;
    ASSERT_TRUE(program.wait(TimeoutMs, &result));
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.err.find(c.warning), std::string::npos) << result.err;
    EXPECT_EQ(linesWithoutRunTime(table), linesWithoutRunTime(run.tableWithoutDisplay())) << "the run as always";
  }
}

TEST_F(WindowTest, CloseRequestDuringTheRunLetsItWriteEveryRowAndThenEnds) {
  enum class Close { Escape, CloseBox };
  for (Close close : {Close::Escape, Close::CloseBox}) {
    SCOPED_TRACE(close == Close::Escape ? "Escape" : "close box");
    constexpr int Plots = 300;
    RunDirectory run(Plots);
    // The table goes into a pipe that the test leaves unread for now: the run
    // stalls after a few files, in the middle of its work.
    BackgroundProgram program(BIOMASSE_BINARY, {"--display", "window", "-j", "1", "-o", "-", "Data"}, run.root.path(),
                              desktop(), true);
    Window window = screen.findWindow("Biomasse");
    ASSERT_NE(window, 0u) << program.errorOutput();
    // Reading a little at a time lets the run go on in small steps, so that
    // it shows pass screens but cannot finish.
    std::string table;
    Picture shot;
    EXPECT_TRUE(screenshotUntil(window, &shot, [&](const Picture& p) {
      table += program.readOutput(20, 4096);
      return showsText(p, "Datei Nr.:", TextX, 324);
    })) << "a pass screen while the run is under way";
    expectText(shot, {{"Laufzeit (Sek.):", TextX, 356}, {"Fortschritt (%):", TextX, 388}});
    if (close == Close::Escape) savePicture(shot, buildPath("window-during-run.png"));

    if (close == Close::Escape) {
      screen.pressEscape(window);
    } else {
      screen.requestClose(window);
    }
    // The answer to the ping comes after the close request has been handled.
    EXPECT_TRUE(screen.answersPing(window, TimeoutMs)) << "the window stays responsive while the run works";
    EXPECT_TRUE(program.running()) << "a close request does not interrupt the run";

    table += program.readOutput(TimeoutMs);
    RunResult result;
    ASSERT_TRUE(program.wait(TimeoutMs, &result)) << "the program ends by itself after the last row";
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(splitLines(table).size(), 1u + Plots * 11) << "every row is written";
  }
}

TEST_F(WindowTest, LosingTheDisplayDuringTheRunLeavesTheRunUnharmed) {
  constexpr int Plots = 300;
  RunDirectory run(Plots);
  BackgroundProgram program(BIOMASSE_BINARY, {"--display", "window", "-j", "1", "-o", "-", "Data"}, run.root.path(),
                            desktop(), true);
  ASSERT_NE(screen.findWindow("Biomasse"), 0u) << program.errorOutput();
  screen.stop();  // the X server goes away in the middle of the run
  std::string table = program.readOutput(TimeoutMs);
  RunResult result;
  ASSERT_TRUE(program.wait(TimeoutMs, &result));
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(splitLines(table).size(), 1u + Plots * 11);
  EXPECT_NE(result.err.find("Verbindung zur Anzeige"), std::string::npos) << result.err;
}

TEST_F(WindowTest, TheInstalledProgramFindsItsModuleInTheLibraryDirectory) {
  ProgramCopy copy;
  copy.install(std::string(BIOMASSE_BUILD_DIR) + "/" + biomasse::build::WindowModuleFile, copy.installed);
  RunDirectory run(2);
  RunResult result = runProgramWithEnv(copy.program, {"--display", "window", "--close-when-done", "Data"},
                                       run.root.path(), desktop());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(splitLines(readFile(run.data + "/Zdatei_schreiben.txt")).size(), 1u + 2 * 11);
}

TEST(WindowWithoutModule, WindowModeFailsNamingTheModuleAndTheOtherModesStillWrite) {
  // The dead desktop is enough: the module is loaded before the X server is asked.
  const EnvChanges desktop = {deadDisplay()};
  struct Case {
    std::string name;
    std::string module;  // what lies beside the program ("" nothing)
    std::string expected;
  };
  ScratchDir junk;
  writeFile(junk / "kein-modul.so", "Kein Programmcode.\n");
  std::vector<Case> cases = {
      {"missing", "", "fehlt"},
      {"no shared object", junk / "kein-modul.so", "l\u00E4sst sich nicht laden: "},
      {"of another build", OTHER_BUILD_WINDOW_MODULE, "stammt aus einem anderen Build als das Programm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramCopy copy;
    if (!c.module.empty()) copy.install(c.module, copy.besideProgram);
    RunDirectory run(2);
    RunResult window = runProgramWithEnv(copy.program, {"--display", "window", "Data"}, run.root.path(), desktop);
    EXPECT_EQ(window.exitStatus, 1) << window.err;
    EXPECT_NE(window.err.find("Fehler: Das Fortschrittsfenster l\u00E4sst sich nicht \u00F6ffnen: das Fenstermodul"),
              std::string::npos)
        << window.err;
    EXPECT_NE(window.err.find(c.expected), std::string::npos) << window.err;
    EXPECT_NE(window.err.find("\u201E" + copy.besideProgram + "\u201C"), std::string::npos) << window.err;
    if (c.module.empty()) {
      EXPECT_NE(window.err.find("\u201E" + copy.installed + "\u201C"), std::string::npos) << window.err;
    }
    EXPECT_FALSE(fileExists(run.data + "/Zdatei_schreiben.txt")) << "nothing is written";

    for (std::vector<std::string> mode : {std::vector<std::string>{}, {"--display", "none"}}) {
      mode.push_back("Data");
      RunResult other = runProgramWithEnv(copy.program, mode, run.root.path(), desktop);
      EXPECT_EQ(other.exitStatus, 0) << other.err;
      EXPECT_EQ(other.err.find("Fenster"), std::string::npos) << "quietly without the window: " << other.err;
    }
    EXPECT_EQ(splitLines(readFile(run.data + "/Zdatei_schreiben.txt")).size(), 2 * (1u + 2 * 11)) << "two runs";
  }
}

TEST(WindowWithoutDesktop, WindowModeFailsAndAutoFallsBack) {
  const std::string dead = deadDisplay();
  struct Case {
    std::string name;
    std::vector<std::string> mode;
    EnvChanges env;
    int exitStatus;
  };
  std::vector<Case> cases = {
      {"window without DISPLAY", {"--display", "window"}, {}, 1},
      {"window with a dead DISPLAY", {"--display", "window"}, {dead}, 1},
      {"auto without DISPLAY", {}, {}, 0},
      {"auto with a dead DISPLAY", {"--display", "auto"}, {dead}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunDirectory run(2);
    std::vector<std::string> args = c.mode;
    args.push_back("Data");
    RunResult result = runProgramWithEnv(BIOMASSE_BINARY, args, run.root.path(), c.env);
    EXPECT_EQ(result.exitStatus, c.exitStatus) << result.err;
    if (c.exitStatus == 1) {
      EXPECT_NE(result.err.find("Fortschrittsfenster"), std::string::npos) << result.err;
      EXPECT_FALSE(fileExists(run.data + "/Zdatei_schreiben.txt")) << "nothing is written";
    } else {
      EXPECT_EQ(splitLines(readFile(run.data + "/Zdatei_schreiben.txt")).size(), 1u + 2 * 11);
      EXPECT_NE(result.err.find("2 Dateien verarbeitet"), std::string::npos) << result.err;
    }
  }
}

TEST(WindowBackground, ThePanelBehindTheTextIsDarkAndCalm) {
  Picture picture = committedBackground();
  ASSERT_EQ(picture.width, Width);
  ASSERT_EQ(picture.height, Height);
  struct Area {
    std::string name;
    Box box;
    int brightest;  // no channel above this, so white text reads well
    int variation;  // largest difference of a channel from the area's first pixel
  };
  std::vector<Area> areas = {
      {"text block", {238, 324, 400, 412}, 50, 8},
      {"working-directory line", {0, 0, 400, 14}, 90, 60},
  };
  for (const Area& area : areas) {
    SCOPED_TRACE(area.name);
    Rgb first = picture.at(area.box.left, area.box.top);
    int brightest = 0, variation = 0;
    for (int y = area.box.top; y < area.box.bottom; ++y) {
      for (int x = area.box.left; x < area.box.right; ++x) {
        Rgb c = picture.at(x, y);
        brightest = std::max({brightest, c.r, c.g, c.b});
        variation = std::max({variation, std::abs(c.r - first.r), std::abs(c.g - first.g), std::abs(c.b - first.b)});
      }
    }
    EXPECT_LE(brightest, area.brightest);
    EXPECT_LE(variation, area.variation);
  }
}

// What --display auto shows depends on how the program was started. Started
// by another program (R's system2, Python's subprocess, cron), with a
// display or without, it shows no window and ends by itself; from a terminal
// it shows the status line there and ends by itself too. (--display window
// and its wait: FinalScreenShowsThePictureAndFertigUntilTheWindowIsClosed.)
TEST_F(WindowTest, AutoNeverWaitsWhenAProgramOrATerminalStartedIt) {
  struct Case {
    std::string start;
    EnvChanges env;
  };
  const std::vector<Case> cases = {
      {"a script on a desktop (R's system2, Python's subprocess)", desktop()},
      {"cron: no display", {"DISPLAY", "WAYLAND_DISPLAY"}},
      {"a desktop with Wayland only", {"DISPLAY", "WAYLAND_DISPLAY=wayland-0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    RunDirectory run(4);
    BackgroundProgram program(BIOMASSE_BINARY, {"--format", "csv", "-o", "x.csv", "Data"}, run.root.path(), c.env);
    RunResult result;
    ASSERT_TRUE(program.wait(TimeoutMs, &result)) << "the run ends by itself: nobody is there to close a window";
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.err.find("4 Dateien verarbeitet"), std::string::npos) << result.err;
    EXPECT_TRUE(fileExists(run.root / "x.csv"));
    EXPECT_EQ(screen.findWindow("Biomasse", 0), 0u) << "no window was opened";
  }

  std::string tmux = runProgram("/bin/sh", {"-c", "command -v tmux"}).out;
  if (tmux.empty()) GTEST_SKIP() << "tmux is not installed (script/test installs it)";
  tmux.erase(tmux.find_last_not_of("\n") + 1);
  RunDirectory run(4);
  TmuxPane pane(tmux, 120,
                "cd '" + run.root.path() + "' && DISPLAY=" + screen.name() + " '" + BIOMASSE_BINARY +
                    "' -o x.txt Data; echo \"[exit $?]\"; sleep 600");
  bool ended = waitFor([&] { return pane.screen().find("[exit 0]") != std::string::npos; });
  EXPECT_TRUE(ended) << "from a terminal the run ends by itself:\n" << pane.screen();
  std::string shown = pane.screen();
  EXPECT_NE(shown.find("Datei Nr.: 4 von 4"), std::string::npos) << "the status line in the terminal:\n" << shown;
  EXPECT_NE(shown.find("Fertig..."), std::string::npos) << shown;
  EXPECT_EQ(screen.findWindow("Biomasse", 0), 0u) << "no window from a terminal";
}

}  // namespace
