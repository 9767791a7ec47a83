// End-to-end runs of biomasse on small fixtures, as a user runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e_support.h"
#include "plotgen.h"

using namespace e2e;

namespace {

constexpr int RowTabs = 104;
constexpr int HeaderTabs = 103;

int countTabs(const std::string& line) { return static_cast<int>(std::count(line.begin(), line.end(), '\t')); }

// A run directory with Data/ holding count small generated plots.
struct Fixture : PlotDir {
  explicit Fixture(int count) : PlotDir(count, smallPlots()) {}
  std::string result() const { return table(); }
};

TEST(BatchRun, NoArgumentsInADirectoryWithDataAppendsTheTableThere) {
  Fixture fixture(3);
  RunResult run = runBiomasse({}, fixture.root.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::vector<std::string> lines = splitLines(fixture.result());
  ASSERT_EQ(lines.size(), 1u + 3 * 11);
  EXPECT_EQ(countTabs(lines[0]), HeaderTabs);
  EXPECT_EQ(lines[0].substr(0, 19), "Plot Name\tPeriode\tG");
  for (size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(countTabs(lines[i]), RowTabs);
    ASSERT_GE(lines[i].size(), 3u);
    EXPECT_EQ(lines[i].substr(lines[i].size() - 3), "\t\r\n");
    std::vector<std::string> fields = splitFields(lines[i]);
    EXPECT_EQ(fields[0], std::string("Plot_00001Plot_00002Plot_00003").substr(10 * ((i - 1) / 11), 10));
    EXPECT_EQ(fields[1], std::to_string((i - 1) % 11 + 1));
    EXPECT_NE(fields[3], "0") << "every generated plot has trees in every period";
  }
  EXPECT_EQ(splitFields(lines[1])[103], "0") << "the first row of a run carries run time 0";
  EXPECT_NE(run.err.find("3 Dateien verarbeitet"), std::string::npos) << run.err;
}

TEST(BatchRun, ASecondRunAppendsAndLeavesTheFirstUntouched) {
  Fixture fixture(2);
  ASSERT_EQ(runBiomasse({"Data"}, fixture.root.path()).exitStatus, 0);
  std::string first = fixture.result();
  ASSERT_EQ(runBiomasse({"Data"}, fixture.root.path()).exitStatus, 0);
  std::string both = fixture.result();
  ASSERT_EQ(splitLines(both).size(), 2 * splitLines(first).size());
  EXPECT_EQ(both.substr(0, first.size()), first);
  EXPECT_EQ(linesWithoutRunTime(both.substr(first.size())), linesWithoutRunTime(first))
      << "the result file itself is no input of the second run";
}

TEST(BatchRun, MaxFilesTakesTheFirstEntriesInListingOrder) {
  Fixture fixture(0);
  // Upper-cased byte order: "a" and "B" sort as "A" < "B"; "_" (0x5F) after "Z".
  for (std::string name : {"b.txt", "A.txt", "_x.txt", "Z.txt", "a2.txt"}) {
    writeFile(fixture.data + "/" + name, treeLine(1, 1, 20, 18));
  }
  RunResult run = runBiomasse({"-n", "4", "Data"}, fixture.root.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::vector<std::string> lines = splitLines(fixture.result());
  ASSERT_EQ(lines.size(), 1u + 4 * 11);
  std::vector<std::string> names;
  for (size_t i = 1; i < lines.size(); i += 11) names.push_back(splitFields(lines[i])[0]);
  EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "a2.txt", "b.txt", "Z.txt"}));
}

TEST(BatchRun, SkipsWhatIsNoReadableFileWithAWarningThatNamesIt) {
  Fixture fixture(2);
  makeDir(fixture.data + "/Unterordner");
  ASSERT_EQ(symlink("gibt-es-nicht", (fixture.data + "/Verweis").c_str()), 0);
  ASSERT_EQ(symlink("Plot_00001.txt", (fixture.data + "/Plot_Link.txt").c_str()), 0);
  RunResult run = runBiomasse({"Data"}, fixture.root.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.err.find("Unterordner"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Verweis"), std::string::npos) << run.err;
  std::vector<std::string> lines = splitLines(fixture.result());
  ASSERT_EQ(lines.size(), 1u + 3 * 11) << "two files and the followed link";
  EXPECT_EQ(splitFields(lines[1 + 22])[0], "Plot_Link.");  // "0" sorts before "L"
  // The link reads the same file as Plot_00001.txt.
  for (int period = 0; period < 11; ++period) {
    std::vector<std::string> a = splitFields(lines[static_cast<size_t>(1 + period)]),
                             b = splitFields(lines[static_cast<size_t>(23 + period)]);
    EXPECT_TRUE(std::equal(a.begin() + 1, a.begin() + 103, b.begin() + 1));
  }
}

TEST(BatchRun, FewerFilesThanTheMaximumEndAfterTheLastFile) {
  Fixture fixture(1);
  RunResult run = runBiomasse({"-n", "2500", "Data"}, fixture.root.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(splitLines(fixture.result()).size(), 12u);
}

TEST(BatchRun, ResultFileElsewhereIsSkippedByIdentityNotName) {
  Fixture fixture(1);
  // The result file reached through another name inside the data directory.
  std::string elsewhere = fixture.root / "tabelle.txt";
  writeFile(elsewhere, "");
  ASSERT_EQ(link(elsewhere.c_str(), (fixture.data + "/Andere.txt").c_str()), 0);
  RunResult run = runBiomasse({"-o", elsewhere, "Data"}, fixture.root.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(splitLines(readFile(elsewhere)).size(), 12u);
}

TEST(BatchRun, MissingDataDirectoryFailsAndCreatesNothing) {
  ScratchDir root;
  RunResult run = runBiomasse({}, root.path());
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("Datenverzeichnis"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Data"), std::string::npos) << run.err;
  EXPECT_FALSE(fileExists(root / "Data"));
  EXPECT_FALSE(fileExists(root / "Zdatei_schreiben.txt"));

  writeFile(root / "Data", "keine Verzeichnis");
  run = runBiomasse({}, root.path());
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(readFile(root / "Data"), "keine Verzeichnis");
}

TEST(BatchRun, UnopenableResultFileFailsAndCreatesNothing) {
  Fixture fixture(1);
  RunResult run = runBiomasse({"-o", fixture.root / "fehlt/tabelle.txt", "Data"}, fixture.root.path());
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("fehlt/tabelle.txt"), std::string::npos) << run.err;
  EXPECT_FALSE(fileExists(fixture.root / "fehlt"));
}

TEST(BatchRun, FullDiskIsAnErrorNotASuccess) {
  Fixture fixture(2);
  RunResult run = runBiomasse({"-o", "/dev/full", "Data"}, fixture.root.path());
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("/dev/full"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("Fertig"), std::string::npos) << run.err;
}

TEST(BatchRun, StandardOutputTakesTheTable) {
  Fixture fixture(1);
  RunResult run = runBiomasse({"-o", "-", "-q", "Data"}, fixture.root.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(splitLines(run.out).size(), 12u);
  EXPECT_EQ(run.err, "") << "quiet prints nothing but errors";
  EXPECT_FALSE(fileExists(fixture.data + "/Zdatei_schreiben.txt"));
}

// The shell creates the file before the program lists the directory: the
// table as opened is among the inputs and is left out, with the maximum
// counted without it.
TEST(BatchRun, StandardOutputRedirectedIntoTheDataDirectoryIsNoInput) {
  Fixture fixture(3);
  RunResult run = runProgram("/bin/sh", {"-c", "\"$0\" -q -o - --max-files 3 Data > Data/aa.txt", BIOMASSE_BINARY},
                             fixture.root.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string table = readFile(fixture.data + "/aa.txt");
  EXPECT_EQ(splitLines(table).size(), 1u + 3u * 11u) << "the three plots, not the table itself";
  EXPECT_EQ(tableProblem(table), "");
  EXPECT_EQ(table.find("\naa.txt\t"), std::string::npos) << "no rows of its own";
}

TEST(BatchRun, PlotNamesAreWrittenInWindows1252) {
  Fixture fixture(0);
  writeFile(fixture.data +
                "/B\xC3\xA4ume_K\xC3\xB6nigsbr\xC3\xBC"
                "ck_1.txt",
            treeLine(1, 4, 20, 18));
  writeFile(fixture.data + "/k.txt", treeLine(1, 4, 20, 18));
  writeFile(fixture.data + "/\xFF\xFE.txt", treeLine(1, 4, 20, 18));
  RunResult run = runBiomasse({"Data"}, fixture.root.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::vector<std::string> lines = splitLines(fixture.result());
  ASSERT_EQ(lines.size(), 1u + 3 * 11);
  EXPECT_EQ(splitFields(lines[1])[0], "B\xE4ume_K\xF6ni");
  EXPECT_EQ(splitFields(lines[12])[0], "k.txt");
  EXPECT_EQ(splitFields(lines[23])[0], "\xFF\xFE.txt") << "bytes that are no UTF-8 pass unchanged";
}

TEST(BatchRun, LinesAfterALaterPeriodAreCountedAndWarnedAbout) {
  Fixture fixture(0);
  writeFile(fixture.data + "/Ungeordnet.txt",
            treeLine(1, 1, 20, 18) + treeLine(5, 1, 20, 18) + treeLine(2, 1, 20, 18) + treeLine(3, 1, 20, 18));
  RunResult run = runBiomasse({"Data"}, fixture.root.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.err.find("Ungeordnet.txt"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("2 Zeilen"), std::string::npos) << run.err;
  std::vector<std::string> lines = splitLines(fixture.result());
  EXPECT_NE(splitFields(lines[1])[3], "0");
  EXPECT_EQ(splitFields(lines[2])[3], "0");
  EXPECT_EQ(splitFields(lines[3])[3], "0");
  EXPECT_EQ(splitFields(lines[4])[3], "0");
  EXPECT_NE(splitFields(lines[5])[3], "0");
}

// The warnings of choosing the inputs, as the user sees them: tree lists
// left out by --max-files, files sharing a plot name, and outputs that the
// next run would read as tree lists.
TEST(BatchRun, ChoosingTheInputsWarnsOfWhatTheNextRunWouldTrip) {
  Fixture fixture(0);
  for (const char* name : {"Bestand_Nord_001.txt", "Bestand_Nord_002.txt", "Plot_A.txt", "Plot_B.txt", "Plot_C.txt"}) {
    writeFile(fixture.data + "/" + name, treeLine(1, 1, 20, 18));
  }
  RunResult run = runBiomasse({"-n", "4", "--report", "Data/bericht.html", "--log", "Data/hinweise.txt", "-o",
                               "Data/andere.txt", "--display", "none", "Data"},
                              fixture.root.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::vector<std::string> lines = splitLines(readFile(fixture.data + "/andere.txt"));
  ASSERT_EQ(lines.size(), 1u + 4 * 11) << "the rows of both Bestand_Nord files, as always";
  EXPECT_EQ(splitFields(lines[1])[0], "Bestand_No");
  EXPECT_EQ(splitFields(lines[12])[0], "Bestand_No");
  for (const std::string& warning :
       {std::string("Warnung: Das Datenverzeichnis \u201EData\u201C enth\u00E4lt 5 Baumlisten; verarbeitet werden nur "
                    "die ersten 4 (--max-files), 1 bleibt unber\u00FCcksichtigt.\n"),
        std::string(
            "Warnung: 2 Dateien tragen in der Ergebnistabelle denselben Fl\u00E4chennamen \u201EBestand_No\u201C "
            "(die ersten 10 Zeichen des Dateinamens): \u201EData/Bestand_Nord_001.txt\u201C, "
            "\u201EData/Bestand_Nord_002.txt\u201C."),
        std::string("Warnung: Das Protokoll (--log) \u201EData/hinweise.txt\u201C liegt im Datenverzeichnis"),
        std::string("Warnung: Der Bericht (--report) \u201EData/bericht.html\u201C liegt im Datenverzeichnis"),
        std::string("Warnung: Die Ergebnistabelle (-o) \u201EData/andere.txt\u201C liegt im Datenverzeichnis")}) {
    EXPECT_NE(run.err.find(warning), std::string::npos) << warning << "\n" << run.err;
  }
  EXPECT_NE(run.err.find("5 Warnungen"), std::string::npos) << run.err;
}

// ln of a negative height is the indefinite NaN, and the subtraction in the
// first Fichte term must keep its sign: -1.#IND, in either precision and
// whatever the build's optimisation level.
TEST(BatchRun, NegativeHeightGivesTheNegativeIndefinite) {
  for (const char* precision : {"legacy", "double"}) {
    SCOPED_TRACE(precision);
    Fixture fixture(0);
    writeFile(fixture.data + "/Fichte.txt", treeLine(1, 1, 30, -5));
    RunResult run = runBiomasse({"-q", "--precision", precision, "Data"}, fixture.root.path());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::vector<std::string> lines = splitLines(fixture.result());
    ASSERT_EQ(lines.size(), 12u);
    std::vector<std::string> plot = splitFields(lines[1]);
    // Gesamt: total, Ag, Bg; Fichte (fields 13 to 15) the same.
    for (size_t field : std::initializer_list<size_t>{3, 4, 5, 13, 14, 15})
      EXPECT_EQ(plot[field], "-1.#IND") << "field " << field;
    EXPECT_EQ(plot[12], "Fichte");
  }
}

TEST(CommandLine, HelpAndVersionAnswerWithStatusZero) {
  ScratchDir root;
  RunResult help = runBiomasse({"--help"}, root.path());
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_NE(help.out.find("--max-files"), std::string::npos) << help.out;
  RunResult version = runBiomasse({"--version"}, root.path());
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.out.rfind("biomasse ", 0), 0u) << version.out;
  EXPECT_FALSE(fileExists(root / "Data"));
}

// Every usage error: exit status 2, one German line naming the option and
// what it accepts, the hint to --help, and nothing written.
TEST(CommandLine, UsageErrorsAreGermanAndNameTheOption) {
  Fixture fixture(1);
  const std::string wholeFiles = "eine ganze Zahl von 0 bis 9223372036854775807";
  const std::string wholeJobs = "eine ganze Zahl von 1 bis 1024";
  const std::string precisions = "legacy oder double";
  const std::string outputs = "einen Dateinamen oder \u201E-\u201C f\u00FCr die Standardausgabe";
  const std::string tooMany = "Zu viele Argumente: Es gibt nur ein Datenverzeichnis (\u201EData\u201C); ";
  struct Case {
    std::vector<std::string> args;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{"--gibt-es-nicht"}, "Die Option \u201E--gibt-es-nicht\u201C gibt es nicht."},
      {{"-x", "Data"}, "Die Option \u201E-x\u201C gibt es nicht."},
      {{"--bogus=3"}, "Die Option \u201E--bogus\u201C gibt es nicht."},
      {{"Data", "b"}, tooMany + "\u201Eb\u201C ist zu viel."},
      {{"Data", "b", "c"}, tooMany + "\u201Eb\u201C \u201Ec\u201C sind zu viel."},
      {{"--precision", "0"}, "--precision erwartet " + precisions + ", nicht \u201E0\u201C."},
      {{"--precision", "1"}, "--precision erwartet " + precisions + ", nicht \u201E1\u201C."},
      {{"--precision", "quad"}, "--precision erwartet " + precisions + ", nicht \u201Equad\u201C."},
      {{"Data", "--precision"}, "--precision erwartet " + precisions + "; der Wert fehlt."},
      {{"--precision="}, "--precision erwartet " + precisions + "; der Wert fehlt."},
      {{"-n", "abc"}, "--max-files (-n) erwartet " + wholeFiles + ", nicht \u201Eabc\u201C."},
      {{"-n", "-5"}, "--max-files (-n) erwartet " + wholeFiles + ", nicht \u201E-5\u201C."},
      {{"-n", "2.5"}, "--max-files (-n) erwartet " + wholeFiles + ", nicht \u201E2.5\u201C."},
      {{"-n", "1e3"}, "--max-files (-n) erwartet " + wholeFiles + ", nicht \u201E1e3\u201C."},
      {{"--max-files", "9223372036854775808"},
       "--max-files (-n) erwartet " + wholeFiles + ", nicht \u201E9223372036854775808\u201C."},
      {{"-n", "99999999999999999999"},
       "--max-files (-n) erwartet " + wholeFiles + ", nicht \u201E99999999999999999999\u201C."},
      {{"-j", "0"}, "--jobs (-j) erwartet " + wholeJobs + ", nicht \u201E0\u201C."},
      {{"--jobs", "1025"}, "--jobs (-j) erwartet " + wholeJobs + ", nicht \u201E1025\u201C."},
      {{"-qj"}, "--jobs (-j) erwartet " + wholeJobs + "; der Wert fehlt."},
      {{"-j", "2", "-j", "3"}, "--jobs (-j) ist mehr als einmal angegeben; jede Option gilt nur einmal."},
      {{"--display", "fernseher"}, "--display erwartet auto, window, terminal oder none, nicht \u201Efernseher\u201C."},
      {{"-o"}, "--output (-o) erwartet " + outputs + "; der Wert fehlt."},
      {{"-o", "--quiet", "Data"}, "--output (-o) erwartet " + outputs + ", nicht \u201E--quiet\u201C."},
      {{"--report", "-x"}, "--report erwartet einen Dateinamen, nicht \u201E-x\u201C."},
      {{"--quiet=ja"}, "--quiet (-q) nimmt keinen Wert an."},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    SCOPED_TRACE(shown);
    RunResult run = runBiomasse(c.args, fixture.root.path());
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, "Fehler im Aufruf: " + c.text + "\nHilfe: biomasse --help\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fileExists(fixture.data + "/Zdatei_schreiben.txt"));
  }
  // The bounds themselves and the words in any case are accepted.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"-n", "9223372036854775807"}, {"--precision", "DOUBLE", "-j", "1024", "-n", "0"}}) {
    args.insert(args.end(), {"-q", "-o", "-", "Data"});
    RunResult run = runBiomasse(args, fixture.root.path());
    EXPECT_EQ(run.exitStatus, 0) << args[0] << " " << args[1] << ": " << run.err;
  }
}

}  // namespace
