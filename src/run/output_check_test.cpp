// Outputs checked against one another and against the data directory, over
// the fake file system: every pair of outputs onto one file, each output onto
// an input, the default table, devices given twice, files not there yet by
// their normal path; and a refused run creates nothing.
#include "run/output_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/testing/fake_file_system.h"
#include "run/messages.h"

namespace biomasse {
namespace {

using testing::FakeClock;
using testing::FakeFileSystem;
using testing::FakeInterrupts;

const std::string TreeList = "    1   1  1  24.3  27.4 0 0\r\n";

void addFiles(FakeFileSystem& fs) {
  fs.addDirectory("Data");
  fs.addDirectory("out");
  fs.addDirectory("out/sub");
  fs.addFile("Data/Plot_1.txt", TreeList);
  fs.addFile("Data/Zdatei_schreiben.txt", "Plot Name\tal");  // cut short by a run killed while writing
  fs.addFile("Data/leer.txt", "");
  fs.addFile("Data/alt.csv", "Datei,Plot_Name,Periode,G_t\r\n");
  fs.addFile("Data/alt.csv.json", "{}");
  fs.addFile("out/alt.log", "Protokoll\r\n");
  fs.addFile("out/archiv.txt", "Plot Name\tPeriode\tGesamt\r\n");  // years of runs in the legacy format
  fs.addFile("out/breit.csv",
             "\xEF\xBB\xBF"
             "Datei;Plot_Name;Periode;G_t\r\n");
  fs.addEntry("/dev/null", EntryKind::Other);
}

// The data directory's entries as the run's listing finds them.
std::vector<InputFile> dataDirInputs(FakeFileSystem& fs) {
  std::vector<std::string> names;
  std::string error;
  EXPECT_TRUE(fs.listDirectory("Data", &names, &error));
  std::vector<InputFile> inputs;
  for (const std::string& name : names) inputs.push_back({"Data/" + name, fs.inspect("Data/" + name).identity});
  return inputs;
}

struct Case {
  const char* name;
  std::function<void(RunOptions&)> options;
  // Empty: allowed. Otherwise the roles the refusal names, and its path.
  std::vector<OutputRole> named;
  const char* path = "";
  bool caseInsensitive = false;
};

RunOptions legacy(const char* output) {
  RunOptions options;
  options.outputPath = output;
  return options;
}

const std::vector<Case>& cases() {
  using R = OutputRole;
  static const std::vector<Case> all = {
      // Two outputs onto one file that is not there yet.
      {"table and report",
       [](RunOptions& o) { o.outputPath = "t.txt", o.reportPath = "t.txt"; },
       {R::Table, R::Report},
       "t.txt"},
      {"table and log",
       [](RunOptions& o) { o.outputPath = "t.txt", o.logPath = "t.txt"; },
       {R::Table, R::Log},
       "t.txt"},
      {"table and trees",
       [](RunOptions& o) { o.outputPath = "t.txt", o.treesPath = "t.txt"; },
       {R::Table, R::Trees},
       "t.txt"},
      {"report and log", [](RunOptions& o) { o.reportPath = "x", o.logPath = "x"; }, {R::Log, R::Report}, "x"},
      {"trees and log", [](RunOptions& o) { o.treesPath = "x", o.logPath = "x"; }, {R::Trees, R::Log}, "x"},
      {"trees and report", [](RunOptions& o) { o.treesPath = "x", o.reportPath = "x"; }, {R::Trees, R::Report}, "x"},
      {"csv table and trees",
       [](RunOptions& o) { o.format = TableFormat::Csv, o.outputPath = "x.csv", o.treesPath = "x.csv"; },
       {R::Table, R::Trees},
       "x.csv"},
      {"description and report",
       [](RunOptions& o) { o.format = TableFormat::Long, o.outputPath = "x.csv", o.reportPath = "x.csv.json"; },
       {R::Description, R::Report},
       "x.csv.json"},
      {"description and log",
       [](RunOptions& o) { o.format = TableFormat::Csv, o.outputPath = "x.csv", o.logPath = "x.csv.json"; },
       {R::Description, R::Log},
       "x.csv.json"},
      // The default table, which exists.
      {"default table and report",
       [](RunOptions& o) { o.reportPath = "Data/Zdatei_schreiben.txt"; },
       {R::DefaultTable, R::Report},
       "Data/Zdatei_schreiben.txt"},
      {"default table and log, spelled otherwise",
       [](RunOptions& o) { o.logPath = "Data/./Zdatei_schreiben.txt"; },
       {R::DefaultTable, R::Log},
       "Data/./Zdatei_schreiben.txt"},
      // Not there yet: compared by normal path.
      {"normal paths",
       [](RunOptions& o) { o.logPath = "out/./r.txt", o.reportPath = "out//sub/../r.txt"; },
       {R::Log, R::Report},
       "out//sub/../r.txt"},
      {"existing file by identity",
       [](RunOptions& o) { o.logPath = "out/alt.log", o.reportPath = "out/sub/../alt.log"; },
       {R::Log, R::Report},
       "out/sub/../alt.log"},
      {"case differs, Windows",
       [](RunOptions& o) { o.logPath = "out/R.TXT", o.reportPath = "out/r.txt"; },
       {R::Log, R::Report},
       "out/r.txt",
       true},
      {"case differs, POSIX", [](RunOptions& o) { o.logPath = "out/R.TXT", o.reportPath = "out/r.txt"; }, {}, ""},
      // Onto an input.
      {"table onto a tree list",
       [](RunOptions& o) { o.outputPath = "Data/Plot_1.txt"; },
       {R::Table},
       "Data/Plot_1.txt"},
      {"csv table onto a tree list",
       [](RunOptions& o) { o.format = TableFormat::Csv, o.outputPath = "Data/Plot_1.txt"; },
       {R::Table},
       "Data/Plot_1.txt"},
      {"report onto a tree list",
       [](RunOptions& o) { o.reportPath = "Data/Plot_1.txt"; },
       {R::Report},
       "Data/Plot_1.txt"},
      {"log onto a tree list", [](RunOptions& o) { o.logPath = "Data//Plot_1.txt"; }, {R::Log}, "Data//Plot_1.txt"},
      {"trees onto a tree list", [](RunOptions& o) { o.treesPath = "Data/Plot_1.txt"; }, {R::Trees}, "Data/Plot_1.txt"},
      {"report onto an old table in the data directory",
       [](RunOptions& o) { o.outputPath = "t.txt", o.reportPath = "Data/alt.csv"; },
       {R::Report},
       "Data/alt.csv"},
      // A table of the other format at -o, wherever it is.
      {"csv table over a legacy table",
       [](RunOptions& o) { o.format = TableFormat::Long, o.outputPath = "out/archiv.txt"; },
       {R::Table},
       "out/archiv.txt"},
      {"legacy rows onto a csv table",
       [](RunOptions& o) { o.outputPath = "out/breit.csv"; },
       {R::Table},
       "out/breit.csv"},
      // Allowed.
      {"legacy rows onto a legacy table", [](RunOptions& o) { o.outputPath = "out/archiv.txt"; }, {}, ""},
      {"csv table over a csv table",
       [](RunOptions& o) { o.format = TableFormat::Csv, o.outputPath = "out/breit.csv"; },
       {},
       ""},
      {"distinct files",
       [](RunOptions& o) { o.logPath = "l.txt", o.reportPath = "r.html", o.treesPath = "b.csv"; },
       {},
       ""},
      {"the table itself, named", [](RunOptions& o) { o.outputPath = "Data/Zdatei_schreiben.txt"; }, {}, ""},
      {"an empty file as table", [](RunOptions& o) { o.outputPath = "Data/leer.txt"; }, {}, ""},
      {"a csv table again, with its description",
       [](RunOptions& o) { o.format = TableFormat::Csv, o.outputPath = "Data/alt.csv"; },
       {},
       ""},
      {"devices twice", [](RunOptions& o) { o.logPath = "/dev/null", o.reportPath = "/dev/null"; }, {}, ""},
      {"device and table", [](RunOptions& o) { o.outputPath = "/dev/null", o.treesPath = "/dev/null"; }, {}, ""},
      {"standard output",
       [](RunOptions& o) { o = legacy("-"), o.format = TableFormat::Csv, o.treesPath = "b.csv"; },
       {},
       ""},
      {"the default table named, whatever it holds",
       [](RunOptions& o) { o.outputPath = "Data/Zdatei_schreiben.txt", o.logPath = "l.txt"; },
       {},
       ""},
      {"trees over an earlier per-tree file", [](RunOptions& o) { o.treesPath = "Data/alt.csv"; }, {}, ""},
      {"trees onto an empty file", [](RunOptions& o) { o.treesPath = "Data/leer.txt"; }, {}, ""},
      {"new file in the data directory", [](RunOptions& o) { o.reportPath = "Data/neu.html"; }, {}, ""},
  };
  return all;
}

TEST(OutputCheck, EveryCollisionIsRefusedAndOnlyThose) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    FakeFileSystem fs;
    addFiles(fs);
    fs.caseInsensitive = c.caseInsensitive;
    RunOptions options;
    c.options(options);
    std::string table = options.outputPath.empty() ? "Data/Zdatei_schreiben.txt" : options.outputPath;
    std::string refusal = checkOutputs(fs, "Data", dataDirInputs(fs), outputFilesOf(options, table));
    if (c.named.empty()) {
      EXPECT_EQ(refusal, "");
      continue;
    }
    EXPECT_NE(refusal.find("\u201E" + std::string(c.path) + "\u201C"), std::string::npos) << refusal;
    for (OutputRole role : c.named) EXPECT_NE(refusal.find(messages::outputName(role)), std::string::npos) << refusal;
  }
}

class SilentDisplay : public Display {
 public:
  void showStart(const std::string&) override {}
  void showPass(const PassScreen&) override {}
  int frameIntervalMs() const override { return 100; }
  void showMessage(const std::string&) override {}
  void showError(const std::string&) override {}
  void showFinished(const EndScreen&) override {}
  void waitForClose() override {}
};

// A whole run over fs with one worker, the options as configure sets them.
RunStatus runOver(FakeFileSystem& fs, const std::function<void(RunOptions&)>& configure) {
  FakeClock clock;
  FakeInterrupts interrupts;
  SilentDisplay display;
  RunOptions options;
  options.jobs = 1;
  configure(options);
  RunSummary summary;
  return runBatch(options, RunSystem{fs, clock, interrupts}, display, &summary);
}

TEST(OutputCheck, ARefusedRunIsAUsageErrorAndWritesNothing) {
  for (const Case& c : cases()) {
    if (c.named.empty()) continue;
    SCOPED_TRACE(c.name);
    FakeFileSystem fs;
    addFiles(fs);
    fs.caseInsensitive = c.caseInsensitive;
    RunStatus status = runOver(fs, c.options);
    EXPECT_EQ(status.exitStatus, 2);
    EXPECT_EQ(status.kind, StatusKind::Usage) << status.message;
    EXPECT_EQ(messages::statusText(status).rfind(messages::usagePrefix(), 0), 0u) << status.message;
    EXPECT_EQ(fs.contents("Data/Plot_1.txt"), TreeList);
    EXPECT_EQ(fs.contents("Data/Zdatei_schreiben.txt"), "Plot Name\tal");
    EXPECT_EQ(fs.contents("out/alt.log"), "Protokoll\r\n");
    for (const char* created :
         {"t.txt", "x", "x.csv", "x.csv.json", "out/r.txt", "out/R.TXT", "t.txt.tmp", "x.tmp", "x.csv.tmp"}) {
      EXPECT_FALSE(fs.exists(created)) << created;
    }
    EXPECT_TRUE(fs.opened().size() <= 1) << "read the data directory's files";  // the table's first bytes at most
  }
}

// A link put in an output's place between the check and the open (here: the
// check finds nothing there, the open a second name of a tree list): caught
// once the outputs are open, before their first byte, for a replaced output
// and for the appended table alike.
TEST(OutputCheck, AnOutputThatReachesAnInputOnlyWhenOpenedEndsTheRunBeforeItsFirstByte) {
  struct Swap {
    const char* name;
    std::function<void(RunOptions&)> options;
    std::string swapped;
  };
  for (const Swap& swap : {Swap{"log", [](RunOptions& o) { o.logPath = "out/l.txt"; }, "out/l.txt"},
                           Swap{"table", [](RunOptions& o) { o.outputPath = "out/t.txt"; }, "out/t.txt"}}) {
    SCOPED_TRACE(swap.name);
    FakeFileSystem fs;
    addFiles(fs);
    OutputPlace nothing;
    nothing.kind = OutputKind::New;
    nothing.folder = FileIdentity{9, 9, true};
    nothing.name = "neu";
    fs.places[swap.swapped] = nothing;
    fs.addLink(swap.swapped, "Data/Plot_1.txt");
    RunStatus status = runOver(fs, swap.options);
    EXPECT_EQ(status.exitStatus, 1);
    EXPECT_NE(status.message.find("seit der Pr\u00FCfung"), std::string::npos) << status.message;
    EXPECT_NE(status.message.find("Data/Plot_1.txt"), std::string::npos) << status.message;
    EXPECT_EQ(fs.contents(swap.swapped), TreeList) << "not one byte written";
    EXPECT_EQ(fs.appends(), 0);
    EXPECT_TRUE(fs.opened().empty()) << "no tree list read";
  }
}

}  // namespace
}  // namespace biomasse
