// The Windows build against the Linux build: biomasse.exe under Wine and
// build/biomasse on the same input must write the same bytes, apart from the
// run-time field, and take the same decisions. script/test-windows builds
// biomasse.exe, sets up a fresh Wine prefix and runs these; without Wine,
// the Windows build or a prefix they are skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "e2e_support.h"
#include "plotgen.h"
#include "wine_support.h"

using namespace e2e;

namespace {

RunResult runWindows(const std::vector<std::string>& args, const std::string& cwd, EnvChanges env = {}) {
  std::vector<std::string> wineArgs = {windowsProgram()};
  wineArgs.insert(wineArgs.end(), args.begin(), args.end());
  env.push_back("WINEDEBUG=-all");
  return runProgramWithEnv("wine", wineArgs, cwd, env);
}

// A start directory with Data/ in it.
struct RunDirectory {
  ScratchDir root;
  std::string data = root / "Data";
  RunDirectory() { makeDir(data); }
  void add(const std::string& name, const std::string& bytes) const { writeFile(data + "/" + name, bytes); }
};

// What both builds write for the same arguments, run in a copy of the same
// directory each.
struct BothRuns {
  RunResult linux, windows;
  std::string linuxTable, windowsTable;
};

void copyTree(const std::string& from, const std::string& to) {
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

BothRuns runBoth(const RunDirectory& input, const std::vector<std::string>& args) {
  BothRuns runs;
  RunDirectory linuxCopy, windowsCopy;
  std::filesystem::remove_all(linuxCopy.data);
  std::filesystem::remove_all(windowsCopy.data);
  copyTree(input.data, linuxCopy.data);
  copyTree(input.data, windowsCopy.data);
  std::vector<std::string> full = {"--display", "none", "-o", "tabelle.txt"};
  full.insert(full.end(), args.begin(), args.end());
  full.push_back("Data");
  runs.linux = runBiomasse(full, linuxCopy.root.path());
  runs.windows = runWindows(full, windowsCopy.root.path());
  runs.linuxTable = readFile(linuxCopy.root / "tabelle.txt");
  runs.windowsTable = readFile(windowsCopy.root / "tabelle.txt");
  return runs;
}

// The same arguments run by both builds, each in a copy of the input
// directory with the same extra files beside its Data.
struct CopiedRuns {
  RunDirectory linuxCopy, windowsCopy;
  RunResult linux, windows;

  CopiedRuns(const RunDirectory& input, const std::vector<std::string>& args,
             const std::vector<std::pair<std::string, std::string>>& extraFiles = {}) {
    for (const RunDirectory* copy : {&linuxCopy, &windowsCopy}) {
      std::filesystem::remove_all(copy->data);
      copyTree(input.data, copy->data);
      for (const auto& [name, bytes] : extraFiles) writeFile(copy->root / name, bytes);
    }
    linux = runBiomasse(args, linuxCopy.root.path());
    windows = runWindows(args, windowsCopy.root.path());
  }

  bool bothSucceeded() const {
    EXPECT_EQ(linux.exitStatus, 0) << linux.err;
    EXPECT_EQ(windows.exitStatus, 0) << windows.err;
    return linux.exitStatus == 0 && windows.exitStatus == 0;
  }

  // Each file beside the copies' Data written, and the same bytes by both.
  void expectSameBytes(std::initializer_list<const char*> files) const {
    for (const char* file : files) {
      SCOPED_TRACE(file);
      std::string windowsBytes = readFile(windowsCopy.root / file);
      EXPECT_FALSE(windowsBytes.empty());
      EXPECT_TRUE(windowsBytes == readFile(linuxCopy.root / file)) << "every digit the same";
    }
  }
};

void expectSameTables(const BothRuns& runs) {
  EXPECT_EQ(runs.windows.exitStatus, runs.linux.exitStatus) << runs.windows.err;
  EXPECT_EQ(tableProblem(runs.windowsTable), "");
  EXPECT_EQ(splitLines(runs.windowsTable).size(), splitLines(runs.linuxTable).size());
  EXPECT_TRUE(linesWithoutRunTime(runs.windowsTable) == linesWithoutRunTime(runs.linuxTable))
      << "the tables differ beyond the run time";
}

class WineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why = wineMissing();
    if (!why.empty()) GTEST_SKIP() << why;
  }
};

TEST_F(WineTest, BundledExamplesAndGeneratedPlotsGiveTheSameTableInBothPrecisions) {
  RunDirectory examples;
  copyExamplePlots(examples.data);
  RunDirectory generated;
  plotgen::PlotOptions options;
  ASSERT_TRUE(plotgen::writePlots(generated.data, 300, 2024, options));
  for (const RunDirectory* input : {&examples, &generated}) {
    for (const char* precision : {"legacy", "double"}) {
      SCOPED_TRACE(std::string(input == &examples ? "examples, " : "generated, ") + precision);
      BothRuns runs = runBoth(*input, {"--precision", precision, "-j", "2"});
      EXPECT_EQ(runs.linux.exitStatus, 0) << runs.linux.err;
      expectSameTables(runs);
    }
  }
}

TEST_F(WineTest, StandardOutputGetsTheSameBytes) {
  // Text mode on Windows would write CR CR LF for every line end.
  RunDirectory input;
  plotgen::PlotOptions options;
  options.minTrees = 5;
  options.maxTrees = 12;
  ASSERT_TRUE(plotgen::writePlots(input.data, 20, 7, options));
  RunResult linux = runBiomasse({"--display", "none", "-o", "-", "Data"}, input.root.path());
  RunResult windows = runWindows({"--display", "none", "-o", "-", "Data"}, input.root.path());
  ASSERT_EQ(windows.exitStatus, 0) << windows.err;
  EXPECT_EQ(tableProblem(windows.out), "");
  EXPECT_EQ(linesWithoutRunTime(windows.out), linesWithoutRunTime(linux.out));
}

// A tree line without its CR LF.
std::string bare(std::string line) { return line.substr(0, line.size() - 2); }

TEST_F(WineTest, EdgeCaseFilesAndUmlautNamesGiveTheSameTable) {
  RunDirectory input;
  std::string trees = treeLine(1, 1, 24.3, 27.4) + treeLine(1, 5, 31.0, 25.2, 1) + treeLine(2, 3, 18.7, 16.1, 0, 1) +
                      treeLine(3, 9, 12.2, 11.0);
  std::string nul = "x";
  nul += '\0';
  struct Case {
    std::string name, bytes;
  };
  const std::vector<Case> cases = {
      {"B\xC3\xA4ume_K\xC3\xB6nigsbr\xC3\xBC"
       "ck_1.txt",
       trees},
      {"Fl\xC3\xA4"
       "che_\xE2\x82\xAC_\xC3\x9F.txt",
       trees},
      {"\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC.txt", trees},
      {"a_LF_only.txt", bare(treeLine(1, 2, 22.0, 20.0)) + "\n" + bare(treeLine(4, 6, 40.0, 28.0)) + "\n"},
      {"b_CR_only.txt", bare(treeLine(1, 7, 35.0, 30.0)) + "\r" + bare(treeLine(2, 8, 25.0, 22.0)) + "\r"},
      {"c_no_final_line_end.txt", bare(treeLine(5, 4, 28.0, 24.0))},
      {"d_height_zero.txt", treeLine(1, 1, 20.0, 0.0)},
      {"e_negative_diameter.txt", treeLine(1, 5, -3.0, 12.0)},
      {"f_species_out_of_range.txt", treeLine(1, 0, 20.0, 18.0) + treeLine(1, 12, 20.0, 18.0)},
      {"g_later_period_first.txt", treeLine(5, 1, 20.0, 18.0) + treeLine(1, 1, 22.0, 19.0)},
      {"h_heading_lines.txt", "Periode Art BHD Hoehe\r\n\r\n" + trees},
      {"i_empty.txt", ""},
      {"j_binary.txt", nul + "\x1A\xFF\xFE\x01\x02" + nul + "\n\x7F"},
      {"k_utf16.txt", std::string("\xFF\xFE", 2) + std::string("1\0 \0 \0", 6)},
      {"l_long_line.txt", std::string(200000, '7') + "\r\n" + trees},
      {"m_exponent_fields.txt", "     1         1   2.4e1  2.7E1  12.3    86 0.0464  21.9    1     0  14.6   6.34\r\n"},
      {"n_tabs_and_signs.txt",
       "\t1\t\t\t\t\t\t\t1   +24.3  -27.4  12.3    86 0.0464  21.9    1     0  14.6   6.34\r\n"},
      {"o_eleven_periods_and_more.txt", treeLine(11, 9, 50.0, 35.0) + treeLine(12, 9, 50.0, 35.0)},
  };
  for (const Case& c : cases) input.add(c.name, c.bytes);
  makeDir(input.data + "/Unterordner");
  for (const char* precision : {"legacy", "double"}) {
    SCOPED_TRACE(precision);
    BothRuns runs = runBoth(input, {"--precision", precision});
    EXPECT_EQ(runs.linux.exitStatus, 0) << runs.linux.err;
    expectSameTables(runs);
    EXPECT_EQ(splitLines(runs.windowsTable).size(), 1u + 11 * cases.size()) << "the subdirectory is skipped";
    EXPECT_NE(runs.windows.err.find("Unterordner"), std::string::npos) << runs.windows.err;
  }
}

// A log or report with what may differ between the two runs made equal: the
// start directory (a Linux path, or as Wine shows it, Z:\...), the path
// separator, the date and time of the run, and its run time.
std::string comparable(std::string text, const std::string& root) {
  std::string windowsRoot = "Z:" + root;
  std::replace(windowsRoot.begin(), windowsRoot.end(), '/', '\\');
  std::string jsonRoot = std::regex_replace(windowsRoot, std::regex(R"(\\)"), R"(\\)");
  for (const std::string& from : {jsonRoot, windowsRoot, root}) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
      text.replace(at, from.size(), "START");
  }
  text = std::regex_replace(text, std::regex(R"(\\\\)"), "/");  // a separator in JSON
  std::replace(text.begin(), text.end(), '\\', '/');
  text = std::regex_replace(text, std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)"), "DATE");
  text = std::regex_replace(text, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)"), "DATE");
  return std::regex_replace(text, std::regex(R"(data-key="seconds" data-value="[^"]*">[^<]*<)"), "SECONDS<");
}

TEST_F(WineTest, LogAndReportAreTheSameButForPathsAndTimes) {
  RunDirectory input;
  plotgen::PlotOptions options;
  ASSERT_TRUE(plotgen::writePlots(input.data, 40, 5, options));
  input.add("H\xC3\xB6he_null.txt", treeLine(1, 1, 24.3, 0.0) + treeLine(2, 0, 20.0, 18.0));
  input.add("sp\xC3\xA4ter.txt", treeLine(3, 1, 20.0, 18.0) + treeLine(1, 2, 20.0, 18.0));
  input.add("leer.txt", "");
  for (const char* precision : {"legacy", "double"}) {
    SCOPED_TRACE(precision);
    const CopiedRuns runs(input, {"--display", "none", "--precision", precision, "--log", "hinweise.txt", "--report",
                                  "bericht.html", "-o", "tabelle.txt", "Data"});
    ASSERT_TRUE(runs.bothSucceeded());
    const RunDirectory &linuxCopy = runs.linuxCopy, &windowsCopy = runs.windowsCopy;
    for (const char* file : {"hinweise.txt", "bericht.html"}) {
      SCOPED_TRACE(file);
      std::string linuxText = readFile(linuxCopy.root / file), windowsText = readFile(windowsCopy.root / file);
      ASSERT_FALSE(windowsText.empty());
      EXPECT_TRUE(comparable(windowsText, std::filesystem::canonical(windowsCopy.root.path()).string()) ==
                  comparable(linuxText, std::filesystem::canonical(linuxCopy.root.path()).string()))
          << "they differ beyond paths, date and run time";
    }
    EXPECT_TRUE(linesWithoutRunTime(readFile(windowsCopy.root / "tabelle.txt")) ==
                linesWithoutRunTime(readFile(linuxCopy.root / "tabelle.txt")));
  }
}

TEST_F(WineTest, CsvLongAndPerTreeFilesAreTheSameBytes) {
  RunDirectory input;
  plotgen::PlotOptions options;
  ASSERT_TRUE(plotgen::writePlots(input.data, 300, 9, options));
  input.add("H\xC3\xB6he_null.txt", treeLine(1, 1, 24.3, 0.0) + treeLine(1, 5, -30.0, 27.4));
  for (const char* precision : {"legacy", "double"}) {
    for (const char* format : {"csv", "long"}) {
      SCOPED_TRACE(std::string(precision) + ", " + format);
      const CopiedRuns runs(input, {"--display", "none", "--precision", precision, "--format", format, "-o",
                                    "tabelle.csv", "--trees", "baeume.csv", "Data"});
      ASSERT_TRUE(runs.bothSucceeded());
      runs.expectSameBytes({"tabelle.csv", "baeume.csv"});
      const RunDirectory &linuxCopy = runs.linuxCopy, &windowsCopy = runs.windowsCopy;
      // The description beside the table names the run: its directory and start.
      EXPECT_TRUE(comparable(readFile(windowsCopy.root / "tabelle.csv.json"),
                             std::filesystem::canonical(windowsCopy.root.path()).string()) ==
                  comparable(readFile(linuxCopy.root / "tabelle.csv.json"),
                             std::filesystem::canonical(linuxCopy.root.path()).string()));
    }
  }
}

// The values per hectare from an area table in Windows-1252, in the
// semicolon dialect: the same bytes on Windows.
TEST_F(WineTest, PerHectareSpreadsheetTablesAreTheSameBytes) {
  RunDirectory input;
  plotgen::PlotOptions options;
  ASSERT_TRUE(plotgen::writePlots(input.data, 40, 13, options));
  input.add("L\xC3\xA4rche_1.txt", treeLine(1, 4, 31.5, 22) + treeLine(2, 4, 32, 0));
  std::string areas =
      "Datei;Fl\xE4"
      "che_ha\r\nL\xE4rche_1.txt;0,3\r\n";
  for (int i = 1; i <= 40; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Plot_%05d;0,%02d\r\n", i, 7 + i);
    areas += name;
  }
  const CopiedRuns runs(input,
                        {"--display", "none", "--format", "csv", "--csv-dialect", "semikolon", "--flaechen",
                         "flaechen.csv", "-o", "tabelle.csv", "--trees", "baeume.csv", "Data"},
                        {{"flaechen.csv", areas}});
  ASSERT_TRUE(runs.bothSucceeded());
  runs.expectSameBytes({"tabelle.csv", "baeume.csv"});
  const RunDirectory& linuxCopy = runs.linuxCopy;
  EXPECT_NE(readFile(linuxCopy.root / "tabelle.csv").find("L\u00E4rche_1.txt;L\u00E4rche_1.t;1;0,3;"),
            std::string::npos);
}

TEST_F(WineTest, SameDecisionsListingOrderAndTheTableAmongTheInput) {
  RunDirectory input;
  for (std::string name : {"b.txt", "A.txt", "_x.txt", "Z.txt", "a2.txt"}) input.add(name, treeLine(1, 1, 20, 18));
  BothRuns runs = runBoth(input, {"-n", "4"});
  expectSameTables(runs);
  std::vector<std::string> lines = splitLines(runs.windowsTable);
  ASSERT_EQ(lines.size(), 1u + 4 * 11);
  std::vector<std::string> names;
  for (size_t i = 1; i < lines.size(); i += 11) names.push_back(splitFields(lines[i])[0]);
  EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "a2.txt", "b.txt", "Z.txt"}));

  // The table inside the data directory, under its own name and under
  // another (a hard link): never read as input, twice appended to.
  RunDirectory tableInside;
  tableInside.add("Plot_1.txt", treeLine(1, 1, 20, 18));
  std::string table = tableInside.data + "/Zdatei_schreiben.txt";
  writeFile(table, "");
  ASSERT_EQ(link(table.c_str(), (tableInside.data + "/Andere.txt").c_str()), 0);
  for (size_t run = 1; run <= 2; ++run) {
    RunResult result = runWindows({"--display", "none", "Data"}, tableInside.root.path());
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(splitLines(readFile(table)).size(), 12u * run) << "run " << run;
  }
}

TEST_F(WineTest, RunsAtOnceIntoOneTableFollowOneAnother) {
  RunDirectory input;
  plotgen::PlotOptions options;
  constexpr size_t Plots = 400;
  ASSERT_TRUE(plotgen::writePlots(input.data, static_cast<int>(Plots), 11, options));
  constexpr size_t Runs = 3;
  std::vector<std::unique_ptr<BackgroundProgram>> programs;
  for (size_t i = 0; i < Runs; ++i) {
    programs.push_back(std::make_unique<BackgroundProgram>(
        "wine",
        std::vector<std::string>{windowsProgram(), "--display", "none", "-j", "1", "-o", "gemeinsam.txt", "Data"},
        input.root.path(), EnvChanges{"WINEDEBUG=-all"}));
  }
  int waited = 0;
  for (auto& program : programs) {
    RunResult result;
    ASSERT_TRUE(program->wait(120000, &result));
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    waited += result.err.find("von einem anderen Lauf beschrieben") != std::string::npos;
  }
  EXPECT_GT(waited, 0) << "the runs overlap, so one of them found the lock taken and waited";
  std::string shared = readFile(input.root / "gemeinsam.txt");
  EXPECT_EQ(tableProblem(shared), "");
  std::vector<std::string> lines = splitLines(shared);
  ASSERT_EQ(lines.size(), Runs * (1u + Plots * 11));
  for (size_t i = 0; i < Runs; ++i) {
    SCOPED_TRACE(i);
    size_t first = i * (1u + Plots * 11);
    EXPECT_EQ(lines[first].substr(0, 10), "Plot Name\t") << "each run's header, then its own rows";
    for (size_t row = 1; row <= Plots * 11; ++row) {
      EXPECT_EQ(splitFields(lines[first + row])[1], std::to_string((row - 1) % 11 + 1));
    }
  }
}

// Runs biomasse.exe in a pseudo-terminal of its own, as in a console window:
// Wine makes the terminal the program's console, and Ctrl+C typed there
// reaches the program as the console's CTRL_C_EVENT. The key is typed once
// the table has grown past interruptAt bytes.
struct ConsoleRun {
  int exitStatus = -1;
  std::string screen;  // everything the console showed
};

ConsoleRun runInConsoleWithCtrlC(const std::vector<std::string>& args, const std::string& cwd, const std::string& table,
                                 size_t interruptAt) {
  ConsoleRun run;
  int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) return run;
  struct winsize size = {};
  size.ws_row = 50;
  size.ws_col = 250;  // wide enough that no message is wrapped
  ioctl(terminal, TIOCSWINSZ, &size);
  std::string side = ptsname(terminal);
  std::vector<std::string> argv = {"wine", windowsProgram()};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // the terminal becomes the controlling one
    int console = open(side.c_str(), O_RDWR);
    if (console < 0 || chdir(cwd.c_str()) != 0) _exit(126);
    for (int fd = 0; fd < 3; ++fd) dup2(console, fd);
    setenv("WINEDEBUG", "-all", 1);
    setenv("LANG", "C.UTF-8", 1);  // a UTF-8 terminal, whose characters Wine's console writes
    unsetenv("LC_ALL");
    unsetenv("DISPLAY");
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    execvp("wine", pointers.data());
    _exit(127);
  }
  bool typed = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (;;) {
    struct pollfd ready = {terminal, POLLIN, 0};
    if (poll(&ready, 1, 20) == 1) {
      char buffer[4096];
      ssize_t n = read(terminal, buffer, sizeof buffer);
      if (n > 0) run.screen.append(buffer, static_cast<size_t>(n));
    }
    if (!typed && std::filesystem::exists(table) && std::filesystem::file_size(table) > interruptAt) {
      typed = write(terminal, "\x03", 1) == 1;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      break;
    }
  }
  close(terminal);
  return run;
}

TEST_F(WineTest, CtrlCInTheConsoleStopsBetweenFilesWithWholeLines) {
  RunDirectory input;
  plotgen::PlotOptions options;
  constexpr int Plots = 400;
  ASSERT_TRUE(plotgen::writePlots(input.data, Plots, 13, options));
  ConsoleRun run = runInConsoleWithCtrlC({"--display", "none", "-j", "1", "-o", "tabelle.txt", "Data"},
                                         input.root.path(), input.root / "tabelle.txt", 20000);
  EXPECT_EQ(run.exitStatus, 130) << run.screen;
  EXPECT_NE(run.screen.find("abgebrochen (Strg+C)"), std::string::npos) << run.screen;
  EXPECT_NE(run.screen.find("vollst\xC3\xA4ndigen"), std::string::npos)
      << "umlauts right in the console: " << run.screen;
  std::string table = readFile(input.root / "tabelle.txt");
  EXPECT_EQ(tableProblem(table), "") << "whole lines only";
  size_t lines = splitLines(table).size();
  EXPECT_EQ((lines - 1) % 11, 0u) << "whole files' rows";
  EXPECT_LT(lines, 1u + Plots * 11u) << "stopped before the end";
  EXPECT_NE(run.screen.find("fertig: " + std::to_string((lines - 1) / 11) + " von " + std::to_string(Plots)),
            std::string::npos)
      << run.screen;
}

TEST_F(WineTest, FailuresAndUsageErrorsEndAsOnLinux) {
  ScratchDir empty;
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int exitStatus;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"missing data directory", {"--display", "none"}, 1, "Datenverzeichnis"},
      {"table in a missing directory", {"--display", "none", "-o", "fehlt/tabelle.txt", "."}, 1, "Ergebnisdatei"},
      {"unknown option", {"--gibt-es-nicht"}, 2, ""},
      {"help", {"--help"}, 0, "--precision"},
  };
  // Windows command lines as Windows users write them: "/?" and "-?" ask for
  // the help; every other argument that begins with "/" is a path.
  const std::vector<Case> windowsOnly = {
      {"/?", {"/?"}, 0, "--precision"},
      {"-?", {"-?"}, 0, "--precision"},
      {"a path from the root of the drive",
       {"--display", "none", "/Daten/Lauf7"},
       1,
       "Das Datenverzeichnis \u201E/Daten/Lauf7\u201C"},
      {"a network path",
       {"--display", "none", "//server/freigabe/Data"},
       1,
       "Das Datenverzeichnis \u201E//server/freigabe/Data\u201C"},
      {"/version is no option", {"--display", "none", "/version"}, 1, "Das Datenverzeichnis \u201E/version\u201C"},
      {"the default Data, missing", {"--display", "none"}, 1, "ziehen Sie den Ordner mit der Maus auf biomasse.exe"},
  };
  for (const Case& c : windowsOnly) {
    SCOPED_TRACE(c.name);
    RunResult windows = runWindows(c.args, empty.path());
    EXPECT_EQ(windows.exitStatus, c.exitStatus) << windows.err;
    EXPECT_NE((windows.out + windows.err).find(c.says), std::string::npos) << windows.out << windows.err;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult linux = runBiomasse(c.args, empty.path());
    RunResult windows = runWindows(c.args, empty.path());
    EXPECT_EQ(linux.exitStatus, c.exitStatus) << linux.err;
    EXPECT_EQ(windows.exitStatus, c.exitStatus) << windows.err;
    EXPECT_NE((windows.out + windows.err).find(c.says), std::string::npos) << windows.out << windows.err;
  }
  // The help names the platform's interrupts and their exit statuses (its
  // lines wrapped to 80 columns are joined again here).
  auto joined = [](const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\n') {
        out += text[i];
        continue;
      }
      out += ' ';
      while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
    }
    return out;
  };
  EXPECT_NE(joined(runBiomasse({"--help"}, empty.path()).out)
                .find("130/143/129 abgebrochen durch Strg+C, SIGTERM (kill) oder das Schlie\u00DFen des Terminals "
                      "(SIGHUP)"),
            std::string::npos);
  std::string windowsHelp = runWindows({"--help"}, empty.path()).out;
  EXPECT_NE(joined(windowsHelp).find("130/149 abgebrochen durch Strg+C oder Strg+Pause"), std::string::npos);
  EXPECT_NE(windowsHelp.find("biomasse -o - Data | more"), std::string::npos) << "cmd's commands on Windows";
  EXPECT_EQ(windowsHelp.find("| less"), std::string::npos) << windowsHelp;
  EXPECT_FALSE(fileExists(empty / "fehlt")) << "nothing created";
  EXPECT_FALSE(fileExists(empty / "Zdatei_schreiben.txt"));
}

// Text reaches each reader in the reader's encoding: a pipe (| more, findstr,
// PowerShell) in the console's code page (850 or 437: "ä" is 0x84 in both;
// a character it lacks as a look-alike or "?"),
// a file (> hilfe.txt) in UTF-8 with a byte-order mark for Notepad, a pipe of
// a process without any console in UTF-8; a table sent to standard output
// keeps its own bytes. Paths are shown as typed.
TEST_F(WineTest, TextReachesEachReaderInItsEncoding) {
  ScratchDir dir;
  makeDir(dir / "Data");
  writeFile(dir / "Data/P.txt", treeLine(1, 1, 30, 25));
  const std::string exe = windowsProgram();
  auto inConsole = [&](const std::string& command) {
    // script(1) gives Wine a terminal, and so the program a console.
    return runProgramWithEnv("script", {"-qec", "wine '" + exe + "' " + command, "/dev/null"}, dir.path(),
                             {"WINEDEBUG=-all"});
  };
  const std::string utf8 =
                        "Fl\xC3\xA4"
                        "che",
                    oem =
                        "Fl\x84"
                        "che";
  struct Case {
    std::string reader, command, file;
    bool byteOrderMark;
    std::string has, hasNot;
  };
  const Case cases[] = {
      {"cmd: biomasse --help | more", "--help | cat > pipe.txt", "pipe.txt", false, oem, utf8},
      {"cmd: biomasse --help > hilfe.txt", "--help > hilfe.txt", "hilfe.txt", true, utf8, oem},
      {"an error to a file: 2> fehler.txt", "--display none fehlt 2> fehler.txt", "fehler.txt", true,
       "fehlt\xE2\x80\x9C", "\x84"},
      {"an error through a pipe, \xE2\x80\x9E not in the code page",
       "--display none fehlt 2>&1 | cat > fehler-pipe.txt", "fehler-pipe.txt", false, "Das Datenverzeichnis",
       "\xE2\x80"},
      {"the table on standard output: Windows-1252 as written, no mark", "--display none -o - Data > tabelle.txt",
       "tabelle.txt", false, "Fi Toth Ag t/ha", "\xEF\xBB\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reader);
    RunResult run = inConsole(c.command);
    std::string text = readFile(dir / c.file);
    ASSERT_FALSE(text.empty()) << run.out << run.err;
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0) == 0, c.byteOrderMark) << text.substr(0, 40);
    EXPECT_NE(text.find(c.has), std::string::npos) << text.substr(0, 400);
    EXPECT_EQ(text.find(c.hasNot), std::string::npos) << text.substr(0, 400);
  }
  // Without a console (another program reads it): UTF-8.
  RunResult help = runWindows({"--help"}, dir.path());
  EXPECT_NE(help.out.find(utf8), std::string::npos) << help.out.substr(0, 400);
  // Paths as typed: no backslash doubled, on a drive or a share.
  for (const std::string path : {"C:\\x64\\Lauf7", "Z:\\trial4w\\xylem"}) {
    RunResult missing = runWindows({"--display", "none", path}, dir.path());
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_NE(missing.err.find("\xE2\x80\x9E" + path + "\xE2\x80\x9C"), std::string::npos) << missing.err;
  }
}

}  // namespace
