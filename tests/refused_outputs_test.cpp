// Outputs that would overwrite one another or an input, with the real
// program on Linux and the Windows build under Wine: each is a usage error
// (exit 2) naming both options and the path, and not one byte of any file
// changes, no file is created. What is allowed still runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "plotgen.h"
#include "wine_support.h"

using namespace e2e;

namespace {

// Every file under root with its bytes (links by their target), to show
// that a refused run changed nothing.
std::map<std::string, std::string> snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string path = entry.path().string().substr(root.size());
    if (entry.is_symlink()) {
      files[path] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      files[path] = readFile(entry.path().string());
    } else {
      files[path] = "(no file)";
    }
  }
  return files;
}

// A start directory as users have it after a first run: Data/ with three
// plots and the default table, an earlier table t.txt outside, a folder aus/.
struct Start {
  ScratchDir root;
  Start() {
    makeDir(root / "Data");
    makeDir(root / "aus");
    EXPECT_TRUE(plotgen::writePlots(root / "Data", 3, 4));
    writeFile(root / "Data/Zdatei_schreiben.txt", "Plot Name\tPeriode\tfr\u00FCherer Lauf\r\n");
    writeFile(root / "t.txt", "Plot Name\tPeriode\tfr\u00FCherer Lauf\r\n");
  }
};

struct Case {
  const char* name;
  std::vector<std::string> args;  // "Data" is added
  // Empty: the run is allowed. Otherwise what the refusal names.
  std::vector<std::string> names;
  bool linuxOnly = false;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"-o and --report", {"-o", "neu.txt", "--report", "neu.txt"}, {"-o", "--report", "\u201Eneu.txt\u201C"}},
      {"-o and --log onto an earlier table", {"-o", "t.txt", "--log", "t.txt"}, {"-o", "--log", "\u201Et.txt\u201C"}},
      {"-o and --trees", {"-o", "t.txt", "--trees", "t.txt"}, {"-o", "--trees"}},
      {"the default table and --report",
       {"--report", "Data/Zdatei_schreiben.txt"},
       {"Ergebnistabelle", "--report", "\u201EData/Zdatei_schreiben.txt\u201C"}},
      {"--report and --log", {"--report", "x", "--log", "x"}, {"--log", "--report", "\u201Ex\u201C"}},
      {"csv table and --trees", {"--format", "csv", "-o", "x.csv", "--trees", "x.csv"}, {"-o", "--trees"}},
      {"description and --report",
       {"--format", "long", "-o", "x.csv", "--report", "x.csv.json"},
       {"Beschreibung", "--report", "\u201Ex.csv.json\u201C"}},
      {"-o onto a tree list", {"-o", "Data/Plot_00001.txt"}, {"-o", "\u201EData/Plot_00001.txt\u201C", "Baumliste"}},
      {"--report onto a tree list", {"--report", "Data/Plot_00002.txt"}, {"--report", "Data/Plot_00002.txt"}},
      {"--trees onto a tree list", {"-o", "t.txt", "--trees", "Data/Plot_00001.txt"}, {"--trees", "Plot_00001"}},
      {"--log onto a tree list, spelled otherwise", {"--log", "aus/../Data/./Plot_00003.txt"}, {"--log", "Plot_00003"}},
      {"not there yet, by normal path", {"--log", "aus/./r.txt", "--report", "aus//r.txt"}, {"--log", "--report"}},
      {"a hard link to the table", {"-o", "t.txt", "--report", "verweis.txt"}, {"-o", "--report"}, true},
      {"through a linked data directory", {"--log", "Daten/Plot_00001.txt"}, {"--log"}, true},
      {"distinct files", {"-o", "t.txt", "--log", "aus/l.txt", "--report", "aus/r.html"}, {}},
      {"the table named as it is", {"-o", "Data/Zdatei_schreiben.txt"}, {}},
      {"standard output and files", {"--format", "csv", "-o", "-", "--trees", "aus/b.csv"}, {}},
      {"one device twice", {"-o", "t.txt", "--log", "geraet", "--report", "geraet"}, {}, true},
  };
  return all;
}

// The links and the device of the Linux cases; the device a null device
// made in the test's folder (never in /dev).
bool addLinuxEntries(const Start& start) {
  std::filesystem::create_hard_link(start.root / "t.txt", start.root / "verweis.txt");
  std::filesystem::create_directory_symlink("Data", start.root / "Daten");
  return mknod((start.root / "geraet").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

using Runner = RunResult (*)(const std::vector<std::string>&, const std::string&);

void checkAll(Runner run, bool windows) {
  for (const Case& c : cases()) {
    if (c.linuxOnly && windows) continue;
    SCOPED_TRACE(c.name);
    Start start;
    bool device = !windows && addLinuxEntries(start);
    if (!windows && !device && std::string(c.name) == "one device twice") {
      EXPECT_NE(geteuid(), 0u) << "mknod failed as root";
      continue;  // a device node needs root
    }
    std::vector<std::string> args = {"--display", "none"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("Data");
    std::map<std::string, std::string> before = snapshot(start.root.path());
    RunResult result = run(args, start.root.path());
    if (c.names.empty()) {
      EXPECT_EQ(result.exitStatus, 0) << result.err;
      continue;
    }
    EXPECT_EQ(result.exitStatus, 2) << result.err;
    EXPECT_NE(result.err.find("Fehler im Aufruf"), std::string::npos) << result.err;
    for (const std::string& name : c.names) EXPECT_NE(result.err.find(name), std::string::npos) << result.err;
    EXPECT_EQ(snapshot(start.root.path()), before);
  }
}

TEST(RefusedOutputs, CollisionsAndOutputsOntoInputsAreUsageErrorsThatChangeNothing) {
  checkAll([](const std::vector<std::string>& args, const std::string& cwd) { return runBiomasse(args, cwd); }, false);
}

// --convert-table writes its CSV anew over -o: onto the table it reads, the
// table would be gone.
TEST(RefusedOutputs, AConversionOntoTheTableItReadsIsAUsageErrorThatChangesNothing) {
  Start start;
  std::filesystem::create_hard_link(start.root / "t.txt", start.root / "verweis.txt");
  for (const char* output : {"t.txt", "./t.txt", "aus/../t.txt", "verweis.txt"}) {
    SCOPED_TRACE(output);
    std::map<std::string, std::string> before = snapshot(start.root.path());
    RunResult run = runBiomasse({"--convert-table", "t.txt", "-o", output}, start.root.path());
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_NE(run.err.find("--convert-table liest"), std::string::npos) << run.err;
    EXPECT_EQ(snapshot(start.root.path()), before);
  }
  RunResult elsewhere = runBiomasse({"--convert-table", "t.txt", "-o", "aus/t.csv"}, start.root.path());
  EXPECT_EQ(elsewhere.exitStatus, 0) << elsewhere.err;
}

RunResult runWindows(const std::vector<std::string>& args, const std::string& cwd) {
  std::vector<std::string> wineArgs = {windowsProgram()};
  wineArgs.insert(wineArgs.end(), args.begin(), args.end());
  return runProgramWithEnv("wine", wineArgs, cwd, {"WINEDEBUG=-all"});
}

TEST(WineRefusedOutputs, CollisionsAreRefusedAsOnLinuxAndNamesDifferingInCaseAreOneFile) {
  std::string why = wineMissing();
  if (!why.empty()) GTEST_SKIP() << why;
  checkAll(runWindows, true);
  // Windows names are one file whatever their case, and "/" is "\\" there.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--log", "aus\\R.TXT", "--report", "aus/r.txt"},
                                               std::vector<std::string>{"--report", "data\\plot_00002.TXT"},
                                               std::vector<std::string>{"--log", "NUL", "--report", "NUL"}}) {
    Start start;
    std::map<std::string, std::string> before = snapshot(start.root.path());
    std::vector<std::string> full = {"--display", "none"};
    full.insert(full.end(), args.begin(), args.end());
    full.push_back("Data");
    RunResult windows = runWindows(full, start.root.path());
    if (args[1] == "NUL") {
      // The device twice is no collision (whether writing to it works is
      // another matter).
      EXPECT_NE(windows.exitStatus, 2) << windows.err;
      EXPECT_EQ(windows.err.find("Fehler im Aufruf"), std::string::npos) << windows.err;
      continue;
    }
    EXPECT_EQ(windows.exitStatus, 2) << windows.err;
    EXPECT_EQ(snapshot(start.root.path()), before);
    RunResult linux = runBiomasse(full, start.root.path());
    EXPECT_NE(linux.exitStatus, 2) << "on Linux these are different files: " << linux.err;
  }
}

}  // namespace
