#include "display/window_layout.h"

namespace biomasse::window {

std::array<std::string, LineCount> linesOf(const Screen& screen, const DisplayTexts& texts) {
  std::array<std::string, LineCount> lines;
  lines[0] = screen.workingDirectory;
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
    for (size_t i = 0; i < OutcomeLines && i < screen.end.outcome.size(); ++i) lines[BlockLines + i] = screen.end.outcome[i];
  }
  return lines;
}

}  // namespace biomasse::window
