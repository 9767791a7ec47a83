#include "display/window_layout.h"

#include <gtest/gtest.h>

namespace biomasse::window {
namespace {

TEST(WindowLayout, EachStageShowsItsLinesInTheBlock) {
  const DisplayTexts texts = {"Starte", "Berechnung...", "Datei Nr.:", "Laufzeit (Sek.):", "Fortschritt (%):",
                              "Fertig...", "", "", ""};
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
  EXPECT_EQ(linesOf(screen, texts), (Lines{"C:\\Wald\\Data", "Datei Nr.:", "3", "Laufzeit (Sek.):", "0.5",
                                    "Fortschritt (%):", "66.6667"}));
  screen.stage = Stage::Finished;
  EXPECT_EQ(linesOf(screen, texts), (Lines{"C:\\Wald\\Data", "Fertig...", "3", "Laufzeit (Sek.):", "0.5",
                                    "Fortschritt (%):", "66.6667"}));
}

TEST(WindowLayout, DirectoryNameReachesTheFontWithoutControlCharacters) {
  const DisplayTexts texts = {"Starte", "Berechnung...", "Datei Nr.:", "Laufzeit (Sek.):", "Fortschritt (%):",
                              "Fertig...", "", "", ""};
  Screen screen;
  screen.workingDirectory = "/wald/\x1B[2J\r\n\xC2\x9B\x9B/Data";
  EXPECT_EQ(linesOf(screen, texts)[0], "/wald/\\x1B[2J\\x0D\\x0A\\xC2\\x9B\\x9B/Data");
}

}  // namespace
}  // namespace biomasse::window
