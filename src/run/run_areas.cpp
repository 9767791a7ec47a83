/*
 * Matches the rows of the area table to the run's files and converts tonnes to values per hectare.
 * assign has to run first: it streams the table through an AreaTableReader and stores the areas
 * only when the table has no problems and no file that needs an area lacks one. The other public
 * methods read what it stored.
 */
#include "run/run_areas.h"

#include <memory>
#include <string_view>
#include <vector>

#include "input/area_table.h"
#include "output/result_table.h"
#include "output/wide_csv.h"
#include "run/file_rows.h"
#include "run/messages.h"

namespace biomasse {

namespace {

// The file's bytes handed to take in pieces, so that memory stays bounded
// whatever the file's size; false with *error set (a file that is none:
// notRegularFile).
template <typename Take>
bool readInPieces(FileSystem& fs, const std::string& path, Take&& take, std::string* error) {
  FailureKind kind = FailureKind::File;  // any failure ends the run
  std::unique_ptr<ReadableFile> file = fs.openForReading(path, error, &kind);
  if (!file) {
    if (error->empty()) *error = messages::notRegularFile();
    return false;
  }
  std::vector<char> buffer(256 * 1024);
  for (;;) {
    int64_t n = file->read(buffer.data(), buffer.size(), error, &kind);
    if (n < 0) return false;
    if (n == 0) return true;
    // The piece may end in the middle of a row, and its bytes last only until the next read
    // overwrites the buffer.
    take(std::string_view(buffer.data(), static_cast<size_t>(n)));
  }
}

}  // namespace

RunStatus RunAreas::assign(const std::vector<InputEntry>& files) {
  // Cleared before the first return, so a call that fails or has no area table leaves nothing of
  // an earlier one.
  areas_.clear();
  unused_ = 0;
  unusedRows_.clear();
  if (options_.areasPath.empty()) return RunStatus{};
  std::vector<std::string> fileNames, plotNames;
  for (const InputEntry& file : files) {
    // Both lists keep the order of files, which lets the indexes in assignment.missing be used on
    // files below.
    fileNames.push_back(csvFileName(file.name));
    plotNames.push_back(csvPlotName(plotNameOf(file.name)));
  }
  AreaTableReader table(fileNames, plotNames);
  std::string error;
  if (!readInPieces(
          fs_, options_.areasPath, [&](std::string_view piece) { table.add(piece); }, &error)) {
    return RunStatus::input(messages::areaTableUnreadable(options_.areasPath, error));
  }
  table.finish();
  if (table.problemCount() > 0) return RunStatus::inputOfCall(messages::areaProblems(options_.areasPath, table));
  const AreaAssignment& assignment = table.assignment();
  std::vector<std::string> missing;
  for (size_t index : assignment.missing) {
    // Only files without an area are opened here, since needsArea reads the file.
    if (needsArea(files[index].path)) missing.push_back(files[index].path);
  }
  if (!missing.empty()) return RunStatus::inputOfCall(messages::areasMissing(options_.areasPath, missing));
  areas_ = assignment.areaHa;
  unused_ = assignment.unused;
  unusedRows_ = assignment.unusedRows;
  return RunStatus{};
}

void RunAreas::warnOfUnusedRows(RunNotices& notices) const {
  if (unused_ > 0) notices.warn(messages::areasUnused(options_.areasPath, unused_, unusedRows_));
}

PlotTonnes RunAreas::reportValues(size_t i, const PlotTonnes& tonnes) const {
  // Without an area table the tonnes pass through unchanged.
  if (!hasAreas(options_)) return tonnes;
  PlotTonnes values;
  for (size_t period = 0; period < values.size(); ++period) values[period] = perHectare(tonnes[period], areaOf(i));
  return values;
}

// Read as the workers read it, without the row text.
bool RunAreas::needsArea(const std::string& path) {
  ReadBuffer buffer;
  FileRows rows;
  std::string error;
  FailureKind kind = FailureKind::File;
  FileRowOptions options;
  options.tableText = false;
  // A file that cannot be read counts as needing an area, so it is reported as missing one instead
  // of being passed over.
  if (!readFileRows(fs_, options_.precision, path, "", &buffer, &rows, &error, options, &kind)) return true;
  return rows.hasTreeLines() && !rows.isTable;
}

}  // namespace biomasse
