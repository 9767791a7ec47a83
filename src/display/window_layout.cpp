#include "display/window_layout.h"

#include <string_view>

#include "platform/text_encoding.h"

namespace biomasse::window {

namespace {

// An outcome line that fits the window: a longer one keeps its label (up to
// ": ") and its end, where a path names its file, with "…" between.
std::string fitted(const std::string& line) {
  size_t count = characterCount(line);
  if (count <= OutcomeColumns) return line;
  size_t labelEnd = line.find(": ");
  std::string head = labelEnd == std::string::npos ? "" : line.substr(0, labelEnd + 2);
  if (characterCount(head) + 2 > OutcomeColumns) head.clear();
  std::string_view rest(line);
  rest.remove_prefix(head.size());
  size_t keep = OutcomeColumns - characterCount(head) - 1;
  rest.remove_prefix(firstCharacters(rest, characterCount(rest) - keep).size());
  return head + "\u2026" + std::string(rest);
}

}  // namespace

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
  if (screen.stage == Stage::Finished) {
    lines[1] = texts.finished;
    if (screen.passShown) lines[6] = screen.end.progress;
    for (size_t i = 0; i < OutcomeLines && i < screen.end.outcome.size(); ++i) {
      lines[BlockLines + i] = fitted(screen.end.outcome[i]);
    }
  }
  return lines;
}

}  // namespace biomasse::window
