#include "display/window_layout.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/text_encoding.h"

namespace biomasse::window {

std::string fitted(const std::string& line, size_t columns) {
  size_t count = characterCount(line);
  if (count <= columns) return line;
  size_t labelEnd = line.find(": ");
  std::string head = labelEnd == std::string::npos ? "" : line.substr(0, labelEnd + 2);
  if (characterCount(head) + 2 > columns / 2) head.clear();
  std::string_view rest(line);
  rest.remove_prefix(head.size());
  size_t keep = columns - characterCount(head) - 1;
  rest.remove_prefix(firstCharacters(rest, characterCount(rest) - keep).size());
  return head + "\u2026" + std::string(rest);
}

namespace {
// How far a row of a rounded rectangle begins inside its left edge: d rows
// from its top or bottom edge, with corners of radius r.
int cornerInset(int d, int r) {
  if (d >= r) return 0;
  double dy = r - d - 0.5;
  return static_cast<int>(r - std::sqrt(static_cast<double>(r) * r - dy * dy) + 0.5);
}
}  // namespace

std::vector<Span> panelSpans(const Panel& panel) {
  std::vector<Span> spans;
  for (int y = panel.top; y < panel.bottom; ++y) {
    int d = std::min(y - panel.top, panel.bottom - 1 - y);
    int x0 = panel.left + cornerInset(d, panel.radius), x1 = panel.right - cornerInset(d, panel.radius);
    if (d == 0) {
      spans.push_back({y, x0, x1, true});
      continue;
    }
    // The edge: from the outline to the outline of the panel one pixel
    // smaller all round.
    int inset = cornerInset(d - 1, panel.radius - 1);
    int i0 = std::max(x0 + 1, panel.left + 1 + inset), i1 = std::min(x1 - 1, panel.right - 1 - inset);
    spans.push_back({y, x0, i0, true});
    spans.push_back({y, i0, i1, false});
    spans.push_back({y, i1, x1, true});
  }
  return spans;
}

bool showsOutcome(const std::array<std::string, LineCount>& lines) {
  for (size_t i = BlockLines; i < LineCount; ++i)
    if (!lines[i].empty()) return true;
  return false;
}

std::array<std::string, LineCount> linesOf(const Screen& screen, const DisplayTexts& texts) {
  std::array<std::string, LineCount> lines;
  // The directory's name as the terminal shows it: no control character
  // reaches the font's renderer (SDL_ttf, GDI+), which would draw them as
  // boxes, or nothing, and so hide what the name is.
  lines[0] = fitted(escapedName(screen.workingDirectory), TopColumns);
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
    if (screen.passShown) {
      if (!screen.end.elapsedSeconds.empty()) lines[4] = screen.end.elapsedSeconds;
      lines[6] = screen.end.progress;
    }
    for (size_t i = 0; i < OutcomeLines && i < screen.end.outcome.size(); ++i) {
      lines[BlockLines + i] = fitted(screen.end.outcome[i], OutcomeColumns);
    }
  }
  return lines;
}

}  // namespace biomasse::window
