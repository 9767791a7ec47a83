#include "display/window_layout.h"

#include <gtest/gtest.h>

#include "platform/text_encoding.h"

namespace biomasse::window {
namespace {

TEST(WindowLayout, EachStageShowsItsLinesInTheBlock) {
  const DisplayTexts texts = {
      "Starte", "Berechnung...", "Datei Nr.:", "Laufzeit (Sek.):", "Fortschritt (%):", "Fertig...", "", "", ""};
  Screen screen;
  screen.workingDirectory = "C:\\Wald\\Data";
  using Lines = std::array<std::string, LineCount>;
  EXPECT_EQ(linesOf(screen, texts), Lines{"C:\\Wald\\Data"});
  screen.stage = Stage::Start;
  EXPECT_EQ(linesOf(screen, texts), (Lines{"C:\\Wald\\Data", "Starte", "Berechnung..."}));
  Screen finishedAtOnce = screen;
  finishedAtOnce.stage = Stage::Finished;
  EXPECT_EQ(linesOf(finishedAtOnce, texts), (Lines{"C:\\Wald\\Data", "Fertig..."})) << "no pass screen was shown";
  screen.stage = Stage::Pass;
  screen.pass = {"3", "0.5", "66.6667", ""};
  screen.passShown = true;
  EXPECT_EQ(linesOf(screen, texts),
            (Lines{"C:\\Wald\\Data", "Datei Nr.:", "3", "Laufzeit (Sek.):", "0.5", "Fortschritt (%):", "66.6667"}));
  screen.stage = Stage::Finished;
  screen.end = {"100", {"3 Dateien verarbeitet", "5 Warnungen", "Details: C:\\Wald\\log.txt", "vierte", "zu viel"}, ""};
  EXPECT_EQ(linesOf(screen, texts),
            (Lines{"C:\\Wald\\Data", "Fertig...", "3", "Laufzeit (Sek.):", "0.5", "Fortschritt (%):", "100",
                   "3 Dateien verarbeitet", "5 Warnungen", "Details: C:\\Wald\\log.txt", "vierte"}))
      << "the final progress is 100, whatever the last pass screen showed; the outcome below the block";

  // A long path keeps its label and its end, within the window's width.
  screen.end.outcome = {
      "Details: C:\\Users\\Forstamt\\Dokumente\\Auswertungen 2026\\biomasse-1.0.0\\"
      "Biomasse_Protokoll.txt"};
  std::string details = linesOf(screen, texts)[BlockLines];
  EXPECT_EQ(details, "Details: \u2026n 2026\\biomasse-1.0.0\\Biomasse_Protokoll.txt");
  EXPECT_EQ(characterCount(details), OutcomeColumns);
}

TEST(WindowLayout, DirectoryNameReachesTheFontWithoutControlCharacters) {
  const DisplayTexts texts = {
      "Starte", "Berechnung...", "Datei Nr.:", "Laufzeit (Sek.):", "Fortschritt (%):", "Fertig...", "", "", ""};
  Screen screen;
  screen.workingDirectory = "/wald/\x1B[2J\r\n\xC2\x9B\x9B/Data";
  EXPECT_EQ(linesOf(screen, texts)[0], "/wald/<ESC>[2J<CR><LF><U+009B><0x9B>/Data");
}

}  // namespace
}  // namespace biomasse::window
