#include "run/batch.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include "output/number_format.h"
#include "output/result_file.h"
#include "platform/clock.h"
#include "platform/directory.h"
#include "run/file_rows.h"
#include "run/messages.h"
#include "run/ordered_pipeline.h"

namespace biomasse {

namespace {

struct InputEntry {
  std::string name;
  std::string path;
};

// The files of the run, in listing order: readable regular files, the result
// table itself left out, at most maxFiles of them.
std::vector<InputEntry> selectInputFiles(const RunOptions& options, const std::vector<std::string>& names,
                                        const ResultFile& result, Display& display, RunSummary* summary) {
  std::vector<InputEntry> files;
  for (const std::string& name : names) {
    if (static_cast<int64_t>(files.size()) >= options.maxFiles) break;
    std::string path = joinPath(options.dataDir, name);
    EntryInfo info = inspectEntry(path);
    std::string warning;
    switch (info.kind) {
      case EntryKind::RegularFile:
        if (result.file.isRegularFile() && info.device == result.file.device() &&
            info.inode == result.file.inode()) {
          continue;  // the result table lies among the input; it is no tree list
        }
        files.push_back({name, path});
        continue;
      case EntryKind::Directory:
        warning = messages::skippedDirectory(path);
        break;
      case EntryKind::DanglingLink:
        warning = messages::skippedDanglingLink(path);
        break;
      case EntryKind::Other:
        warning = messages::skippedNotRegular(path);
        break;
      case EntryKind::Unreadable:
      case EntryKind::Missing:
        warning = messages::skippedUnreadable(path, info.reason);
        break;
    }
    display.showMessage(warning);
    ++summary->warnings;
    ++summary->filesSkipped;
  }
  return files;
}

std::string absolutePath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string result = resolved;
  free(resolved);
  return result;
}

}  // namespace

int runBatch(const RunOptions& options, Display& display, RunSummary* summary) {
  *summary = RunSummary{};
  std::vector<std::string> names;
  std::string error;
  if (!listDirectory(options.dataDir, &names, &error)) {
    printError(messages::dataDirUnreadable(options.dataDir, error));
    return 1;
  }
  std::string outputPath = options.outputPath.empty() ? joinPath(options.dataDir, ResultFileName) : options.outputPath;
  ResultFile result;
  if (!result.open(outputPath, &error)) {
    printError(messages::resultFileUnopenable(outputPath, error));
    return 1;
  }
  display.showStart(absolutePath(options.dataDir));
  std::vector<InputEntry> files = selectInputFiles(options, names, result, display, summary);
  if (files.empty()) {
    display.showMessage(messages::noInputFiles(options.dataDir));
    ++summary->warnings;
  }

  uint32_t startTime = clockMs();
  double elapsedMs = 0.0;
  if (!result.writeHeader(&error)) {
    printError(messages::resultFileWriteFailed(outputPath, error));
    return 1;
  }

  const int64_t fileCount = static_cast<int64_t>(files.size());
  const int frameInterval = display.frameIntervalMs();
  uint32_t lastFrame = startTime;
  int64_t shownIndex = -1, lastIndex = -1;
  auto showScreen = [&](int64_t index) {
    PassScreen screen;
    screen.fileNumber = formatDisplayNumber(static_cast<double>(index) + 1.0);
    screen.elapsedSeconds = formatDisplayNumber(elapsedMs / 1000.0);
    screen.progress = formatDisplayNumber(static_cast<double>(index) * 100.0 / static_cast<double>(fileCount));
    display.showPass(screen);
    shownIndex = index;
  };

  // Workers turn files into finished rows; this thread appends them in
  // listing order, so the table is the same for any number of workers.
  struct Slot {
    FileRows rows;
    bool ok = false;
    std::string error;
  };
  const int jobs = std::max(1, options.jobs);
  std::vector<ReadBuffer> buffers(static_cast<size_t>(jobs));
  std::vector<std::string> plotNames(files.size());
  for (size_t i = 0; i < files.size(); ++i) plotNames[i] = plotNameOf(files[i].name);
  std::string text;
  bool writeFailed = false;
  runOrdered<Slot>(
      fileCount, jobs, 2 * jobs + 2,
      [&](int worker, int64_t index, Slot& slot) {
        slot.ok = readFileRows(options.precision, files[index].path, plotNames[index], &buffers[worker], &slot.rows,
                               &slot.error);
      },
      [&](int64_t index, Slot& slot) {
        const InputEntry& file = files[index];
        if (!slot.ok) {
          display.showMessage(messages::skippedVanished(file.path, slot.error));
          ++summary->warnings;
          ++summary->filesSkipped;
          return true;
        }
        if (slot.rows.passedOverLines > 0) {
          display.showMessage(messages::passedOverLines(file.path, slot.rows.passedOverLines));
          ++summary->warnings;
        }
        text.clear();
        for (const std::string& rowStart : slot.rows.rowStarts) {
          text += rowStart;
          appendRowEnd(options.precision, text, elapsedMs);
          elapsedMs = elapsedMsSince(startTime);
        }
        if (!result.writeLines(text, &error)) {
          printError(messages::resultFileWriteFailed(outputPath, error));
          writeFailed = true;
          return false;
        }
        ++summary->filesProcessed;
        summary->rowsWritten += PeriodCount;
        lastIndex = index;
        uint32_t now = clockMs();
        if (static_cast<int32_t>(now - lastFrame) >= frameInterval) {
          showScreen(index);
          lastFrame = now;
        }
        return true;
      });
  if (writeFailed) return 1;
  if (lastIndex != shownIndex) showScreen(lastIndex);  // always the final state
  if (!result.file.close(&error)) {
    printError(messages::resultFileCloseFailed(outputPath, error));
    return 1;
  }
  summary->elapsedMs = elapsedMs;
  display.showFinished(messages::summary(summary->filesProcessed, summary->filesSkipped, summary->rowsWritten,
                                         summary->warnings, formatDisplayNumber(elapsedMs / 1000.0)));
  display.waitForClose();
  return 0;
}

}  // namespace biomasse
