#include "display/window_layout.h"

#include "platform/text_encoding.h"

namespace biomasse::window {

std::array<std::string, LineCount> linesOf(const Screen& screen, const DisplayTexts& texts) {
  std::array<std::string, LineCount> lines;
  // The directory's name as the terminal shows it: no control character
  // reaches the font's renderer (SDL_ttf, GDI+), which would draw them as
  // boxes, or nothing, and so hide what the name is.
  lines[0] = escapedName(screen.workingDirectory);
  if (screen.stage == Stage::Start) {
    lines[1] = texts.start;
    lines[2] = texts.calculating;
  }
  if (screen.stage == Stage::Pass || (screen.stage == Stage::Finished && screen.passShown)) {
    lines[1] = texts.fileNumber;
    lines[2] = screen.pass.fileNumber;
    lines[3] = texts.elapsed;
    lines[4] = screen.pass.elapsedSeconds;
    lines[5] = texts.progress;
    lines[6] = screen.pass.progress;
  }
  if (screen.stage == Stage::Finished) lines[1] = texts.finished;
  return lines;
}

}  // namespace biomasse::window
