// The per-tree file (--trees) of a run: one row per tree of every file, in
// the files' listing order, written through a temporary file that commit()
// puts in place (an earlier file under the name stays until then).
//
// TreeFile owns that temporary file and the buffer of the second reading. A
// worker keeps a file's per-tree rows (FileRows::treeText) while they fit
// its share of the budget; a file with more (FileRows::treesLeftOut) has
// them written from a second reading of it in its turn, before the table
// takes its rows, and a file that gives other rows the second time ends the
// run (kind Input) without its rows in any output. Failures to write are
// statuses of kind Output; an interrupt stops the second reading before the
// file's rows are taken, as between two files.
//
// Without --trees every call does nothing and succeeds. Called by the run's
// thread only, the one that takes the files' rows in order.
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/system.h"
#include "run/batch.h"
#include "run/file_rows.h"
#include "run/run_status.h"

namespace biomasse {

class TreeFile {
 public:
  // options: treesPath, precision, csvDialect; all three outlive the object.
  TreeFile(FileSystem& fs, const RunOptions& options, Interrupts& interrupts)
      : fs_(fs), options_(options), interrupts_(interrupts) {}

  // Whether the run writes the per-tree file (once create() succeeded).
  bool open() const { return file_ != nullptr; }

  // Creates the temporary file; nothing is in place yet.
  RunStatus create();
  // What its commit would replace (unknown: nothing there, or no per-tree file).
  FileIdentity target() const { return file_ ? file_->target() : FileIdentity{}; }
  // The header row.
  RunStatus begin();
  // Before file `path` is taken: its rows from a second reading when the
  // worker left them out (rows.treesLeftOut). False when the file's rows are
  // not to be taken: *failure is then set, or stays ok when an interrupt
  // stopped the reading.
  bool streamLeftOut(const std::string& path, std::string_view fileName, const FileRows& rows, RunStatus* failure);
  // After the table took the file: the rows the worker kept.
  RunStatus write(const FileRows& rows);
  // Puts the file in place.
  RunStatus commit();

 private:
  FileSystem& fs_;
  const RunOptions& options_;
  Interrupts& interrupts_;
  std::unique_ptr<AtomicFile> file_;
  ReadBuffer streamBuffer_;  // the second reading's
};

}  // namespace biomasse
