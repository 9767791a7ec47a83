// End-to-end: the input diagnostics on the terminal, in the summary and in
// the --log file, on small fixtures.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "e2e_support.h"

using namespace e2e;

namespace {

// One file for every kind of finding, one with three kinds, a sound one and
// a directory that is skipped.
struct Fixture {
  ScratchDir root;
  std::string data = root / "Data";
  Fixture() {
    makeDir(data);
    makeDir(data + "/Unterordner");
    writeFile(data + "/A_gut.txt", treeLine(1, 1, 24, 27) + treeLine(2, 5, 30, 25));
    writeFile(data + "/B_art.txt", treeLine(1, 1, 20, 18) + treeLine(1, 0, 20, 18) + treeLine(2, 0, 20, 18));
    writeFile(data + "/C_hoehe.txt", treeLine(1, 1, 20, 18) + treeLine(1, 1, 20, 18) + treeLine(3, 1, 20, 0));
    writeFile(data + "/D_ordnung.txt",
              treeLine(1, 1, 20, 18) + treeLine(5, 1, 20, 18) + treeLine(2, 1, 20, 18) + treeLine(3, 1, 20, 18));
    writeFile(data + "/E_leer.txt", "");
    writeFile(data + "/F_kopf.txt", "Periode Nr Art BHD Hoehe\r\n");
    writeFile(data + "/G_alles.txt",
              treeLine(1, 0, 20, 18) + treeLine(2, 1, 20, 0) + treeLine(4, 1, 20, 18) + treeLine(1, 1, 20, 18));
  }
  std::string table() const { return readFile(data + "/Zdatei_schreiben.txt"); }
};

TEST(Diagnostics, EveryKindIsWarnedCountedAndLoggedWithFileAndLine) {
  Fixture fixture;
  RunResult run = runBiomasse({"--log", "hinweise.txt", "Data"}, fixture.root.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;

  struct Expected {
    std::string file, text;
  };
  std::vector<Expected> warnings = {
      {"Data/B_art.txt", "2 Zeilen mit einem Baumartencode au\u00DFerhalb 1 bis 9 tragen nichts bei (erste: Zeile 2)"},
      {"Data/C_hoehe.txt", "1 Zeile ergibt keine endliche Biomasse"},
      {"Data/C_hoehe.txt", "Periode 2 hat keine gez\u00E4hlte Baumzeile"},
      {"Data/D_ordnung.txt", "2 Zeilen stehen hinter einer sp\u00E4teren Periode"},
      {"Data/D_ordnung.txt", "Perioden 2, 3 und 4 haben keine gez\u00E4hlte Baumzeile"},
      {"Data/E_leer.txt", "enth\u00E4lt keine Baumzeile der Perioden 1 bis 11 (0 Zeilen gelesen)"},
      {"Data/F_kopf.txt", "enth\u00E4lt keine Baumzeile der Perioden 1 bis 11 (1 Zeile gelesen)"},
      {"Data/G_alles.txt", "1 Zeile mit einem Baumartencode au\u00DFerhalb 1 bis 9 tr\u00E4gt nichts bei (Zeile 1)"},
      {"Data/G_alles.txt", "1 Zeile ergibt keine endliche Biomasse"},
      {"Data/G_alles.txt", "1 Zeile steht hinter einer sp\u00E4teren Periode"},
      {"Data/G_alles.txt", "Periode 3 hat keine gez\u00E4hlte Baumzeile"},
  };
  std::vector<std::string> lines = splitLines(run.err);
  size_t from = 0;
  for (const Expected& warning : warnings) {
    SCOPED_TRACE(warning.text);
    // In listing order, one line each.
    size_t found = from;
    while (found < lines.size() && (lines[found].find("\u201E" + warning.file + "\u201C") == std::string::npos ||
                                    lines[found].find(warning.text) == std::string::npos)) {
      ++found;
    }
    ASSERT_LT(found, lines.size()) << run.err;
    EXPECT_EQ(lines[found].rfind("Warnung: ", 0), 0u);
    from = found + 1;
  }
  EXPECT_NE(run.err.find("(Zeile 3)"), std::string::npos) << "C_hoehe.txt's line 3" << run.err;
  EXPECT_EQ(occurrences(run.err, "A_gut.txt"), 0u) << run.err;
  EXPECT_NE(run.err.find("7 Dateien verarbeitet, 1 \u00FCbersprungen, 77 Zeilen geschrieben, 12 Warnungen, "),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(" Eingabe: 3 Zeilen mit Baumartencode au\u00DFerhalb 1 bis 9 (2 Dateien), 2 Zeilen mit "
                         "nicht endlicher Biomasse (2 Dateien), 3 Zeilen hinter einer sp\u00E4teren Periode "
                         "(2 Dateien), 2 Dateien ohne Baumzeile der Perioden 1 bis 11, 3 Dateien mit L\u00FCcken "
                         "zwischen Perioden.\n"),
            std::string::npos)
      << run.err;

  EXPECT_EQ(readFile(fixture.root / "hinweise.txt"),
            "Datei\tHinweis\terste Zeile\tZeilen\n"
            "Data/B_art.txt\tBaumartencode au\u00DFerhalb 1 bis 9\t2\t2\n"
            "Data/C_hoehe.txt\tBiomasse keine endliche Zahl\t3\t1\n"
            "Data/C_hoehe.txt\tL\u00FCcke zwischen Perioden: 2 ohne gez\u00E4hlte Baumzeile\t3\t0\n"
            "Data/D_ordnung.txt\thinter einer sp\u00E4teren Periode\t3\t2\n"
            "Data/D_ordnung.txt\tL\u00FCcke zwischen Perioden: 2, 3 und 4 ohne gez\u00E4hlte Baumzeile\t2\t0\n"
            "Data/E_leer.txt\tkeine Baumzeile der Perioden 1 bis 11\t\t0\n"
            "Data/F_kopf.txt\tkeine Baumzeile der Perioden 1 bis 11\t\t1\n"
            "Data/G_alles.txt\tBaumartencode au\u00DFerhalb 1 bis 9\t1\t1\n"
            "Data/G_alles.txt\tBiomasse keine endliche Zahl\t2\t1\n"
            "Data/G_alles.txt\thinter einer sp\u00E4teren Periode\t4\t1\n"
            "Data/G_alles.txt\tL\u00FCcke zwischen Perioden: 3 ohne gez\u00E4hlte Baumzeile\t3\t0\n"
            "Data/Unterordner\t\u00FCbersprungen: ein Verzeichnis\t\t\n");
  EXPECT_TRUE(testsupport::temporaryFilesOf(fixture.root / "hinweise.txt").empty());
}

// A plot with a period missing between periods with trees is named in every
// place a diagnostic goes; one that ends early or starts late is no gap.
TEST(Diagnostics, AGapBetweenPeriodsIsNamedInTheTerminalTheLogTheReportAndTheDescription) {
  ScratchDir root;
  makeDir(root / "Data");
  auto plot = [](std::vector<int> periods) {
    std::string text = "Periode Nr Art BHD Hoehe\r\n";
    for (int period : periods) text += treeLine(period, 1, 24, 27) + treeLine(period, 5, 30, 25);
    return text;
  };
  writeFile(root / "Data/Endet.txt", plot({1, 2, 3, 4, 5, 6, 7}));
  writeFile(root / "Data/Luecke.txt", plot({1, 2, 3, 4, 6, 7, 8, 9, 10, 11}));
  writeFile(root / "Data/Spaet.txt", plot({3, 4, 5, 6, 7, 8, 9, 10, 11}));
  writeFile(root / "Data/Viele.txt", plot({1, 2, 5, 6, 9, 10, 11}));
  RunResult run = runBiomasse(
      {"--format", "csv", "-o", "biomasse.csv", "--log", "hinweise.txt", "--report", "bericht.html", "Data"},
      root.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;

  EXPECT_NE(
      run.err.find("Warnung: \u201EData/Luecke.txt\u201C: Periode 5 hat keine gez\u00E4hlte Baumzeile, "
                   "fr\u00FChere und sp\u00E4tere Perioden haben welche (L\u00FCcke zwischen Perioden; die "
                   "Periode nach der L\u00FCcke beginnt in Zeile 10); ihre Zeile in der Ergebnistabelle ist 0.\n"),
      std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("Warnung: \u201EData/Viele.txt\u201C: Perioden 3, 4, 7 und 8 haben keine gez\u00E4hlte "
                         "Baumzeile"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(occurrences(run.err, "Endet.txt"), 0u) << "a plot that ends early has no gap\n" << run.err;
  EXPECT_EQ(occurrences(run.err, "Spaet.txt"), 0u) << "nor one that starts late\n" << run.err;
  EXPECT_NE(run.err.find("2 Warnungen, "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" Eingabe: 2 Dateien mit L\u00FCcken zwischen Perioden.\n"), std::string::npos) << run.err;

  EXPECT_EQ(readFile(root / "hinweise.txt"),
            "Datei\tHinweis\terste Zeile\tZeilen\n"
            "Data/Luecke.txt\tL\u00FCcke zwischen Perioden: 5 ohne gez\u00E4hlte Baumzeile\t10\t0\n"
            "Data/Viele.txt\tL\u00FCcke zwischen Perioden: 3, 4, 7 und 8 ohne gez\u00E4hlte Baumzeile\t6\t0\n");
  const std::string report = readFile(root / "bericht.html");
  EXPECT_NE(report.find("<tr><td class=\"path\">Data/Luecke.txt</td><td>L\u00FCcke zwischen Perioden: 5 ohne "
                        "gez\u00E4hlte Baumzeile</td><td class=\"num\" data-value=\"10\">10</td>"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("<td>L\u00FCcke zwischen Perioden: 3, 4, 7 und 8 ohne gez\u00E4hlte Baumzeile</td>"),
            std::string::npos);
  const std::string description = readFile(root / "biomasse.csv.json");
  EXPECT_NE(description.find("    \"periodGaps\": [\n"
                             "      {\n"
                             "        \"path\": \"Data/Luecke.txt\",\n"
                             "        \"missingPeriods\": [\n"
                             "          5\n"
                             "        ]\n"
                             "      },\n"
                             "      {\n"
                             "        \"path\": \"Data/Viele.txt\",\n"
                             "        \"missingPeriods\": [\n"
                             "          3,\n"
                             "          4,\n"
                             "          7,\n"
                             "          8\n"
                             "        ]\n"
                             "      }\n"
                             "    ],\n"),
            std::string::npos)
      << description;

  // The rows stay as the input gives them: period 5 of Luecke.txt is zeros.
  std::vector<std::string> table = splitLines(readFile(root / "biomasse.csv"));
  ASSERT_EQ(table.size(), 1u + 4 * 11);
  std::vector<std::string> row;
  std::stringstream fields(table[1 + 11 + 4]);
  for (std::string field; std::getline(fields, field, ',');) row.push_back(field);
  ASSERT_GT(row.size(), 4u);
  EXPECT_EQ(row[0] + " " + row[2], "Luecke.txt 5");
  EXPECT_EQ(row[3], "0") << table[1 + 11 + 4];
}

TEST(Diagnostics, NeverChangeTheTable) {
  Fixture fixture;
  ASSERT_EQ(runBiomasse({"-o", "ohne.txt", "Data"}, fixture.root.path()).exitStatus, 0);
  RunResult run = runBiomasse({"-o", "mit.txt", "--log", "hinweise.txt", "--report", "bericht.html", "Data"},
                              fixture.root.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::string with = readFile(fixture.root / "mit.txt");
  EXPECT_EQ(linesWithoutRunTime(with), linesWithoutRunTime(readFile(fixture.root / "ohne.txt")));

  // The table says what the input gives: the Fichte of height 0 makes period
  // 3 of C_hoehe.txt infinite; species code 0 adds nothing.
  std::vector<std::string> lines = splitLines(with);
  ASSERT_EQ(lines.size(), 1u + 7 * 11);
  EXPECT_EQ(splitFields(lines[1 + 22 + 2])[3], "1.#INF");
  EXPECT_EQ(splitFields(lines[1 + 11 + 1])[3], "0") << "B_art.txt, period 2: only a tree of species 0";
  for (size_t period = 0; period < 11; ++period) EXPECT_EQ(splitFields(lines[1 + 44 + period])[3], "0");
}

TEST(Diagnostics, WarningsAreCappedPerKindAndTheRestCounted) {
  ScratchDir root;
  makeDir(root / "Data");
  const int files = 23;
  for (int i = 1; i <= files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/Data/Art_%02d.txt", i);
    writeFile(root.path() + name, treeLine(1, 1, 20, 18) + treeLine(2, 0, 20, 18));
  }
  writeFile(root / "Data/Z_hoehe.txt", treeLine(1, 1, 20, 0));
  RunResult run = runBiomasse({"--log", "hinweise.txt", "Data"}, root.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(occurrences(run.err, "Baumartencode au\u00DFerhalb 1 bis 9 tr\u00E4gt nichts bei"), 20u) << run.err;
  EXPECT_EQ(occurrences(run.err, "Art_20.txt"), 1u);
  EXPECT_EQ(occurrences(run.err, "Art_21.txt"), 0u);
  EXPECT_NE(run.err.find("Warnung: ... und 3 weitere Dateien: Baumartencode au\u00DFerhalb 1 bis 9 (alle in "
                         "\u201Ehinweise.txt\u201C)."),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("Z_hoehe.txt"), std::string::npos) << "another kind has its own cap";
  EXPECT_NE(run.err.find("24 Warnungen"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("23 Zeilen mit Baumartencode au\u00DFerhalb 1 bis 9 (23 Dateien)"), std::string::npos);
  EXPECT_EQ(splitLines(readFile(root / "hinweise.txt")).size(), 1u + files + 1);
}

// A log or report path that cannot be written is found out before the
// first row: the run fails and leaves the table as it was, so that running
// it again after mending the path does not append the same run twice.
TEST(Diagnostics, ALogOrReportThatCannotBeWrittenFailsTheRunBeforeTheTableIsTouched) {
  struct Case {
    std::string option, word;
    bool tableBefore;
  };
  std::vector<Case> cases = {{"--log", "Fehler: Das Protokoll", false},
                             {"--report", "Fehler: Der Bericht", false},
                             {"--report", "Fehler: Der Bericht", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + (c.tableBefore ? " into an existing table" : ""));
    Fixture fixture;
    const std::string before = "Plot Name\talter Lauf\r\n";
    if (c.tableBefore) writeFile(fixture.data + "/Zdatei_schreiben.txt", before);
    RunResult run = runBiomasse({c.option, "fehlt/datei", "Data"}, fixture.root.path());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find(c.word), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("fehlt/datei"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nichts geschrieben"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Fertig"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Warnung"), std::string::npos) << "the run did not begin: " << run.err;
    EXPECT_EQ(fileExists(fixture.data + "/Zdatei_schreiben.txt"), c.tableBefore);
    if (c.tableBefore) {
      EXPECT_EQ(fixture.table(), before);
    }
    EXPECT_FALSE(fileExists(fixture.root / "fehlt"));
  }
}

}  // namespace
