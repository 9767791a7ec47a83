// What the progress window shows and where, whichever library draws it (SDL
// on Linux, GDI+ on Windows): a 640 x 480 window titled "Biomasse", the
// background picture at (0, 0), the working-directory line at (0, 0), the
// block of progress text at x 238 (on the picture's own panel) and, on the
// end screen, the run's outcome in up to three lines on a panel of its own
// below the block, inside the window's margins; text in white, about 12
// pixels high, of a monospace font at most MaxCharacterWidth pixels wide.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display/display.h"

namespace biomasse::window {

constexpr int Width = 640;
constexpr int Height = 480;
constexpr const char* Title = "Biomasse";
// Looked up in the start directory first (see backgroundImageCandidates).
constexpr const char* BackgroundFile = "Intern/Hintergrund.png";
constexpr uint32_t FrameMs = 33;  // about 30 frames a second
constexpr int TextSize = 12;      // pixels per em
constexpr int TextX = 238;
// The working-directory line, then lines 1 to 6 of the block, then the
// outcome's lines.
constexpr size_t BlockLines = 7;
constexpr size_t OutcomeLines = 3;
constexpr size_t LineCount = BlockLines + OutcomeLines;
constexpr std::array<int, LineCount> LineY = {0, 324, 336, 356, 368, 388, 400, 432, 444, 456};
// The height a line of text takes (the font's ascent and descent), and the
// widest character of the fonts the windows use (DejaVu Sans Mono at 12
// pixels is 7.2 wide, Consolas 6.6).
constexpr int LineHeight = 15;
constexpr double MaxCharacterWidth = 7.3;

// A panel with rounded corners behind text: [left, right) x [top, bottom),
// filled with Fill at FillAlpha and edged one pixel wide with Edge at
// EdgeAlpha, as the picture's own panel behind the block is.
struct Panel {
  int left, top, right, bottom, radius;
};
struct Colour {
  uint8_t red, green, blue, alpha;
};
constexpr Panel OutcomePanel = {8, 427, 632, 475, 7};
constexpr Colour PanelFill = {9, 17, 14, 219};
constexpr Colour PanelEdge = {92, 122, 100, 140};
constexpr int OutcomeX = OutcomePanel.left + 10;

// The characters a line may have to stay inside the window, or inside the
// outcome panel with a margin.
constexpr size_t TopColumns = static_cast<size_t>((Width - 4) / MaxCharacterWidth);
constexpr size_t OutcomeColumns = static_cast<size_t>((OutcomePanel.right - 10 - OutcomeX) / MaxCharacterWidth);
constexpr int lineX(size_t line) { return line == 0 ? 0 : line < BlockLines ? TextX : OutcomeX; }

// One row of a panel's pixels [x0, x1) at y, in the fill's or the edge's
// colour; a panel is drawn by drawing each span once.
struct Span {
  int y, x0, x1;
  bool edge;
};
std::vector<Span> panelSpans(const Panel& panel);

// Whether the lines show the outcome, and so its panel.
bool showsOutcome(const std::array<std::string, LineCount>& lines);

// A line cut to at most columns characters, the same way for every line that
// can be long: a longer one keeps its label (up to ": ", when short) and its
// end, where a path names its file, with "…" between.
std::string fitted(const std::string& line, size_t columns);

enum class Stage { Empty, Start, Pass, Finished };

// What the window shows. The run's calls change it; the window's thread draws it.
struct Screen {
  Stage stage = Stage::Empty;
  std::string workingDirectory;
  PassScreen pass;
  bool passShown = false;
  EndScreen end;  // on the end screen
};

// The texts of a screen, line by line (UTF-8; "" for an empty line), with
// the labels of texts. The working directory is cut to TopColumns. The end
// screen keeps the last pass screen's lines under "Fertig...", so the final
// file number stays in view, with the run's time and final progress from the
// end screen instead of the last pass screen's, and the first OutcomeLines
// lines of the outcome below, each cut to OutcomeColumns.
std::array<std::string, LineCount> linesOf(const Screen& screen, const DisplayTexts& texts);

}  // namespace biomasse::window
