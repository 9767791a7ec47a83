// Small SVG charts for the run report.
//
// Each render function returns one <svg> element: a viewBox of fixed size
// that scales to the width of the page, a <title>, axes with ticks and German
// labels, the bars and a legend. The element refers to nothing outside itself
// (no links, images or fonts) and needs no namespace declaration inside HTML.
// Values that are not finite numbers are drawn as 0; the caller says in its
// note how many it left out. The axis always includes 0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace biomasse {

struct ChartSeries {
  std::string label;           // UTF-8, shown in the legend
  std::string color;           // "#rrggbb"
  std::vector<double> values;  // one per category (bar chart) or bin (histogram)
};

struct BarChart {
  std::string title;  // the chart's <title>
  std::string xLabel;
  std::string yLabel;
  std::vector<std::string> categories;  // the labels under the bar groups
  std::vector<ChartSeries> series;
  bool stacked = false;     // false: the series' bars side by side
  bool showTotals = false;  // the value of each category's stack (or bar) above it
};

struct Histogram {
  std::string title;
  std::string xLabel;
  std::string yLabel;
  std::vector<double> edges;        // ascending; bin i runs from edges[i] to edges[i + 1]
  std::vector<ChartSeries> series;  // counts, side by side within each bin
};

// One box of a box plot: the box from lower to upper quartile with the
// median across it, whiskers to the least and largest values within the
// fences, and the values outside them as circles.
struct BoxStats {
  bool empty = true;  // no values: nothing drawn
  double whiskerLow = 0, lower = 0, median = 0, upper = 0, whiskerHigh = 0;
  std::vector<double> outliers;
};

// The axis spans the whiskers (and 0), so that one absurd value does not
// flatten every box; outliers beyond it are counted at the axis' end
// ("3 ▲") instead of drawn.
struct BoxPlot {
  std::string title;
  std::string xLabel;
  std::string yLabel;
  std::vector<std::string> categories;
  std::vector<BoxStats> boxes;  // one per category
  std::string color;
};

std::string renderBarChart(const BarChart& chart);
std::string renderHistogram(const Histogram& histogram);
std::string renderBoxPlot(const BoxPlot& plot);

// The axis of a chart: from low to high in steps of step, ticks at every step.
struct AxisScale {
  double low = 0.0;
  double high = 1.0;
  double step = 1.0;
};

// A scale with round steps (1, 2 or 5 times a power of ten) that includes
// 0, minValue and maxValue with about targetSteps steps.
AxisScale niceScale(double minValue, double maxValue, int targetSteps);

// value with the given number of decimals, German style: "," as the decimal
// separator, a narrow no-break space between groups of three digits, a true
// minus sign. Non-finite values read "nicht endlich".
std::string formatGermanNumber(double value, int decimals);

}  // namespace biomasse
