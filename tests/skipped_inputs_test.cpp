// End-to-end: what a run leaves out of its table is said and kept on record.
// Tables among the input (an earlier run's, this program's CSV files) are no
// tree lists in any format; files without tree lines are no plots in the CSV
// tables; tree lists beyond --max-files are named in the log, counted and
// named in the report, counted in the description.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "plotgen.h"

using namespace e2e;

namespace {

constexpr size_t Periods = 11;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t tableRows(const std::string& text, const std::string& header) {
  size_t rows = 0;
  for (const std::string& line : splitLines(text)) rows += line.rfind(header, 0) != 0;
  return rows;
}

// Data/ with three plots, an earlier run's table, a CSV table and a per-tree
// file from earlier runs (one with a byte order mark and LF only), and a
// Thumbs.db with no tree line.
struct Mixed {
  ScratchDir root;
  std::string data = root / "Data";
  Mixed() {
    makeDir(data);
    EXPECT_TRUE(plotgen::writePlots(data, 3, 9));
    EXPECT_EQ(runBiomasse({"--display", "none", "-q", "Data"}, root.path()).exitStatus, 0);
    EXPECT_EQ(runBiomasse({"--display", "none", "-q", "--format", "csv", "-o", "alt.csv", "--trees", "b.csv", "Data"},
                          root.path())
                  .exitStatus,
              0);
    writeFile(data + "/Breit.csv", readFile(root / "alt.csv"));
    std::string trees = readFile(root / "b.csv");
    std::string lf;
    for (char c : trees) {
      if (c != '\r') lf += c;
    }
    writeFile(data + "/Baeume.csv", "\xEF\xBB\xBF" + lf);
    writeFile(data + "/Thumbs.db", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12));
  }
};

TEST(SkippedInputs, TablesAmongTheInputAreSkippedInEveryFormat) {
  struct Case {
    const char* format;
    const char* output;
    const char* header;  // the first field of the output's header
    size_t rowsPerFile;
  };
  const Case cases[] = {{"legacy", "t.txt", "Plot Name\t", Periods},
                        {"csv", "w.csv", "Datei,", Periods},
                        {"long", "l.csv", "Datei,", Periods * 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Mixed mixed;
    RunResult run = runBiomasse(
        {"--display", "none", "--format", c.format, "-o", c.output, "--log", "log.txt", "--report", "r.html", "Data"},
        mixed.root.path());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    for (const char* table : {"Zdatei_schreiben.txt", "Breit.csv", "Baeume.csv"}) {
      EXPECT_TRUE(
          contains(run.err, "Data/" + std::string(table) + "\u201C beginnt mit der Kopfzeile einer Ergebnistabelle"))
          << table << "\n"
          << run.err;
      EXPECT_TRUE(contains(readFile(mixed.root / "log.txt"), "Data/" + std::string(table) + "\t\u00FCbersprungen"));
    }
    EXPECT_TRUE(contains(run.err, "3 \u00FCbersprungen")) << run.err;
    std::string table = readFile(mixed.root / c.output);
    // The legacy table keeps the eleven rows of zeros of a file without tree
    // lines, as the earlier program wrote them; a CSV table has none.
    bool legacy = std::string(c.format) == "legacy";
    EXPECT_EQ(tableRows(table, c.header), (legacy ? 4 : 3) * c.rowsPerFile);
    EXPECT_EQ(contains(table, "Thumbs.db"), legacy);
    EXPECT_TRUE(contains(readFile(mixed.root / "log.txt"), "Thumbs.db\tkeine Baumzeile der Perioden 1 bis 11"))
        << readFile(mixed.root / "log.txt");
    std::string report = readFile(mixed.root / "r.html");
    EXPECT_TRUE(contains(report, "data-key=\"files-skipped\" data-value=\"3\"")) << report.substr(0, 2000);
    EXPECT_TRUE(contains(report, "Thumbs.db"));
    if (legacy) continue;
    std::string json = readFile(mixed.root / (std::string(c.output) + ".json"));
    EXPECT_TRUE(contains(json, "\"filesSkipped\": 3")) << json;
    EXPECT_TRUE(contains(json, "\"withoutTreeLines\": [\n      \"Data/Thumbs.db\"\n    ]")) << json;
    EXPECT_TRUE(contains(json, "\"rows\": " + std::to_string(3 * c.rowsPerFile))) << json;
  }
}

TEST(SkippedInputs, TreeListsBeyondTheMaximumAreOnRecord) {
  ScratchDir root;
  makeDir(root / "Data");
  plotgen::PlotOptions small;
  small.minTrees = 2;
  small.maxTrees = 3;
  ASSERT_TRUE(plotgen::writePlots(root / "Data", 25, 3, small));
  RunResult run = runBiomasse({"--display", "none", "--max-files", "2", "--format", "csv", "-o", "w.csv", "--log",
                               "log.txt", "--report", "r.html", "Data"},
                              root.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(contains(run.err, "1 Warnung")) << "the summary counts it: " << run.err;
  std::string log = readFile(root / "log.txt");
  for (int i = 3; i <= 25; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Data/Plot_%05d.txt", i);
    EXPECT_TRUE(contains(log, std::string(name) + "\tnicht gelesen: mehr als 2 Baumlisten (--max-files)")) << name;
  }
  EXPECT_FALSE(contains(log, "Plot_00002.txt")) << log;
  std::string report = readFile(root / "r.html");
  EXPECT_TRUE(contains(report, "data-key=\"files-left-out\" data-value=\"23\"")) << report.substr(0, 3000);
  EXPECT_TRUE(contains(report, "Data/Plot_00022.txt")) << "the first 20 named";
  EXPECT_FALSE(contains(report, "Data/Plot_00023.txt"));
  EXPECT_TRUE(contains(report, "und 3 weitere"));
  std::string json = readFile(root / "w.csv.json");
  EXPECT_TRUE(contains(json, "\"maxFiles\": 2")) << json;
  EXPECT_TRUE(contains(json, "\"filesLeftOut\": 23")) << json;
  EXPECT_TRUE(contains(json, "\"filesProcessed\": 2")) << json;
}

}  // namespace
