#include "run/transcript.h"

#include <memory>
#include <utility>

#include "run/messages.h"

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
  keepFinished(end);
  shown_.showFinished(end);
}

void TranscriptDisplay::keepFinished(const EndScreen& end) {
  lines_.push_back(finished_);
  lines_.push_back(end.summary);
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
  // Only an earlier protocol is replaced, never a folder or a device of that
  // name (some file systems would move a folder aside for it).
  EntryKind kind = fileSystem.inspect(path).kind;
  if (kind != EntryKind::RegularFile && kind != EntryKind::Missing) {
    *error = messages::notRegularFile();
    return false;
  }
  std::unique_ptr<AtomicFile> file = fileSystem.createAtomically(path, error);
  return file && file->write(text, error) && file->commit(error);
}

}  // namespace biomasse

namespace biomasse {

std::string writeProtocolSomewhere(FileSystem& fileSystem, const ProtocolPlaces& places, const std::string& text,
                                   std::vector<std::pair<std::string, std::string>>* tried) {
  std::string error;
  if (writeProtocol(fileSystem, places.besideProgram, text, &error)) return places.besideProgram;
  tried->emplace_back(places.besideProgram, error);
  if (!places.fallbackDirectory) return "";
  error.clear();
  std::string directory = places.fallbackDirectory(&error);
  if (error.empty()) {
    std::string path = fileSystem.joinPath(directory, ProtocolFileName);
    if (writeProtocol(fileSystem, path, text, &error)) return path;
    tried->emplace_back(path, error);
  } else {
    tried->emplace_back(directory, error);
  }
  return "";
}

}  // namespace biomasse
