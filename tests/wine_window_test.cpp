// The Windows program's progress window (Win32 and GDI+) under Wine, on a
// virtual X server of the test's own, looked at and closed as the Linux
// window is in window_test.cpp. Skipped without Wine, the Windows build or a
// Wine prefix (script/test-windows sets them up). The screenshot of the
// final wait is kept as build/window-windows-final.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "build_info.h"
#include "display/window_layout.h"  // before X11's macros (None)
#include "e2e_support.h"
#include "plotgen.h"
#include "wine_support.h"

// Last: Xlib's macros (None, Bool, Status, ...) must not meet the headers above.
#include "virtual_screen.h"

using namespace e2e;
using biomasse::window::BlockLines, biomasse::window::fitted, biomasse::window::LineY, biomasse::window::OutcomeColumns,
    biomasse::window::OutcomeX;

namespace {

// GDI+ places a line of text up to a pixel or two away from where SDL_ttf
// puts the same font's glyphs.
constexpr int TextSlack = 2;

// biomasse.exe as the zip holds it, in its folder biomasse-VERSION:
// Intern\Hintergrund.png and the examples in Data beside it.
std::string unpackedProgram() {
  return (std::filesystem::path(windowsProgram()).parent_path() / "dist" /
          (std::string("biomasse-") + biomasse::build::Version) / "biomasse.exe")
      .string();
}

// tests/explorer.exe of the Windows build: starts a program as Explorer does
// on a double-click, or as R does (tests/support/windows_starter.cpp).
std::string windowsStarter() {
  return (std::filesystem::path(windowsProgram()).parent_path() / "tests" / "explorer.exe").string();
}

// A Linux path as Wine's programs name it: drive Z:.
std::string windowsPath(const std::string& path) {
  std::string windows = "Z:" + std::filesystem::canonical(path).string();
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

// A start directory with Data/ holding count generated plots.
struct RunDirectory {
  ScratchDir root;
  std::string data = root / "Data";
  explicit RunDirectory(int count) {
    makeDir(data);
    plotgen::PlotOptions options;
    options.minTrees = 5;
    options.maxTrees = 12;
    EXPECT_TRUE(plotgen::writePlots(data, count, 7, options));
  }
  // The data directory as the Windows program names it: Wine shows the
  // Linux file system as drive Z:.
  std::string windowsData() const {
    std::string path = "Z:" + std::filesystem::canonical(data).string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  }
  // The table of the Linux build's run without any display, for comparison.
  std::string linuxTable() {
    RunResult run = runBiomasse({"--display", "none", "-q", "-o", "-", "Data"}, root.path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return run.out;
  }
};

std::string buildPath(const std::string& name) { return std::string(BIOMASSE_BUILD_DIR) + "/" + name; }

Picture committedBackground() {
  Picture picture;
  EXPECT_TRUE(loadPicture(std::string(biomasse::build::SourceDataDir) + "/Intern/Hintergrund.png", &picture));
  return picture;
}

class WineWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why = wineMissing();
    if (why.empty() && !screen.start(&why)) why = "no virtual X server: " + why;
    if (!why.empty()) GTEST_SKIP() << why;
  }

  std::unique_ptr<BackgroundProgram> start(const std::string& program, std::vector<std::string> args,
                                           const std::string& cwd, EnvChanges env, bool pipeOutput = false) {
    args.insert(args.begin(), program);
    env.push_back("DISPLAY=" + screen.name());
    env.push_back("WINEDEBUG=-all");
    return std::make_unique<BackgroundProgram>("wine", args, cwd, env, pipeOutput);
  }

  // Starts the program and waits for its window (0 when none came). When an
  // earlier program without X (the unit tests, say) has started Wine's
  // desktop process, no window can open until that process has ended a few
  // seconds later: the program then ends with the window's error and is
  // started again.
  std::unique_ptr<BackgroundProgram> startWithWindow(const std::string& program, const std::vector<std::string>& args,
                                                     const std::string& cwd, const EnvChanges& env, bool pipeOutput,
                                                     Window* window) {
    std::unique_ptr<BackgroundProgram> started;
    *window = 0;
    for (int attempt = 0; attempt < 5 && *window == 0; ++attempt) {
      started = start(program, args, cwd, env, pipeOutput);
      waitFor([&] {
        *window = screen.findWindow("Biomasse", 0);
        return *window != 0 || !started->running();
      });
      if (*window == 0 && started->errorOutput().find("Fortschrittsfenster") == std::string::npos) break;
      if (*window == 0) std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    return started;
  }

  bool screenshotUntil(Window window, Picture* shot, const std::function<bool(const Picture&)>& shows) {
    return waitFor([&] { return screen.screenshot(window, shot) && shows(*shot); });
  }

  VirtualScreen screen;
};

TEST_F(WineWindowTest, FinalScreenShowsThePictureAndTheTextsUntilTheWindowIsClosed) {
  enum class Close { Escape, CloseBox };
  enum class Background { StartDirectory, BesideTheProgram, NoPicture };
  struct Case {
    std::string name;
    Background background;
    Close close;
  };
  const std::vector<Case> cases = {
      {"windows-final", Background::BesideTheProgram, Close::Escape},
      {"windows-start-directory-picture", Background::StartDirectory, Close::CloseBox},
      {"windows-no-picture", Background::NoPicture, Close::Escape},
  };
  const Rgb startDirectoryColour = {40, 90, 160};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunDirectory run(3);
    EnvChanges env;
    Picture expected;
    std::string program = windowsProgram();
    switch (c.background) {
      case Background::BesideTheProgram:
        program = unpackedProgram();  // the unpacked zip: Intern\Hintergrund.png beside biomasse.exe
        ASSERT_TRUE(fileExists(program)) << "script/build-windows stages the zip's files there";
        expected = committedBackground();
        break;
      case Background::StartDirectory:
        expected = solidPicture(startDirectoryColour);
        makeDir(run.root / "Intern");
        ASSERT_TRUE(savePicture(expected, run.root / "Intern/Hintergrund.png"));
        break;
      case Background::NoPicture:
        env.push_back("BIOMASSE_DATA_DIR=");  // not beside the program either
        expected = solidPicture({0, 0, 0});
        break;
    }
    Window window = 0;
    auto biomasse = startWithWindow(program, {"--display", "window", "-o", "window.txt", "Data"}, run.root.path(), env,
                                    false, &window);
    ASSERT_NE(window, 0u) << biomasse->errorOutput();

    // Wine copies a frame to the X server in parts: a screenshot may catch
    // one half done, so the test waits for the whole end screen.
    const std::vector<TextAt> endScreen = {
        {"Fertig...", TextX, 324},
        {run.windowsData(), 0, 0},
        {"3", TextX, 336},
        {"Laufzeit (Sek.):", TextX, 356},
        {"Fortschritt (%):", TextX, 388},
        {"100", TextX, 400},
        {"Verarbeitet: 3  Warnungen: 0", OutcomeX, LineY[BlockLines]},
        {fitted("Tabelle: " + windowsPath(run.root.path()) + "\\window.txt", OutcomeColumns), OutcomeX,
         LineY[BlockLines + 1]},
        {"Details: auf der Standardfehlerausgabe", OutcomeX, LineY[BlockLines + 2]}};
    Picture shot;
    bool shown = screenshotUntil(window, &shot, [&](const Picture& p) {
      return std::all_of(endScreen.begin(), endScreen.end(),
                         [&](const TextAt& line) { return showsText(p, line.text, line.x, line.y, TextSlack); });
    });
    ASSERT_EQ(shot.width, Width) << "no screenshot of the window";
    savePicture(shot, buildPath("window-" + c.name + ".png"));
    EXPECT_TRUE(shown) << "see " << buildPath("window-" + c.name + ".png");
    expectText(shot, endScreen, TextSlack);
    EXPECT_GE(backgroundMatch(shot, expected), 0.97);

    EXPECT_TRUE(screen.answersPing(window, TimeoutMs)) << "the final wait keeps handling the window's messages";
    EXPECT_TRUE(biomasse->running()) << "the program waits for the window to be closed";
    if (c.close == Close::Escape) {
      screen.pressEscape(window);
    } else {
      screen.requestClose(window);
    }
    RunResult result;
    ASSERT_TRUE(biomasse->wait(TimeoutMs, &result)) << "a close request ends the final wait";
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(linesWithoutRunTime(readFile(run.root / "window.txt")), linesWithoutRunTime(run.linuxTable()));
  }
}

TEST_F(WineWindowTest, CloseRequestDuringTheRunLetsItWriteEveryRowAndThenEnds) {
  constexpr int Plots = 300;
  RunDirectory run(Plots);
  // The table goes into a pipe that the test empties only a little at a
  // time: the run shows pass screens but cannot finish.
  Window window = 0;
  auto biomasse = startWithWindow(windowsProgram(), {"--display", "window", "-j", "1", "-o", "-", "Data"},
                                  run.root.path(), {}, true, &window);
  ASSERT_NE(window, 0u) << biomasse->errorOutput();
  std::string table;
  Picture shot;
  EXPECT_TRUE(screenshotUntil(window, &shot, [&](const Picture& p) {
    table += biomasse->readOutput(20, 4096);
    return showsText(p, "Datei Nr.:", TextX, 324, TextSlack);
  })) << "a pass screen while the run is under way";
  ASSERT_EQ(shot.width, Width) << "no screenshot of the window";
  expectText(shot, {{"Laufzeit (Sek.):", TextX, 356}, {"Fortschritt (%):", TextX, 388}}, TextSlack);
  savePicture(shot, buildPath("window-windows-during-run.png"));

  screen.requestClose(window);
  EXPECT_TRUE(screen.answersPing(window, TimeoutMs)) << "the window stays responsive while the run works";
  EXPECT_TRUE(biomasse->running()) << "a close request does not interrupt the run";
  table += biomasse->readOutput(TimeoutMs * 2);
  RunResult result;
  ASSERT_TRUE(biomasse->wait(TimeoutMs, &result)) << "the program ends by itself after the last row";
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(splitLines(table).size(), 1u + Plots * 11) << "every row is written";
}

TEST_F(WineWindowTest, CloseWhenDoneEndsByItself) {
  RunDirectory run(12);
  Window window = 0;
  auto biomasse = startWithWindow(windowsProgram(), {"--display", "window", "--close-when-done", "-o", "-", "Data"},
                                  run.root.path(), {}, true, &window);
  ASSERT_NE(window, 0u) << biomasse->errorOutput();
  std::string table = biomasse->readOutput(TimeoutMs);
  RunResult result;
  ASSERT_TRUE(biomasse->wait(TimeoutMs, &result)) << "the window closes by itself after \"Fertig...\"";
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_NE(result.err.find("12 Dateien verarbeitet"), std::string::npos) << result.err;
  EXPECT_EQ(linesWithoutRunTime(table), linesWithoutRunTime(run.linuxTable()));
}

// The zip as a user unpacks it ("Alle extrahieren"): one folder
// biomasse-VERSION with the program, the picture and the six bundled
// examples in Data; here with a file without tree lines and a subfolder
// added: seven files processed, one skipped, two warnings.
struct UnpackedFolder {
  ScratchDir root;
  std::string folder = root / (std::string("biomasse-") + biomasse::build::Version);
  std::string program = folder + "/biomasse.exe";
  std::string data = folder + "/Data";
  UnpackedFolder() {
    std::string zip = std::string(BIOMASSE_SOURCE_DIR) + "/dist/biomasse-" + biomasse::build::Version +
                      "-windows-x86_64.zip";
    RunResult unpacked = runProgram("unzip", {"-q", zip, "-d", root.path()});
    EXPECT_EQ(unpacked.exitStatus, 0) << zip << ": " << unpacked.err;
    writeFile(data + "/leer.txt", "");
    makeDir(data + "/Unterordner");
  }
};

TEST_F(WineWindowTest, TheZipUnpacksIntoOneFolderReadyForADoubleClick) {
  ScratchDir root;
  std::string zip = std::string(BIOMASSE_SOURCE_DIR) + "/dist/biomasse-" + biomasse::build::Version +
                    "-windows-x86_64.zip";
  RunResult listed = runProgram("unzip", {"-Z1", zip});
  ASSERT_EQ(listed.exitStatus, 0) << "script/build-windows packs " << zip;
  const std::string folder = std::string("biomasse-") + biomasse::build::Version + "/";
  std::vector<std::string> names = splitLines(listed.out);
  for (std::string& name : names) {
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    EXPECT_EQ(name.rfind(folder, 0), 0u) << name << " lies outside the one folder";
  }
  for (const char* part : {"biomasse.exe", "LIESMICH.txt", "Intern/Hintergrund.png", "Data/Plot_00001.txt"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), folder + part), names.end()) << part;
  }
  ASSERT_EQ(runProgram("unzip", {"-q", zip, "-d", root.path()}).exitStatus, 0);
  std::string readme = readFile(root / folder + "LIESMICH.txt");
  size_t firstSection = readme.find("\r\n\r\n", readme.find("=====")) + 4;
  EXPECT_NE(readme.substr(firstSection, 300).find("doppelklicken"), std::string::npos)
      << "LIESMICH.txt says first how to try it:\n"
      << readme.substr(0, 600);
}

// --display auto waits for the window's close only after a double-click:
// Explorer starts the program with a console of its own, shown, and is its
// parent. The console is given back, the end screen tells the outcome, and
// what the console would have shown is in the protocol beside the program.
TEST_F(WineWindowTest, ADoubleClickGetsTheWindowWithTheOutcomeAndTheProtocol) {
  ASSERT_TRUE(fileExists(windowsStarter())) << "script/build-windows builds it";
  UnpackedFolder folder;
  Window window = 0;
  auto biomasse = startWithWindow(windowsStarter(), {windowsPath(folder.program)}, folder.folder, {}, false, &window);
  ASSERT_NE(window, 0u) << biomasse->errorOutput();
  const std::string protocol = windowsPath(folder.folder) + "\\Biomasse_Protokoll.txt";
  const std::vector<TextAt> endScreen = {
      {"Fertig...", TextX, 324},
      {"7", TextX, 336},
      {"100", TextX, 400},
      {"Verarbeitet: 7  \u00DCbersprungen: 1  Warnungen: 2", OutcomeX, LineY[BlockLines]},
      {fitted("Tabelle: " + windowsPath(folder.data) + "\\Zdatei_schreiben.txt", OutcomeColumns), OutcomeX,
       LineY[BlockLines + 1]},
      // A long path keeps its end.
      {fitted("Details: " + protocol, OutcomeColumns), OutcomeX, LineY[BlockLines + 2]}};
  Picture shot;
  bool shown = screenshotUntil(window, &shot, [&](const Picture& p) {
    return std::all_of(endScreen.begin(), endScreen.end(),
                       [&](const TextAt& line) { return showsText(p, line.text, line.x, line.y, TextSlack); });
  });
  ASSERT_EQ(shot.width, Width) << "no screenshot of the window";
  savePicture(shot, buildPath("window-windows-double-click.png"));
  EXPECT_TRUE(shown) << "see " << buildPath("window-windows-double-click.png");
  expectText(shot, endScreen, TextSlack);

  std::string text = readFile(folder.folder + "/Biomasse_Protokoll.txt");
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF") << "Notepad reads it as UTF-8";
  for (const std::string& line :
       {std::string("\u201EData\\Unterordner\u201C ist ein Verzeichnis und wird \u00FCbersprungen.\r\n"),
        std::string("\u201EData\\leer.txt\u201C enth\u00E4lt keine Baumzeile"),
        "Ergebnistabelle: \u201E" + windowsPath(folder.data) + "\\Zdatei_schreiben.txt\u201C\r\n",
        std::string("\r\nFertig...\r\n"),
        std::string("7 Dateien verarbeitet, 1 \u00FCbersprungen, 77 Zeilen geschrieben, 2 Warnungen")}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  }
  // One run time: the window's is the protocol's summary's.
  const size_t secondsEnd = text.find(" Sekunden.");
  ASSERT_NE(secondsEnd, std::string::npos) << text;
  const size_t secondsStart = text.rfind(' ', secondsEnd - 1) + 1;
  const std::string seconds = text.substr(secondsStart, secondsEnd - secondsStart);
  EXPECT_TRUE(showsText(shot, seconds, TextX, 368, TextSlack)) << seconds;
  EXPECT_TRUE(biomasse->running()) << "after a double-click the window waits to be closed";
  screen.requestClose(window);
  RunResult result;
  ASSERT_TRUE(biomasse->wait(TimeoutMs, &result)) << "a close request ends the wait";
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(splitLines(readFile(folder.data + "/Zdatei_schreiben.txt")).size(), 1u + 7 * 11);
}

// Where the program's folder takes no protocol (here a folder stands in its
// place), the protocol goes into %LOCALAPPDATA%\\Biomasse and the end screen
// names that place; the run is still a success. The protocol names every
// file left out beyond --max-files and where the table went.
TEST_F(WineWindowTest, ADoubleClickWhoseProtocolCannotLieBesideTheProgramFindsItAPlace) {
  ASSERT_TRUE(fileExists(windowsStarter())) << "script/build-windows builds it";
  UnpackedFolder folder;
  makeDir(folder.folder + "/Biomasse_Protokoll.txt");  // not empty: nothing can replace it
  writeFile(folder.folder + "/Biomasse_Protokoll.txt/alt.txt", "");
  const std::string users = std::string(std::getenv("WINEPREFIX")) + "/drive_c/users";
  std::string user;
  for (const auto& entry : std::filesystem::directory_iterator(users)) {
    if (fileExists(entry.path().string() + "/AppData/Local")) user = entry.path().filename().string();
  }
  ASSERT_FALSE(user.empty()) << "no user's AppData\\Local under " << users;
  const std::string fallback = users + "/" + user + "/AppData/Local/Biomasse/Biomasse_Protokoll.txt";
  std::filesystem::remove(fallback);
  Window window = 0;
  auto biomasse = startWithWindow(windowsStarter(), {windowsPath(folder.program), "--max-files", "5"}, folder.folder,
                                  {}, false, &window);
  ASSERT_NE(window, 0u) << biomasse->errorOutput();
  const std::string shownPlace = "C:\\users\\" + user + "\\AppData\\Local\\Biomasse\\Biomasse_Protokoll.txt";
  const std::vector<TextAt> endScreen = {
      {"Fertig...", TextX, 324},
      {"Verarbeitet: 5  Ausgelassen: 2  Warnungen: 2", OutcomeX, LineY[BlockLines]},
      {fitted("Details: " + shownPlace, OutcomeColumns), OutcomeX, LineY[BlockLines + 2]}};
  Picture shot;
  bool shown = screenshotUntil(window, &shot, [&](const Picture& p) {
    return std::all_of(endScreen.begin(), endScreen.end(),
                       [&](const TextAt& line) { return showsText(p, line.text, line.x, line.y, TextSlack); });
  });
  savePicture(shot, buildPath("window-windows-protocol-elsewhere.png"));
  EXPECT_TRUE(shown) << "see " << buildPath("window-windows-protocol-elsewhere.png");
  expectText(shot, endScreen, TextSlack);
  screen.requestClose(window);
  RunResult result;
  ASSERT_TRUE(biomasse->wait(TimeoutMs, &result)) << "a close request ends the wait";
  EXPECT_EQ(result.exitStatus, 0) << "the table is complete: " << result.err;
  std::string text = readFile(fallback);
  for (const std::string& line :
       {"Ergebnistabelle: \u201E" + windowsPath(folder.data) + "\\Zdatei_schreiben.txt\u201C",
        "Nicht verarbeitet (mehr als 5, --max-files): \u201E" + std::string("Data\\Plot_00005.txt\u201C"),
        "Nicht verarbeitet (mehr als 5, --max-files): \u201E" + std::string("Data\\Plot_00006.txt\u201C"),
        std::string("\r\nFertig...\r\n")}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  }
  std::filesystem::remove(fallback);
}

// Every other start ends by itself when the run is done, with no window.
TEST_F(WineWindowTest, AStartByAnotherProgramNeverWaits) {
  ASSERT_TRUE(fileExists(windowsStarter())) << "script/build-windows builds it";
  struct Case {
    std::string start;
    std::string program;              // run by wine
    std::vector<std::string> before;  // its arguments before biomasse.exe's path
  };
  const std::vector<Case> cases = {
      {"from a shell, the output redirected (Python's subprocess, a pipe)", "", {}},
      {"R's system2: a hidden console of its own", windowsStarter(), {"--hidden-console"}},
      {"CREATE_NO_WINDOW: a console without a window", windowsStarter(), {"--no-window"}},
      {"a new console, shown, by another program than Explorer (start, a scheduled task)", "start", {"/wait", "/unix"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    UnpackedFolder folder;
    std::vector<std::string> args = c.before;
    std::string program = c.program.empty() ? folder.program : c.program;
    if (c.program == "start") {
      args.push_back(folder.program);
    } else if (!c.program.empty()) {
      args.push_back(windowsPath(folder.program));
    }
    args.insert(args.end(), {"-o", "x.txt", "Data"});
    auto biomasse = start(program, args, folder.folder, {}, true);
    std::string output = biomasse->readOutput(TimeoutMs);
    RunResult result;
    ASSERT_TRUE(biomasse->wait(TimeoutMs, &result)) << "the run ends by itself: nobody closes a window";
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(splitLines(readFile(folder.folder + "/x.txt")).size(), 1u + 7 * 11) << "every row is written";
    EXPECT_EQ(screen.findWindow("Biomasse", 0), 0u) << "no window was opened";
    EXPECT_FALSE(fileExists(folder.folder + "/Biomasse_Protokoll.txt")) << "the console was not given back";
  }
}

}  // namespace
