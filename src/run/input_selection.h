// Which entries of the data directory a run reads: listed once and sorted in
// the run's order (entryNameLess); of them the first maxFiles readable
// regular files, the files the run writes itself left out. Every other entry
// is warned about and kept for the log and the report, and files whose plot
// names are the same are warned about once per name. The selection keeps its
// warnings until the run tells them (tellSelection), so that it can be made
// before any output is opened and the warnings still follow the start.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "output/report_figures.h"
#include "platform/file_system.h"
#include "run/run_notices.h"
#include "run/run_status.h"
#include "run/worker_threads.h"

namespace biomasse {

struct InputEntry {
  std::string name;
  std::string path;
  FileIdentity identity;  // as the selection found it
};

struct InputSelection {
  std::vector<InputEntry> files;          // in the run's order
  std::vector<ReportSkip> skipped;        // entries that are no readable regular files
  int64_t leftOut = 0;                    // tree lists beyond maxFiles
  std::vector<std::string> leftOutPaths;  // and their paths
  std::vector<InputEntry> entries;        // every entry listed, as inspected (links followed)
  struct Note {
    std::string text;
    bool warning = true;  // counted as a warning; else a line of its own
  };
  std::vector<Note> notes;     // in the order to show them
  int64_t hiddenWarnings = 0;  // warnings counted, not shown
};

// The data directory's entry names, sorted in the run's order.
RunStatus listInputs(FileSystem& fs, const std::string& dataDir, std::vector<std::string>* names);

// Inspects the listed entries (on up to inspectThreads of the run's threads)
// and chooses the files to read. ownFiles: the files the run writes, as they
// are now.
InputSelection chooseInputs(FileSystem& fs, const std::string& dataDir, const std::vector<std::string>& names,
                            int64_t maxFiles, WorkerThreads& threads, int inspectThreads,
                            const std::vector<FileIdentity>& ownFiles);
// Shows and counts the selection's warnings.
void tellSelection(const InputSelection& selection, RunNotices& notices);

// Order of two entry names as the run takes them: byte by byte after ASCII
// upper-casing, ties broken by the raw bytes, which is the order in which
// the earlier program's file system listed them.
bool entryNameLess(std::string_view a, std::string_view b);

}  // namespace biomasse
