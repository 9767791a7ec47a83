/*
 * Writes the per-tree rows of a run into one file, in the order create(), begin(), then
 * streamLeftOut() and write() for each input file, and commit(). A null file_ stands for a run
 * without this output, and each step then succeeds at once. For one input file treesLeftOut
 * decides which of the two calls writes its rows; the other does nothing.
 */
#include "run/tree_file.h"

#include "output/csv_text.h"
#include "output/tree_csv.h"
#include "run/messages.h"

namespace biomasse {

RunStatus TreeFile::create() {
  if (options_.treesPath.empty()) return RunStatus{};
  std::string error;
  file_ = fs_.createAtomically(options_.treesPath, &error);
  if (!file_) return RunStatus::output(messages::treesUncreatable(options_.treesPath, error));
  return RunStatus{};
}

RunStatus TreeFile::begin() {
  std::string error;
  if (file_ && !file_->write(csvHeaderLine(treeCsvColumns(), options_.csvDialect), &error)) {
    return RunStatus::output(messages::treesWriteFailed(options_.treesPath, error));
  }
  return RunStatus{};
}

bool TreeFile::streamLeftOut(const std::string& path, std::string_view fileName, const FileRows& rows,
                             RunStatus* failure) {
  if (!file_ || !rows.treesLeftOut) return true;
  FileRowOptions options;
  options.trees = true;
  options.fileName = fileName;
  options.dialect = options_.csvDialect;
  std::string error;
  bool changed = false;
  // Asked before each piece, so an interrupt ends a long reading between two pieces; error then
  // stays empty.
  auto write = [&](std::string_view piece) { return interrupts_.received() == 0 && file_->write(piece, &error); };
  if (streamTreeRows(fs_, options_.precision, path, rows, &streamBuffer_, options, write, &changed, &error)) {
    return true;
  }
  // A changed file outranks an interrupt: it is reported even when both happened. With the
  // interrupt alone *failure is left untouched.
  if (!changed && interrupts_.received() != 0) return false;
  *failure = changed ? RunStatus::input(messages::inputChangedDuringRun(path))
                     : RunStatus::output(messages::treesWriteFailed(options_.treesPath, error));
  return false;
}

RunStatus TreeFile::write(const FileRows& rows) {
  std::string error;
  // Rows left out were already written by streamLeftOut(), so treeText is skipped for them.
  if (file_ && !rows.treesLeftOut && !file_->write(rows.treeText, &error)) {
    return RunStatus::output(messages::treesWriteFailed(options_.treesPath, error));
  }
  return RunStatus{};
}

RunStatus TreeFile::commit() {
  std::string error;
  if (file_ && !file_->commit(&error)) return RunStatus::output(messages::treesWriteFailed(options_.treesPath, error));
  return RunStatus{};
}

}  // namespace biomasse
