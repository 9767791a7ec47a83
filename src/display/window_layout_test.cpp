/*
 * Checks the text and geometry of the window without opening one: screens are filled in by hand,
 * turned into lines by linesOf and compared with the expected text. The tests follow one screen
 * through its stages, cut long paths, and replay the spans of the outcome panel on a grid of pixel
 * counters. The geometry checks use the layout's own constants, so a change to a margin, a font
 * width or a line position that no longer fits fails here.
 */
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
  // Stage Empty fills in the directory alone; the entries that Lines is not given are empty
  // strings, so the comparison also proves the other lines blank.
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
  // Four outcome entries for three places: linesOf stops at OutcomeLines, so "zu viel" must not
  // appear in the lines expected below.
  screen.end = {
      "100", "0.75", {"Verarbeitet: 3", "Tabelle: C:\\Wald\\t.txt", "Details: C:\\Wald\\log.txt", "zu viel"}, ""};
  EXPECT_EQ(linesOf(screen, texts),
            (Lines{"C:\\Wald\\Data", "Fertig...", "3", "Laufzeit (Sek.):", "0.75", "Fortschritt (%):", "100",
                   "Verarbeitet: 3", "Tabelle: C:\\Wald\\t.txt", "Details: C:\\Wald\\log.txt"}))
      << "the final progress is 100 and the run time the summary's, whatever the last pass screen showed; the "
         "outcome below the block";
}

// Every line that can be long is cut the same way: its label, when it has a
// short one, "…" and its end, where a path names its file.
TEST(WindowLayout, LongLinesKeepTheirLabelAndTheirEnd) {
  const DisplayTexts texts = {
      "Starte", "Berechnung...", "Datei Nr.:", "Laufzeit (Sek.):", "Fortschritt (%):", "Fertig...", "", "", ""};
  const std::string folder =
      "C:\\Users\\Forstamt\\Dokumente\\Auswertungen 2026\\Waldinventur Nordschwarzwald\\Durchgang 7\\"
      "biomasse-1.0.0";
  Screen screen;
  screen.stage = Stage::Finished;
  screen.workingDirectory = folder + "\\Data";
  screen.end.outcome = {"Verarbeitet: 7", "Tabelle: " + folder + "\\Data\\Zdatei_schreiben.txt",
                        "Details: " + folder + "\\Biomasse_Protokoll.txt"};
  std::array<std::string, LineCount> lines = linesOf(screen, texts);
  struct Case {
    size_t line;
    std::string start, end;
    size_t columns;
  };
  // The directory has no label, because its colon is followed by a backslash and not a space, so
  // it begins with the ellipsis. With 82 outcome columns, "Details: " takes 9 and the ellipsis 1,
  // which leaves the last 72 characters of the path.
  for (const Case& c :
       {Case{0, "\u2026", "\\Durchgang 7\\biomasse-1.0.0\\Data", TopColumns},
        Case{BlockLines + 1, "Tabelle: \u2026", "\\Data\\Zdatei_schreiben.txt", OutcomeColumns},
        Case{BlockLines + 2, "Details: \u2026", "\\biomasse-1.0.0\\Biomasse_Protokoll.txt", OutcomeColumns}}) {
    const std::string& line = lines[c.line];
    SCOPED_TRACE(line);
    EXPECT_EQ(line.rfind(c.start, 0), 0u);
    EXPECT_EQ(line.substr(line.size() - c.end.size()), c.end);
    // Counted in characters, not bytes, as the ellipsis alone is three bytes in UTF-8. Equality
    // also shows that the cut uses the full width.
    EXPECT_EQ(characterCount(line), c.columns);
  }
  EXPECT_EQ(lines[BlockLines], "Verarbeitet: 7");
}

// The outcome panel lies inside the window with a margin, below the
// picture's panel behind the block (y 313 to 423), and holds its lines,
// each at its widest, with a margin; each pixel of it is drawn once.
TEST(WindowLayout, OutcomePanelHoldsItsLinesInsideTheWindow) {
  const Panel& p = OutcomePanel;
  EXPECT_GE(p.left, 4);
  EXPECT_LE(p.right, Width - 4);
  EXPECT_GE(p.top, 423 + 2);
  EXPECT_LE(p.bottom, Height - 4);
  for (size_t i = BlockLines; i < LineCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(lineX(i), p.left + 4);
    // With the present constants 82 characters of 7.3 pixels from x 18 end at 616.6, inside the
    // limit of 628.
    EXPECT_LE(lineX(i) + static_cast<double>(OutcomeColumns) * MaxCharacterWidth, p.right - 4.0);
    EXPECT_GE(LineY[i], p.top + 2);
    // The last line is the tight one: 456 + 15 = 471, against a limit of 473.
    EXPECT_LE(LineY[i] + LineHeight, p.bottom - 2);
  }
  EXPECT_LE(static_cast<double>(TopColumns) * MaxCharacterWidth, Width);
  std::vector<std::vector<int>> drawn(static_cast<size_t>(Height), std::vector<int>(static_cast<size_t>(Width)));
  int fill = 0;
  for (const Span& span : panelSpans(p)) {
    // These are assertions that end the test, because the loop below uses the span as indexes into
    // drawn and a span outside the window would write past the grid.
    ASSERT_GE(span.x0, p.left);
    ASSERT_LE(span.x1, p.right);
    ASSERT_GE(span.y, p.top);
    ASSERT_LT(span.y, p.bottom);
    for (int x = span.x0; x < span.x1; ++x) {
      ++drawn[static_cast<size_t>(span.y)][static_cast<size_t>(x)];
      if (!span.edge) ++fill;
    }
  }
  // At most once, not exactly once, since the corners stay undrawn. Fill and edge are translucent,
  // so a pixel drawn twice would be blended twice and stand out.
  for (int y = p.top; y < p.bottom; ++y) {
    for (int x = p.left; x < p.right; ++x) ASSERT_LE(drawn[static_cast<size_t>(y)][static_cast<size_t>(x)], 1);
  }
  // The middle row: edge, fill, edge; the corners rounded.
  const auto& middle = drawn[static_cast<size_t>((p.top + p.bottom) / 2)];
  EXPECT_EQ(middle[static_cast<size_t>(p.left)], 1);
  EXPECT_EQ(middle[static_cast<size_t>(p.right - 1)], 1);
  // At d = 0 and radius 7 the inset is 4, so the top row begins at x 12 and the corner pixel stays
  // free.
  EXPECT_EQ(drawn[static_cast<size_t>(p.top)][static_cast<size_t>(p.left)], 0);
  EXPECT_GT(fill, (p.right - p.left - 2) * (p.bottom - p.top - 2) * 9 / 10);
  std::array<std::string, LineCount> none = {"x"};
  EXPECT_FALSE(showsOutcome(none));
  // The last outcome line alone is enough, with the two before it empty.
  none[BlockLines + 2] = "Details: x";
  EXPECT_TRUE(showsOutcome(none));
}

TEST(WindowLayout, DirectoryNameReachesTheFontWithoutControlCharacters) {
  const DisplayTexts texts = {
      "Starte", "Berechnung...", "Datei Nr.:", "Laufzeit (Sek.):", "Fortschritt (%):", "Fertig...", "", "", ""};
  Screen screen;
  // The last two cases differ: C2 9B is the UTF-8 form of the control character U+009B, while the
  // second 9B stands alone, is not valid UTF-8 and is shown as a byte.
  screen.workingDirectory = "/wald/\x1B[2J\r\n\xC2\x9B\x9B/Data";
  EXPECT_EQ(linesOf(screen, texts)[0], "/wald/<ESC>[2J<CR><LF><U+009B><0x9B>/Data");
}

}  // namespace
}  // namespace biomasse::window
