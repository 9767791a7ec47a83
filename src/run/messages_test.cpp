#include "run/messages.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/text_encoding.h"

namespace biomasse::messages {
namespace {

TEST(StatusLineTest, ShowsTheTotalRoundedProgressAndTheTimeLeft) {
  struct Case {
    int64_t done, count;
    double elapsedMs;
    const char* text;
  };
  const std::vector<Case> cases = {
      {1, 3000, 0.0, "Datei Nr.: 1 von 3000   Laufzeit (Sek.): 0.0   Fortschritt (%): 0.0"},
      // 1072 / 3000 = 35.733...; no time left before the first second.
      {1072, 3000, 999.0, "Datei Nr.: 1072 von 3000   Laufzeit (Sek.): 0.9   Fortschritt (%): 35.7"},
      // 2 of 3 done in 10 s: 5 s left.
      {2, 3, 10000.0, "Datei Nr.: 2 von 3   Laufzeit (Sek.): 10.0   Fortschritt (%): 66.7   Restzeit: 5 s"},
      {1, 8, 1000.0, "Datei Nr.: 1 von 8   Laufzeit (Sek.): 1.0   Fortschritt (%): 12.5   Restzeit: 7 s"},
      {10, 100, 20000.0,
       "Datei Nr.: 10 von 100   Laufzeit (Sek.): 20.0   Fortschritt (%): 10.0   Restzeit: 3 min 00 s"},
      {1, 1000, 7500.0, "Datei Nr.: 1 von 1000   Laufzeit (Sek.): 7.5   Fortschritt (%): 0.1   Restzeit: 2 h 05 min"},
      // Just short of all: never 100.0 before the last file.
      {2999, 3000, 59970.0, "Datei Nr.: 2999 von 3000   Laufzeit (Sek.): 59.9   Fortschritt (%): 99.9   Restzeit: 1 s"},
      {3000, 3000, 60000.0, "Datei Nr.: 3000 von 3000   Laufzeit (Sek.): 60.0   Fortschritt (%): 100.0"},
      {0, 0, 0.0, "Datei Nr.: 0 von 0   Laufzeit (Sek.): 0.0   Fortschritt (%): 100.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(statusLine(c.done, c.count, c.elapsedMs), c.text);
  }
}

// The window's warnings line says how many of the warnings are files with a
// gap between periods, and stays inside the window's 82 columns (the outcome
// panel's, display/window_layout.h).
TEST(EndScreenOutcomeTest, TheWarningsLineCountsTheFilesWithAGapBetweenPeriods) {
  struct Case {
    int64_t warnings, gapFiles;
    std::string line;
  };
  const Case cases[] = {
      {0, 0, "Warnungen: 0"},
      {3, 0, "Warnungen: 3"},
      {3, 1, "Warnungen: 3 (1 Datei mit Periodenl\u00FCcke)"},
      {999999, 999999, "Warnungen: 999999 (999999 Dateien mit Periodenl\u00FCcke)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = endScreenOutcome(5, 0, 0, c.warnings, "/wald/t.txt", "im Terminal", c.gapFiles);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Verarbeitet: 5  " + c.line);
    EXPECT_LE(characterCount(lines[0]), size_t{82});
  }
  // Files skipped and left out are counted where there are any.
  for (int64_t many : {int64_t{1}, int64_t{999999}}) {
    std::vector<std::string> lines = endScreenOutcome(many, many, many, many, "/wald/t.txt", "im Terminal", 0);
    EXPECT_EQ(lines[0], "Verarbeitet: " + std::to_string(many) + "  \u00DCbersprungen: " + std::to_string(many) +
                            "  Ausgelassen: " + std::to_string(many) + "  Warnungen: " + std::to_string(many));
    EXPECT_LE(characterCount(lines[0]), size_t{82});
    EXPECT_EQ(lines[1], "Tabelle: /wald/t.txt");
  }
}

// Each medium shows a status by its kind: a failure line by line after
// "Fehler: ", a usage error with the hint, an interrupt as it is.
TEST(StatusTextTest, EachKindGetsItsPrefix) {
  struct Case {
    biomasse::RunStatus status;
    std::string shown;
  };
  const Case cases[] = {
      {biomasse::RunStatus{}, ""},
      {biomasse::RunStatus::usage("-o ist das Datenverzeichnis."),
       "Fehler im Aufruf: -o ist das Datenverzeichnis.\nHilfe: biomasse --help"},
      {biomasse::RunStatus::input("a"), "Fehler: a"},
      {biomasse::RunStatus::inputOfCall("a\nb"), "Fehler: a\nFehler: b"},
      {biomasse::RunStatus::output("Das Protokoll x.\nDer Bericht y."),
       "Fehler: Das Protokoll x.\nFehler: Der Bericht y."},
      {biomasse::RunStatus::exhausted("a"), "Fehler: a"},
      {biomasse::RunStatus::interrupted(130, "Der Lauf wurde abgebrochen (Strg+C)."),
       "Der Lauf wurde abgebrochen (Strg+C)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(biomasse::statusKindName(c.status.kind));
    EXPECT_EQ(statusText(c.status), c.shown);
  }
  EXPECT_EQ(biomasse::RunStatus::usage("x").exitStatus, 2);
  EXPECT_EQ(biomasse::RunStatus::inputOfCall("x").exitStatus, 2);
  EXPECT_EQ(biomasse::RunStatus::output("x").exitStatus, 1);
  EXPECT_EQ(biomasse::RunStatus::interrupted(143, "x").exitStatus, 143);
  EXPECT_FALSE(biomasse::RunStatus::interrupted(143, "x").ok());
}

}  // namespace
}  // namespace biomasse::messages
