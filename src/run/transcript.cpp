#include "run/transcript.h"

#include <memory>
#include <utility>

namespace biomasse {

void TranscriptDisplay::showMessage(const std::string& text) {
  lines_.push_back(text);
  shown_.showMessage(text);
}

void TranscriptDisplay::showError(const std::string& text) {
  lines_.push_back(text);
  shown_.showError(text);
}

void TranscriptDisplay::showFinished(const EndScreen& end) {
  lines_.push_back(finished_);
  lines_.push_back(end.summary);
  shown_.showFinished(end);
}

std::string renderProtocol(const std::vector<std::string>& heading, const std::vector<std::string>& lines,
                           bool windowsText) {
  const char* lineEnd = windowsText ? "\r\n" : "\n";
  std::string text = windowsText ? "\xEF\xBB\xBF" : "";
  for (const std::vector<std::string>* part : {&heading, &lines}) {
    for (const std::string& line : *part) text += line + lineEnd;
  }
  return text;
}

bool writeProtocol(FileSystem& fileSystem, const std::string& path, const std::string& text, std::string* error) {
  std::unique_ptr<AtomicFile> file = fileSystem.createAtomically(path, error);
  return file && file->write(text, error) && file->commit(error);
}

}  // namespace biomasse
