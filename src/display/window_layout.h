// What the progress window shows and where, whichever library draws it (SDL
// on Linux, GDI+ on Windows): a 640 x 480 window titled "Biomasse", the
// background picture at (0, 0), the working-directory line at (0, 0), the
// block of progress text at x 238 and, on the end screen, the run's outcome
// in up to four lines below the block, in white, about 12 pixels high.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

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
constexpr size_t OutcomeLines = 4;
constexpr size_t LineCount = BlockLines + OutcomeLines;
constexpr std::array<int, LineCount> LineY = {0, 324, 336, 356, 368, 388, 400, 428, 440, 452, 464};
// The characters an outcome line may have to stay inside the window (about
// 7 pixels a character from x 238 to 640, and a margin).
constexpr size_t OutcomeColumns = 54;
constexpr int lineX(size_t line) { return line == 0 ? 0 : TextX; }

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
// the labels of texts. The end screen keeps the last pass screen's lines
// under "Fertig...", so the final file number and run time stay in view,
// with the final progress instead of the last pass screen's, and the first
// OutcomeLines lines of the outcome below, each cut to OutcomeColumns
// characters: its label (up to ": "), "…" and its end.
std::array<std::string, LineCount> linesOf(const Screen& screen, const DisplayTexts& texts);

}  // namespace biomasse::window
