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
// gap between periods, and stays inside the window's 54 columns.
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
    std::vector<std::string> lines = endScreenOutcome(5, 0, 0, 2500, c.warnings, "im Terminal", c.gapFiles);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], c.line);
    EXPECT_LE(characterCount(lines[2]), size_t{54});
  }
}

}  // namespace
}  // namespace biomasse::messages
