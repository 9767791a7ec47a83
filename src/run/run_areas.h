// The plots' areas of a run: one area for every file (--flaeche), or the
// area table (--flaechen) read in pieces, checked and matched to the files
// the run takes (input/area_table.h), before any output is created; memory
// grows with the run's files, not with the table.
//
// RunAreas owns the table's areas by file; the files are the one selection
// of the run's inputs (input_selection.h), never a listing of its own. Every
// problem of the table's rows, and every file of the selection without an
// area that needs one, is a status of kind Input with exit status 2 (an
// unreadable table exit status 1); nothing is shown. A file needs an area when
// it holds tree lines of the periods 1 to 11 and is no table an earlier run
// left: only such a file gets values per hectare; a file the table does not
// name is read once to tell.
//
// Called by the run's thread only: assign() (again when the files are
// chosen again), then areaOf() (also from the workers, which only read) and
// warnOfUnusedRows().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/area_table.h"
#include "output/report_figures.h"
#include "platform/file_system.h"
#include "run/batch.h"
#include "run/input_selection.h"
#include "run/run_notices.h"
#include "run/run_status.h"

namespace biomasse {

class RunAreas {
 public:
  // options: plotAreaHa, areasPath and precision (the reading that tells
  // whether a file needs an area); both outlive the object.
  RunAreas(FileSystem& fs, const RunOptions& options) : fs_(fs), options_(options) {}

  // Gives each file of the selection its area (a no-op without --flaechen).
  RunStatus assign(const std::vector<InputEntry>& files);

  // The warning for the table's rows that no file takes.
  void warnOfUnusedRows(RunNotices& notices) const;

  // The area of file i of the selection in hectares; 0 without areas.
  double areaOf(size_t i) const { return options_.areasPath.empty() ? options_.plotAreaHa : areas_[i]; }

  // What the report shows of file i: its values per hectare when the run has
  // areas, else its tonnes.
  PlotTonnes reportValues(size_t i, const PlotTonnes& tonnes) const;

 private:
  bool needsArea(const std::string& path);

  FileSystem& fs_;
  const RunOptions& options_;
  std::vector<double> areas_;              // --flaechen: per file of the selection
  int64_t unused_ = 0;                     // --flaechen: rows that no file takes
  std::vector<UnusedAreaRow> unusedRows_;  // --flaechen: the first of them
};

}  // namespace biomasse
