// What the run report draws from: the record of a run (its facts, skipped
// files, input diagnostics, and per plot what the charts need) and the
// statistics over it.
//
// ReportData is filled by the run as it writes its rows, one plot after the
// other, in the table's order. A file without a tree line of periods 1 to
// 11 still has its rows in the table but is left out of every mean and
// distribution; the record keeps its name to say so.
//
// Statistics take only the finite values and count the others:
// - means (FiniteMean);
// - quartiles as R's quantile() computes them by default (type 7: for p in
//   [0, 1] and the n sorted values x[0..n-1], h = (n - 1) p and
//   q = x[floor h] + (h - floor h) (x[floor h + 1] - x[floor h]));
// - Tukey's fences: a value is far outside the others when it lies below
//   Q1 - 1.5 IQR or above Q3 + 1.5 IQR, with IQR = Q3 - Q1, over the finite
//   values of the same column;
// - the histogram's bins (histogramEdges).
// All values are in tonnes, exactly the values the table formats, or, when
// the run had the plots' areas, those divided by the areas (perHectare).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "biomass/species_group.h"
#include "output/result_table.h"

namespace biomasse {

constexpr double CarbonToCo2 = 44.0 / 12.0;  // molar masses of CO2 and C
constexpr double DefaultCarbonFraction = 0.5;

using PlotTonnes = std::array<RowTonnes, PeriodCount>;

// The mean of the finite values added; the others are only counted.
struct FiniteMean {
  double sum = 0.0;
  int64_t count = 0;
  int64_t leftOut = 0;

  void add(double value);
  double mean() const { return count > 0 ? sum / static_cast<double>(count) : 0.0; }
  int64_t all() const { return count + leftOut; }
};

// One input diagnostic: a kind of finding in one file.
struct ReportNote {
  std::string path;
  std::string kind;       // German, as the log and the page show it
  int64_t firstLine = 0;  // 1-based; 0 when the finding has no line
  int64_t lines = 0;      // the lines concerned
};

struct ReportSkip {
  std::string path;
  std::string reason;  // German
};

// A plot's whole-plot total ("G t/ha") of each period.
struct PlotTotals {
  std::string name;  // the file's name
  std::array<double, PeriodCount> total{};
};

// The mean figures of one period over the plots.
struct PeriodMeans {
  std::array<FiniteMean, SpeciesGroupCount> species;  // "Fi t/ha" ... "Lbh t/ha"
  FiniteMean total, ag, bg, toth, fst;                // "G t/ha", "G Ag t/ha", "G Bg t/ha", "G Toth t/ha", "G Fst t/ha"
};

struct ReportData {
  std::string dataDir;
  std::string resultPath;
  std::string format = "legacy";  // what -o holds: "legacy", "csv" or "long"
  std::string precision;          // as given on the command line: "legacy" or "double"
  std::string startedAt;          // local date and time of the start
  double carbonFraction = DefaultCarbonFraction;
  bool perHectare = false;  // the plots' values are in t/ha (by their areas), not in tonnes
  int64_t filesProcessed = 0;
  int64_t filesSkipped = 0;
  int64_t rowsWritten = 0;
  double seconds = 0.0;
  std::vector<ReportSkip> skipped;
  std::vector<ReportNote> notes;
  // The tree lists beyond the first maxFiles, which the run did not read.
  int64_t maxFiles = 0;
  std::vector<std::string> leftOut;  // paths, in listing order

  // Filled by addPlot and addPlotWithoutTreeLines.
  std::array<PeriodMeans, PeriodCount> periods;
  std::vector<PlotTotals> plots;              // in the table's order
  std::vector<std::string> withoutTreeLines;  // names of the files left out

  void addPlot(const std::string& name, const PlotTonnes& rows);
  void addPlotWithoutTreeLines(const std::string& name);
};

// The five-number summary and Tukey's fences of the finite values.
struct Quartiles {
  int64_t count = 0;    // finite values
  int64_t leftOut = 0;  // values that are no finite numbers
  double minimum = 0, lower = 0, median = 0, upper = 0, maximum = 0;
  double lowFence = 0, highFence = 0;
  double whiskerLow = 0, whiskerHigh = 0;  // the least and largest values within the fences
  std::vector<double> outliers;            // the values outside the fences, ascending
  bool empty() const { return count == 0; }
};

Quartiles quartilesOf(const std::vector<double>& values);

// Why a value of the plot table is marked.
enum PlotMark : unsigned {
  MarkNone = 0,
  MarkNonFinite = 1,  // no finite number (1.#INF, -1.#IND, ... in the table)
  MarkZero = 2,       // exactly 0
  MarkLow = 4,        // below the lower fence
  MarkHigh = 8,       // above the upper fence
};

// The plot table: each plot's total in periods 1 and 11 and its change
// (period 11 minus period 1), each with its marks. Zero is marked for the
// two totals only.
struct PlotRow {
  const PlotTotals* plot = nullptr;
  double first = 0, last = 0, change = 0;
  unsigned firstMarks = 0, lastMarks = 0, changeMarks = 0;
  bool marked() const { return (firstMarks | lastMarks | changeMarks) != 0; }
};

struct PlotTable {
  std::vector<PlotRow> rows;
  Quartiles first, last, change;  // the fences each column is judged by
};

PlotTable plotTableOf(const ReportData& data);

// The whole-plot totals of one period over the plots.
std::vector<double> periodTotals(const ReportData& data, int periodIndex);

// Bin edges of the plot-total histogram for these values: round steps, about
// a dozen bins, from at or below the least finite value to above the largest.
// Value v falls into bin i when edges[i] <= v < edges[i + 1]; the largest
// finite value is always below the last edge. Empty without finite values.
std::vector<double> histogramEdges(const std::vector<double>& first, const std::vector<double>& second);

// How many finite values fall into each bin of edges.
std::vector<double> binCounts(const std::vector<double>& values, const std::vector<double>& edges);

}  // namespace biomasse
