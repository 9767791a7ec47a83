// End-to-end: the plots' areas (--flaeche, --flaechen) and the values per
// hectare of the CSV tables and the report, an area table that is wrong in
// any way stopping the run before anything is written, the semicolon dialect
// opened by LibreOffice Calc under a German locale, and the species groups'
// names the same in every output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "plotgen.h"

#ifndef BIOMASSE_TESTS_DIR
#define BIOMASSE_TESTS_DIR "tests"
#endif

using namespace e2e;

namespace {

constexpr int Periods = 11;
constexpr int Values = 90;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

double number(std::string text) {
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  if (text == "Inf") return INFINITY;
  if (text == "-Inf") return -INFINITY;
  if (text == "NaN") return NAN;
  return std::strtod(text.c_str(), nullptr);
}

// value_ha read from its text is the tonnes' text read, divided by the area.
void expectPerHectare(const std::string& perHectareText, const std::string& tonnesText, double area,
                      const std::string& where) {
  double expected = number(tonnesText) / area;
  double got = number(perHectareText);
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(got)) << where << ": " << perHectareText;
  } else {
    EXPECT_EQ(got, expected) << where << ": " << perHectareText << " vs " << tonnesText << " / " << area;
  }
}

// The names in a directory, sorted.
std::vector<std::string> entriesOf(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool readersRequired() {
  const char* required = std::getenv("BIOMASSE_REQUIRE_READERS");
  return required && std::string(required) == "1";
}

// Plots of four sizes, named so that the area table finds each a different
// way: by its file name, its name without the extension, its plot name (the
// first 10 characters), and a name with an umlaut that the table holds in
// Windows-1252.
struct AreaRun {
  ScratchDir root;
  std::string data = root / "Data";
  std::map<std::string, double> areaOf;  // by file name, by hand

  AreaRun() {
    makeDir(data);
    plotgen::PlotOptions options;
    options.minTrees = 10;
    options.maxTrees = 30;
    if (!plotgen::writePlots(data, 2, 11, options)) ADD_FAILURE() << "cannot write plots";
    writeFile(data + "/Bestand_Nord_17.txt",
              treeLine(1, 1, 30, 25) + treeLine(1, 5, 41.5, 28) + treeLine(2, 4, 33, 26, 1) + treeLine(3, 9, 12, 0));
    writeFile(data + "/L\u00E4rche_2.txt", treeLine(1, 4, 31.5, 22) + treeLine(2, 4, 32, 23, 0, 1));
    areaOf = {
        {"Plot_00001.txt", 0.25}, {"Plot_00002.txt", 0.04}, {"Bestand_Nord_17.txt", 1.5}, {"L\u00E4rche_2.txt", 0.3}};
    // Semicolons, decimal commas, CR LF, Windows-1252 (0xE4 is the a-umlaut).
    writeFile(root / "flaechen.csv",
              "Datei;Fl\xE4"
              "che_ha\r\n"
              "Plot_00001.txt;0,25\r\n"
              "Plot_00002;0,04\r\n"
              "Bestand_No;1,5\r\n"
              "L\xE4rche_2.txt;0,3\r\n");
  }

  RunResult run(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--display", "none", "-j", "2"});
    args.push_back("Data");
    return runBiomasse(args, root.path());
  }
};

// The rows of a wide CSV by file and period.
std::map<std::string, std::vector<std::string>> rowsByPlot(const std::vector<std::vector<std::string>>& records) {
  std::map<std::string, std::vector<std::string>> rows;
  for (size_t r = 1; r < records.size(); ++r) rows[records[r][0] + "/" + records[r][2]] = records[r];
  return rows;
}

TEST(PerHectare, ValuesAreTheTonnesDividedByTheAreasAndTheTableStaysInTonnes) {
  AreaRun run;
  std::string plain = run.root / "tonnen.csv", perArea = run.root / "je_ha.csv", tidy = run.root / "lang.csv";
  RunResult tonnesRun = run.run({"--format", "csv", "-o", plain});
  ASSERT_EQ(tonnesRun.exitStatus, 0) << tonnesRun.err;
  RunResult areaRun = run.run({"--format", "csv", "--flaechen", "flaechen.csv", "-o", perArea});
  ASSERT_EQ(areaRun.exitStatus, 0) << areaRun.err;
  EXPECT_FALSE(contains(areaRun.err, "Warnung:")) << areaRun.err;
  RunResult longRun = run.run({"--format", "long", "--flaechen", "flaechen.csv", "-o", tidy});
  ASSERT_EQ(longRun.exitStatus, 0) << longRun.err;

  std::vector<std::vector<std::string>> tonnes = parseCsv(readFile(plain)), wide = parseCsv(readFile(perArea));
  ASSERT_EQ(wide.size(), tonnes.size());
  ASSERT_EQ(wide.size(), 1u + 4 * Periods);
  ASSERT_EQ(wide[0].size(), 4u + Values);
  EXPECT_EQ(wide[0][3], "Flaeche_ha");
  for (int v = 0; v < Values; ++v) {
    EXPECT_EQ(wide[0][4 + static_cast<size_t>(v)], tonnes[0][3 + static_cast<size_t>(v)] + "_ha")
        << "a column of its own for each value per hectare";
  }
  auto tonnesRows = rowsByPlot(tonnes);
  for (size_t r = 1; r < wide.size(); ++r) {
    const std::vector<std::string>& row = wide[r];
    ASSERT_EQ(run.areaOf.count(row[0]), 1u) << row[0];
    double area = run.areaOf.at(row[0]);
    EXPECT_EQ(number(row[3]), area) << row[0];
    const std::vector<std::string>& inTonnes = tonnesRows.at(row[0] + "/" + row[2]);
    for (int v = 0; v < Values; ++v) {
      expectPerHectare(row[4 + static_cast<size_t>(v)], inTonnes[3 + static_cast<size_t>(v)], area,
                       row[0] + " period " + row[2] + " " + wide[0][4 + static_cast<size_t>(v)]);
    }
  }

  // The long table: each value is the wide table's under its column.
  std::vector<std::vector<std::string>> lang = parseCsv(readFile(tidy));
  ASSERT_EQ(lang.size(), 1u + 4 * Periods * Values);
  EXPECT_EQ(lang[0], (std::vector<std::string>{"Datei", "Plot_Name", "Periode", "Flaeche_ha", "Gruppe", "Baeume",
                                               "Teil", "Spalte", "Wert_t_ha"}));
  std::map<std::string, size_t> columnOf;
  for (size_t c = 0; c < wide[0].size(); ++c) columnOf[wide[0][c]] = c;
  auto wideRows = rowsByPlot(wide);
  for (size_t r = 1; r < lang.size(); ++r) {
    const std::vector<std::string>& row = lang[r];
    const std::vector<std::string>& wideRow = wideRows.at(row[0] + "/" + row[2]);
    ASSERT_EQ(columnOf.count(row[7]), 1u) << row[7];
    EXPECT_EQ(row[8], wideRow[columnOf[row[7]]]) << row[0] << " " << row[7];
    EXPECT_EQ(row[3], wideRow[3]);
  }

  // The description gives each column's unit.
  std::string description = readFile(perArea + ".json");
  EXPECT_TRUE(
      contains(description, "\"name\": \"Flaeche_ha\",\n        \"type\": \"number\",\n        \"unit\": \"ha\""));
  EXPECT_TRUE(contains(description,
                       "\"name\": \"Fi_Toth_Ag_t_ha\",\n        \"type\": \"number\",\n        "
                       "\"unit\": \"t/ha\""));
  EXPECT_FALSE(contains(description, "\"unit\": \"t\","));
  EXPECT_TRUE(contains(description, "\"perHectare\": true"));

  // One area for every plot.
  std::string one = run.root / "eine.csv";
  RunResult oneRun = run.run({"--format", "csv", "--flaeche", "0,4", "-o", one});
  ASSERT_EQ(oneRun.exitStatus, 0) << oneRun.err;
  std::vector<std::vector<std::string>> same = parseCsv(readFile(one));
  ASSERT_EQ(same.size(), tonnes.size());
  for (size_t r = 1; r < same.size(); ++r) {
    EXPECT_EQ(same[r][3], "0.4");
    const std::vector<std::string>& inTonnes = tonnesRows.at(same[r][0] + "/" + same[r][2]);
    for (int v = 0; v < Values; ++v) {
      expectPerHectare(same[r][4 + static_cast<size_t>(v)], inTonnes[3 + static_cast<size_t>(v)], 0.4, same[r][0]);
    }
  }
}

// The legacy table is the same with areas as without (but for the run time),
// so that a table continued over years never mixes units; the report shows
// t/ha.
TEST(PerHectare, TheResultTableIgnoresTheAreasAndTheReportShowsTonnesPerHectare) {
  AreaRun run;
  RunResult without = run.run({"-o", "ohne.txt", "--report", "ohne.html"});
  ASSERT_EQ(without.exitStatus, 0) << without.err;
  RunResult with = run.run({"-o", "mit.txt", "--flaechen", "flaechen.csv", "--report", "mit.html"});
  ASSERT_EQ(with.exitStatus, 0) << with.err;
  std::vector<std::string> a = splitLines(readFile(run.root / "ohne.txt")),
                           b = splitLines(readFile(run.root / "mit.txt"));
  ASSERT_EQ(a.size(), b.size());
  ASSERT_EQ(a.size(), 1u + 4 * Periods);
  EXPECT_EQ(a[0], b[0]);
  for (size_t i = 1; i < a.size(); ++i) {
    std::vector<std::string> x = splitFields(a[i]), y = splitFields(b[i]);
    ASSERT_EQ(x.size(), y.size());
    x.erase(x.begin() + 103, x.end());  // the run time and what follows
    y.erase(y.begin() + 103, y.end());
    EXPECT_EQ(x, y) << "line " << i + 1;
  }
  std::string withReport = readFile(run.root / "mit.html"), withoutReport = readFile(run.root / "ohne.html");
  EXPECT_TRUE(contains(withReport, "Einheit: Tonnen je Hektar (t/ha)"));
  EXPECT_TRUE(contains(withReport, "in Tonnen je Hektar"));
  EXPECT_FALSE(contains(withoutReport, "Tonnen je Hektar"));
}

// Every wrong area table, and every run whose table lacks a plot, ends with
// exit status 2 and the table's line before any output exists.
TEST(PerHectare, ABadAreaTableStopsTheRunBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    std::string table;
    std::vector<std::string> said;  // parts of the error, in German
  };
  const std::string good =
      "Datei;ha\r\nPlot_00001.txt;0,25\r\nPlot_00002.txt;0,04\r\nBestand_Nord_17;1,5\r\n"
      "L\u00E4rche_2;0,3\r\n";
  const std::vector<Case> cases = {
      {"zero",
       good + "Extra.txt;0\r\n",
       {"Zeile 6", "\u201E0\u201C ist keine Fl\u00E4che", "0,0001 ha (1 m\u00B2) bis 10.000 ha"}},
      {"negative", "Datei;ha\r\nPlot_00001.txt;-0,25\r\n", {"Zeile 2", "\u201E-0,25\u201C ist keine Fl\u00E4che"}},
      {"subnormal", "Datei;ha\r\nPlot_00001.txt;1e-320\r\n", {"Zeile 2", "\u201E1e-320\u201C ist keine Fl\u00E4che"}},
      {"above the largest", good + "Extra.txt;10000,5\r\n", {"Zeile 6", "\u201E10000,5\u201C ist keine Fl\u00E4che"}},
      {"text", "Datei;ha\r\nPlot_00001.txt;viel\r\n", {"Zeile 2", "\u201Eviel\u201C"}},
      {"a huge value cut",
       "Datei;ha\r\nPlot_00001.txt;" + std::string(1000000, '7') + "\r\n",
       {"Zeile 2", "\u201E" + std::string(60, '7') + "\u2026\u201C ist keine Fl\u00E4che"}},
      {"twice", good + "Plot_00002.txt;0,5\r\n", {"die Zeilen 3 und 6 geben beide \u201EPlot_00002.txt\u201C"}},
      {"twice by the name without extension",
       good + "Plot_00002;0,04\r\n",
       {"die Zeilen 3 und 6 geben beide \u201EPlot_00002.txt\u201C"}},
      {"a line over 1 MiB",
       good + std::string(2 << 20, 'x') + "\r\n",
       {"Zeile 6", "l\u00E4nger als 1 MiB", std::string(60, 'x') + "\u2026"}},
      {"fields", "Datei,ha\nPlot_00001.txt,0,25\n", {"Zeile 2", "zwei Felder erwartet", "gefunden: 3"}},
      {"header", "Plot_00001.txt;0,25\r\n", {"Zeile 1", "Kopfzeile"}},
      {"missing plot",
       "Datei;ha\r\nPlot_00001.txt;0,25\r\nPlot_00002.txt;0,04\r\n",
       {"keine Fl\u00E4che f\u00FCr 2 Dateien", "Bestand_Nord_17.txt", "L\u00E4rche_2.txt"}},
  };
  AreaRun run;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(run.root / "falsch.csv", c.table);
    RunResult csvRun = run.run({"--format", "csv", "-o", "t.csv", "--flaechen", "falsch.csv", "--trees", "b.csv",
                                "--report", "r.html", "--log", "l.txt"});
    EXPECT_EQ(csvRun.exitStatus, 2) << csvRun.err;
    for (const std::string& part : c.said) EXPECT_TRUE(contains(csvRun.err, part)) << part << "\n" << csvRun.err;
    EXPECT_TRUE(contains(csvRun.err, "\u201Efalsch.csv\u201C")) << csvRun.err;
    RunResult legacyRun = run.run({"--flaechen", "falsch.csv", "--report", "r.html"});
    EXPECT_EQ(legacyRun.exitStatus, 2) << legacyRun.err;
    EXPECT_EQ(entriesOf(run.root.path()), (std::vector<std::string>{"Data", "falsch.csv", "flaechen.csv"}))
        << "nothing written";
    EXPECT_FALSE(fileExists(run.data + "/Zdatei_schreiben.txt"));
  }

  // Usage errors of the options themselves.
  for (std::vector<std::string> args :
       std::vector<std::vector<std::string>>{{"--flaeche", "0"},
                                             {"--flaeche", "-1"},
                                             {"--flaeche", "1e-320"},
                                             {"--flaeche", "4.9e-324"},
                                             {"--flaeche", "0,00009"},
                                             {"--flaeche", "10001"},
                                             {"--flaeche", "1.000,5"},
                                             {"--flaeche", "abc"},
                                             {"--flaeche", "0,5", "--flaechen", "flaechen.csv"}}) {
    args.insert(args.end(), {"--format", "csv", "-o", "t.csv"});
    RunResult usage = run.run(args);
    EXPECT_EQ(usage.exitStatus, 2) << args[1] << ": " << usage.err;
    EXPECT_TRUE(contains(usage.err, "Fehler im Aufruf")) << usage.err;
    if (args[0] == "--flaeche" && args[2] != "--flaechen") {
      EXPECT_TRUE(contains(usage.err, "\u201E" + args[1] + "\u201C")) << "the value named: " << usage.err;
    }
  }
  EXPECT_FALSE(fileExists(run.root / "t.csv"));
}

TEST(PerHectare, RowsForFilesNotInTheRunAreLeftWithOneWarning) {
  AreaRun run;
  writeFile(run.root / "mehr.csv", readFile(run.root / "flaechen.csv") + "Alt_1.txt;0,1\r\nAlt_2.txt;0,2\r\n");
  RunResult result = run.run({"--format", "csv", "-o", "t.csv", "--flaechen", "mehr.csv"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const std::string warning =
      "2 Zeilen der Fl\u00E4chentabelle \u201Emehr.csv\u201C nennen keine Datei dieses Laufs und bleiben "
      "unbenutzt: \u201EAlt_1.txt\u201C (Zeile 6), \u201EAlt_2.txt\u201C (Zeile 7).";
  EXPECT_TRUE(contains(result.err, warning)) << result.err;
  EXPECT_EQ(result.err.find(warning), result.err.rfind(warning)) << "one warning";
  EXPECT_TRUE(contains(result.err, "1 Warnung")) << result.err;

  // An area table kept among the tree lists is no tree list of the run.
  writeFile(run.data + "/flaechen.csv", readFile(run.root / "flaechen.csv"));
  RunResult inside = run.run({"--format", "csv", "-o", "t.csv", "--flaechen", "Data/flaechen.csv"});
  ASSERT_EQ(inside.exitStatus, 0) << inside.err;
  EXPECT_EQ(parseCsv(readFile(run.root / "t.csv")).size(), 1u + 4 * Periods) << "the four plots only";

  // Nor are the tables that earlier runs left there (the default table of a
  // run without -o, a CSV table): they need no area.
  std::filesystem::remove(run.data + "/flaechen.csv");
  RunResult legacy = run.run({});
  ASSERT_EQ(legacy.exitStatus, 0) << legacy.err;
  RunResult csv = run.run({"--format", "csv", "-o", "Data/alt.csv"});
  ASSERT_EQ(csv.exitStatus, 0) << csv.err;
  RunResult withTables = run.run({"--format", "csv", "-o", "t.csv", "--flaechen", "flaechen.csv"});
  ASSERT_EQ(withTables.exitStatus, 0) << withTables.err;
  EXPECT_EQ(parseCsv(readFile(run.root / "t.csv")).size(), 1u + 4 * Periods) << "the four plots only";
}

// The per-tree file names each code's group as the long table and the
// report do, and the descriptions list the groups in the order of the codes.
TEST(PerHectare, SpeciesGroupsHaveOneNameInEveryOutput) {
  AreaRun run;
  RunResult result = run.run(
      {"--format", "long", "-o", "lang.csv", "--trees", "baeume.csv", "--report", "b.html", "--flaeche", "1"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const std::vector<std::string> names = {"Fichte", "Tanne",     "Kiefer",       "L\u00E4rche", "Buche",
                                          "Eiche",  "Douglasie", "Edellaubholz", "Laubholz"};
  std::vector<std::vector<std::string>> trees = parseCsv(readFile(run.root / "baeume.csv"));
  ASSERT_EQ(trees[0][3], "Baumart");
  ASSERT_EQ(trees[0][4], "Gruppe");
  std::map<std::string, int> seen;
  for (size_t r = 1; r < trees.size(); ++r) {
    int code = std::atoi(trees[r][3].c_str());
    ASSERT_TRUE(code >= 1 && code <= 9) << trees[r][3];
    EXPECT_EQ(trees[r][4], names[static_cast<size_t>(code - 1)]) << "code " << code;
    ++seen[trees[r][4]];
  }
  EXPECT_GE(seen.size(), 5u) << "the plots hold many groups";
  std::set<std::string> longGroups;
  std::vector<std::vector<std::string>> lang = parseCsv(readFile(run.root / "lang.csv"));
  for (size_t r = 1; r < lang.size(); ++r) longGroups.insert(lang[r][4]);
  std::set<std::string> expected(names.begin(), names.end());
  expected.insert("Gesamt");
  EXPECT_EQ(longGroups, expected);
  for (const auto& [name, count] : seen) EXPECT_EQ(longGroups.count(name), 1u) << name;
  std::string report = readFile(run.root / "b.html");
  for (const std::string& name : names) EXPECT_TRUE(contains(report, name)) << name;

  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + ("\"" + name + "\"");
  EXPECT_TRUE(contains(readFile(run.root / "lang.csv.json"),
                       "\"categories\": [\"Gesamt\", " + list + "],\n        \"categoriesOrdered\": true"));
}

// The semicolon dialect, opened in LibreOffice Calc as a German user opens
// it: every value cell a number equal to the value written.
TEST(PerHectare, TheSemicolonDialectOpensAsNumbersInGermanLibreOffice) {
  std::string soffice = findOnPath("soffice");
  std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : findOnPath("python3");
  if (soffice.empty() || python.empty()) {
    if (readersRequired()) FAIL() << "LibreOffice is missing (script/bootstrap --test installs it)";
    GTEST_SKIP() << "LibreOffice is not installed (libreoffice-calc-nogui)";
  }
  AreaRun run;
  // A tree of height 0: its values are no finite numbers.
  writeFile(run.data + "/Z_Grenzfall.txt", treeLine(1, 1, 20, 0) + treeLine(2, 5, 35, 27));
  writeFile(run.root / "flaechen.csv", readFile(run.root / "flaechen.csv") + "Z_Grenzfall;0,1\r\n");
  RunResult result = run.run(
      {"--format", "csv", "--csv-dialect", "semikolon", "--flaechen", "flaechen.csv", "-o", "tabelle.csv"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  std::string table = readFile(run.root / "tabelle.csv");
  ASSERT_EQ(table.rfind("\xEF\xBB\xBF"
                        "Datei;Plot_Name;Periode;Flaeche_ha;G_t_ha;",
                        0),
            0u);
  EXPECT_TRUE(contains(table, ";#ZAHL!;"));
  std::string work = run.root / "calc";
  makeDir(work);
  RunResult opened = runProgram(python, {std::string(BIOMASSE_TESTS_DIR) + "/readers/open_in_libreoffice.py", soffice,
                                         run.root / "tabelle.csv", work});
  EXPECT_EQ(opened.exitStatus, 0) << opened.out << opened.err;
  EXPECT_EQ(opened.out.rfind("ok ", 0), 0u) << opened.out;
}

}  // namespace
