#include "run/run_areas.h"

#include <memory>

#include "input/area_table.h"
#include "output/result_table.h"
#include "output/wide_csv.h"
#include "run/file_rows.h"
#include "run/messages.h"

namespace biomasse {

namespace {

// The whole file; false with *error set (a file that is none: notRegularFile).
bool readWholeFile(FileSystem& fs, const std::string& path, std::string* bytes, std::string* error) {
  FailureKind kind = FailureKind::File;  // any failure ends the run
  std::unique_ptr<ReadableFile> file = fs.openForReading(path, error, &kind);
  if (!file) {
    if (error->empty()) *error = messages::notRegularFile();
    return false;
  }
  char buffer[16 * 1024];
  for (;;) {
    int64_t n = file->read(buffer, sizeof buffer, error, &kind);
    if (n < 0) return false;
    if (n == 0) return true;
    bytes->append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

RunStatus RunAreas::assign(const std::vector<InputEntry>& files) {
  areas_.clear();
  unused_ = 0;
  if (options_.areasPath.empty()) return RunStatus{};
  std::string bytes, error;
  if (!readWholeFile(fs_, options_.areasPath, &bytes, &error)) {
    return RunStatus::input(messages::areaTableUnreadable(options_.areasPath, error));
  }
  std::vector<AreaProblem> problems;
  AreaTable table = parseAreaTable(bytes, &problems);
  if (!problems.empty()) {
    std::string text;
    for (const AreaProblem& problem : problems) {
      text += (text.empty() ? "" : "\n") + messages::areaProblem(options_.areasPath, problem);
    }
    return RunStatus::inputOfCall(text);
  }
  std::vector<std::string> fileNames, plotNames;
  for (const InputEntry& file : files) {
    fileNames.push_back(csvFileName(file.name));
    plotNames.push_back(csvPlotName(plotNameOf(file.name)));
  }
  AreaAssignment assignment = assignAreas(table, fileNames, plotNames);
  std::vector<std::string> missing;
  for (size_t index : assignment.missing) {
    if (needsArea(files[index].path)) missing.push_back(files[index].path);
  }
  if (!missing.empty()) return RunStatus::inputOfCall(messages::areasMissing(options_.areasPath, missing));
  areas_ = std::move(assignment.areaHa);
  unused_ = assignment.unused;
  return RunStatus{};
}

void RunAreas::warnOfUnusedRows(RunNotices& notices) const {
  if (unused_ > 0) notices.warn(messages::areasUnused(options_.areasPath, unused_));
}

PlotTonnes RunAreas::reportValues(size_t i, const PlotTonnes& tonnes) const {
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
  if (!readFileRows(fs_, options_.precision, path, "", &buffer, &rows, &error, options, &kind)) return true;
  return rows.hasTreeLines() && !rows.isTable;
}

}  // namespace biomasse
