#include "run/input_selection.h"

#include <algorithm>
#include <map>

#include "platform/text_encoding.h"
#include "run/file_rows.h"
#include "run/messages.h"
#include "run/parallel_for.h"

namespace biomasse {

namespace {

unsigned char asciiUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

// Why an entry that is no readable regular file is not read.
std::string skipWarning(EntryKind kind, const std::string& path, const std::string& reason) {
  switch (kind) {
    case EntryKind::Directory:
      return messages::skippedDirectory(path);
    case EntryKind::DanglingLink:
      return messages::skippedDanglingLink(path);
    case EntryKind::Other:
      return messages::skippedNotRegular(path);
    case EntryKind::RegularFile:
    case EntryKind::Unreadable:
    case EntryKind::Missing:
      break;
  }
  return messages::skippedUnreadable(path, reason);
}

// Files whose plot names (the table's first field) are the same: their rows
// are written as always, and one warning per name names the files.
void warnOfSharedPlotNames(const std::vector<InputEntry>& files, InputSelection& selection) {
  std::map<std::string, std::vector<size_t>> byPlotName;
  for (size_t i = 0; i < files.size(); ++i) byPlotName[plotNameOf(files[i].name)].push_back(i);
  int64_t shown = 0, hidden = 0;
  for (size_t i = 0; i < files.size(); ++i) {  // in listing order
    const std::vector<size_t>& sharing = byPlotName.find(plotNameOf(files[i].name))->second;
    if (sharing.size() < 2 || sharing.front() != i) continue;
    if (shown == DiagnosticLinesShown) {
      ++hidden;
      ++selection.hiddenWarnings;
      continue;
    }
    std::vector<std::string> paths;
    for (size_t index : sharing) paths.push_back(files[index].path);
    selection.notes.push_back(
        {messages::samePlotName(std::string(firstCharacters(files[i].name, PlotNameLength)), paths), true});
    ++shown;
  }
  if (hidden > 0) selection.notes.push_back({messages::moreSamePlotNames(hidden), false});
}

}  // namespace

bool entryNameLess(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = asciiUpper(static_cast<unsigned char>(a[i]));
    unsigned char cb = asciiUpper(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;  // std::string_view compares as unsigned char
}

RunStatus listInputs(FileSystem& fs, const std::string& dataDir, std::vector<std::string>* names) {
  std::string error;
  if (!fs.listDirectory(dataDir, names, &error)) {
    return RunStatus::input(messages::dataDirUnreadable(dataDir, fs.absolutePath(dataDir), error));
  }
  std::sort(names->begin(), names->end(),
            [](const std::string& a, const std::string& b) { return entryNameLess(a, b); });
  return RunStatus{};
}

InputSelection chooseInputs(FileSystem& fs, const std::string& dataDir, const std::vector<std::string>& names,
                            int64_t maxFiles, int inspectThreads, const std::vector<FileIdentity>& ownFiles) {
  auto isOwnFile = [&](const EntryInfo& info) {
    return info.identity.known && std::find(ownFiles.begin(), ownFiles.end(), info.identity) != ownFiles.end();
  };
  // Each entry costs two system calls (stat, access). A few threads inspect
  // them in parallel (more only queue on the kernel's locks), and this
  // thread takes them in listing order.
  struct Inspected {
    std::string path;
    EntryInfo info;
  };
  std::vector<Inspected> inspected(names.size());
  forEachInParallel(static_cast<int64_t>(names.size()), inspectThreads, [&](int64_t index) {
    Inspected& entry = inspected[static_cast<size_t>(index)];
    entry.path = fs.joinPath(dataDir, names[static_cast<size_t>(index)]);
    entry.info = fs.inspect(entry.path);
  });
  InputSelection selection;
  for (size_t index = 0; index < names.size(); ++index) {
    selection.entries.push_back({names[index], inspected[index].path, inspected[index].info.identity});
  }
  for (size_t index = 0; index < names.size(); ++index) {
    Inspected& entry = inspected[index];
    const EntryInfo& info = entry.info;
    bool treeList = info.kind == EntryKind::RegularFile && !isOwnFile(info);
    if (static_cast<int64_t>(selection.files.size()) >= maxFiles) {
      if (treeList) {  // only tree lists count
        ++selection.leftOut;
        selection.leftOutPaths.push_back(std::move(entry.path));
      }
      continue;
    }
    if (treeList) {
      selection.files.push_back({names[index], std::move(entry.path), info.identity});
    } else if (info.kind != EntryKind::RegularFile) {
      selection.notes.push_back({skipWarning(info.kind, entry.path, info.reason), true});
      selection.skipped.push_back({entry.path, messages::skipReason(info.kind, info.reason)});
    }
  }
  if (selection.leftOut > 0) {
    selection.notes.push_back({messages::moreFilesThanMaximum(dataDir, maxFiles, selection.leftOut), true});
  }
  if (selection.files.empty()) selection.notes.push_back({messages::noInputFiles(dataDir), true});
  warnOfSharedPlotNames(selection.files, selection);
  return selection;
}

void tellSelection(const InputSelection& selection, RunNotices& notices) {
  for (const InputSelection::Note& note : selection.notes) {
    if (note.warning) {
      notices.warn(note.text);
    } else {
      notices.show(note.text);
    }
  }
  for (int64_t i = 0; i < selection.hiddenWarnings; ++i) notices.countHidden();
}

}  // namespace biomasse
