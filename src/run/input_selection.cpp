#include "run/input_selection.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/core.h"
#include "platform/text_encoding.h"
#include "run/file_rows.h"
#include "run/messages.h"
#include "run/parallel_for.h"

namespace biomasse {

namespace {

// Bytes outside a to z, those of UTF-8 umlauts included, pass unchanged, so the order doesn't
// depend on the locale.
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
// are written as always, and one warning per name names the files, in the
// listing order of each name's first file.
void warnOfSharedPlotNames(const std::vector<InputEntry>& files, InputSelection& selection) {
  std::vector<std::string> plotNames(files.size());
  for (size_t i = 0; i < files.size(); ++i) plotNames[i] = plotNameOf(files[i].name);
  // The files by plot name, each name's in listing order; a run of two or
  // more is one name shared.
  std::vector<size_t> byName(files.size());
  for (size_t i = 0; i < byName.size(); ++i) byName[i] = i;
  std::stable_sort(byName.begin(), byName.end(), [&](size_t a, size_t b) { return plotNames[a] < plotNames[b]; });
  struct Shared {
    size_t begin, end;  // in byName
  };
  std::vector<Shared> shared;
  for (size_t begin = 0, end; begin < byName.size(); begin = end) {
    for (end = begin + 1; end < byName.size() && plotNames[byName[end]] == plotNames[byName[begin]];) ++end;
    if (end - begin >= 2) shared.push_back({begin, end});
  }
  std::sort(shared.begin(), shared.end(),
            [&](const Shared& a, const Shared& b) { return byName[a.begin] < byName[b.begin]; });
  int64_t shown = 0, hidden = 0;
  for (const Shared& name : shared) {
    if (shown == DiagnosticLinesShown) {
      ++hidden;
      ++selection.hiddenWarnings;
      continue;
    }
    std::vector<std::string> paths;
    for (size_t k = name.begin; k < name.end; ++k) paths.push_back(files[byName[k]].path);
    const InputEntry& first = files[byName[name.begin]];
    selection.notes.push_back(
        {messages::samePlotName(std::string(firstCharacters(first.name, PlotNameLength)), paths), true});
    ++shown;
  }
  if (hidden > 0) selection.notes.push_back({messages::moreSamePlotNames(hidden), false});
}

// Eight bytes of a name, the first the highest, so that words compare as
// their bytes do one by one (unsigned).
uint64_t wordAt(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

// The word with its ASCII lower-case letters upper-cased, byte by byte as
// asciiUpper does (bytes from 0x80 on stay as they are).
uint64_t asciiUpperWord(uint64_t word) {
  constexpr uint64_t Bytes = 0x0101010101010101;
  const uint64_t low = word & (0x7F * Bytes);                        // each byte's lower seven bits
  const uint64_t fromA = low + (0x80 - 'a') * Bytes;                 // top bit where >= 'a'
  const uint64_t beyondZ = low + (0x80 - 'z' - 1) * Bytes;           // top bit where > 'z'
  const uint64_t lower = fromA & ~beyondZ & ~word & (0x80 * Bytes);  // and the byte below 0x80
  return word ^ (lower >> 2);                                        // 0x80 >> 2: the case bit 0x20
}

}  // namespace

bool entryNameLess(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  if constexpr (UseFastPaths) {  // eight bytes at a time, the names of a directory sharing long beginnings
    for (; i + 8 <= n; i += 8) {
      const uint64_t wa = asciiUpperWord(wordAt(a.data() + i)), wb = asciiUpperWord(wordAt(b.data() + i));
      if (wa != wb) return wa < wb;
    }
  }
  for (; i < n; ++i) {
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
                            int64_t maxFiles, WorkerThreads& threads, int inspectThreads,
                            const std::vector<FileIdentity>& ownFiles) {
  auto isOwnFile = [&](const EntryInfo& info) {
    return info.identity.known && std::find(ownFiles.begin(), ownFiles.end(), info.identity) != ownFiles.end();
  };
  // Each entry costs two system calls (stat, access). The run's threads
  // inspect them in parallel, and this thread takes them in listing order.
  struct Inspected {
    std::string path;
    EntryInfo info;
  };
  std::vector<Inspected> inspected(names.size());
  forEachInParallel(threads, static_cast<int64_t>(names.size()), inspectThreads, [&](int64_t index) {
    Inspected& entry = inspected[static_cast<size_t>(index)];
    entry.path = fs.joinPath(dataDir, names[static_cast<size_t>(index)]);
    entry.info = fs.inspect(entry.path);
  });
  InputSelection selection;
  selection.entries.reserve(names.size());
  selection.files.reserve(static_cast<size_t>(std::min<int64_t>(maxFiles, static_cast<int64_t>(names.size()))));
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
