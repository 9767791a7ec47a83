#include "output/report_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace biomasse {
namespace {

// A plot whose species group g has (g + 1) * (p + 1) * scale tonnes in period
// p + 1, Ag two thirds of it; the whole plot the sum.
PlotTonnes plot(double scale) {
  PlotTonnes rows;
  for (size_t p = 0; p < rows.size(); ++p) {
    auto& values = rows[p].values;
    for (size_t g = 1; g < GroupCount; ++g) {
      double total = scale * static_cast<double>(g * (p + 1));
      values[g][KindTotal] = total;
      values[0][KindTotal] += total;
      values[0][KindAg] += total * 2 / 3;
      values[0][KindBg] += total / 3;
    }
    values[0][KindTothTotal] = scale * 0.5 * static_cast<double>(p + 1);
    values[0][KindFstTotal] = scale * 0.25;
  }
  return rows;
}

TEST(ReportFigures, MeansLeaveOutWhatIsNotFiniteAndFilesWithoutTreeLines) {
  ReportData data;
  data.addPlot("a.txt", plot(1));
  data.addPlot("b.txt", plot(2));
  data.addPlotWithoutTreeLines("README.txt");  // all zeros in the table, but in no mean
  PlotTonnes broken = plot(100);
  broken[0].values[1][KindTotal] = INFINITY;  // Fichte, period 1
  broken[0].values[0][KindTotal] = INFINITY;
  broken[4].values[0][KindTothTotal] = NAN;
  data.addPlot("c.txt", broken);

  const PeriodMeans& first = data.periods[0];
  EXPECT_DOUBLE_EQ(first.species[0].mean(), 1.5);  // (1 + 2) / 2
  EXPECT_EQ(first.species[0].leftOut, 1);
  EXPECT_DOUBLE_EQ(first.species[1].mean(), (2 + 4 + 200) / 3.0);
  EXPECT_DOUBLE_EQ(data.periods[4].toth.mean(), (2.5 + 5) / 2);
  EXPECT_NEAR(first.ag.mean() + first.bg.mean(), (45 + 90 + 4500) / 3.0, 1e-9);
  EXPECT_EQ(first.total.count, 2);
  EXPECT_EQ(data.plots.size(), 3u);
  EXPECT_EQ(data.withoutTreeLines, std::vector<std::string>{"README.txt"});
  EXPECT_EQ(periodTotals(data, 10), (std::vector<double>{495, 990, 49500}));
}

TEST(ReportFigures, QuartilesAsRComputesThemAndTukeysFences) {
  // quantile(c(1:9, 100)) in R: 1, 3.25, 5.5, 7.75, 100.
  Quartiles q = quartilesOf({100, 9, 8, 7, 6, 5, 4, 3, 2, 1, NAN, INFINITY});
  EXPECT_EQ(q.count, 10);
  EXPECT_EQ(q.leftOut, 2);
  EXPECT_DOUBLE_EQ(q.minimum, 1);
  EXPECT_DOUBLE_EQ(q.lower, 3.25);
  EXPECT_DOUBLE_EQ(q.median, 5.5);
  EXPECT_DOUBLE_EQ(q.upper, 7.75);
  EXPECT_DOUBLE_EQ(q.maximum, 100);
  EXPECT_DOUBLE_EQ(q.lowFence, 3.25 - 1.5 * 4.5);
  EXPECT_DOUBLE_EQ(q.highFence, 7.75 + 1.5 * 4.5);
  EXPECT_EQ(q.outliers, std::vector<double>{100});
  EXPECT_DOUBLE_EQ(q.whiskerLow, 1);
  EXPECT_DOUBLE_EQ(q.whiskerHigh, 9);

  // quantile(c(2.5, -1, 7)): -1, 0.75, 2.5, 4.75, 7.
  q = quartilesOf({2.5, -1, 7});
  EXPECT_DOUBLE_EQ(q.lower, 0.75);
  EXPECT_DOUBLE_EQ(q.upper, 4.75);
  EXPECT_TRUE(q.outliers.empty());

  q = quartilesOf({42});
  EXPECT_DOUBLE_EQ(q.lower, 42);
  EXPECT_DOUBLE_EQ(q.upper, 42);
  EXPECT_TRUE(quartilesOf({NAN}).empty());
}

TEST(ReportFigures, PlotTableMarksZeroNonFiniteAndFarOutliers) {
  ReportData data;
  PlotTonnes rows{};
  auto add = [&](const std::string& name, double first, double last) {
    rows[0].values[0][KindTotal] = first;
    rows[10].values[0][KindTotal] = last;
    data.addPlot(name, rows);
  };
  for (int i = 0; i < 10; ++i) add("p" + std::to_string(i), 100 + i, 200 + 2 * i);
  add("leer", 0, 0);
  add("kaputt", INFINITY, 210);
  add("riesig", 105, 5000);
  PlotTable table = plotTableOf(data);
  ASSERT_EQ(table.rows.size(), 13u);
  for (size_t i = 0; i < 10; ++i) EXPECT_FALSE(table.rows[i].marked()) << i;
  const PlotRow &empty = table.rows[10], &broken = table.rows[11], &huge = table.rows[12];
  EXPECT_EQ(empty.firstMarks, unsigned{MarkZero | MarkLow});
  EXPECT_EQ(empty.lastMarks, unsigned{MarkZero | MarkLow});
  EXPECT_EQ(broken.firstMarks, unsigned{MarkNonFinite});
  EXPECT_EQ(broken.changeMarks, unsigned{MarkNonFinite});
  EXPECT_EQ(broken.lastMarks, unsigned{MarkNone});
  EXPECT_EQ(huge.firstMarks, unsigned{MarkNone});
  EXPECT_EQ(huge.lastMarks, unsigned{MarkHigh});
  EXPECT_EQ(huge.changeMarks, unsigned{MarkHigh});
  EXPECT_DOUBLE_EQ(huge.change, 4895);
  EXPECT_EQ(table.first.count, 12) << "the fences of a column come from its finite values";
}

TEST(ReportFigures, HistogramEdgesAreRoundAndHoldEveryValue) {
  struct Case {
    std::vector<double> first, second;
  };
  std::vector<Case> cases = {
      {{19.1, 31.8, 46.7}, {55.0, 98.7}}, {{250.0}, {250.0}}, {{0.0}, {}},
      {{-3.5, 12.0}, {NAN, INFINITY}},    {{1e-7, 3e-7}, {}}, {{1e6, 2.5e6}, {1.2e6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first.front());
    std::vector<double> edges = histogramEdges(c.first, c.second);
    ASSERT_GE(edges.size(), 2u);
    EXPECT_LE(edges.size(), 27u);
    double step = edges[1] - edges[0];
    for (size_t i = 1; i < edges.size(); ++i) EXPECT_NEAR(edges[i] - edges[i - 1], step, step * 1e-9);
    double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 || std::fabs(mantissa - 5) < 1e-9)
        << step;
    double counted = 0, finite = 0;
    for (const std::vector<double>* values : {&c.first, &c.second}) {
      for (double value : *values) {
        if (!std::isfinite(value)) continue;
        ++finite;
        EXPECT_LE(edges.front(), value);
        EXPECT_LT(value, edges.back());
      }
      for (double n : binCounts(*values, edges)) counted += n;
    }
    EXPECT_EQ(counted, finite);
  }
  EXPECT_TRUE(histogramEdges({}, {NAN}).empty());
  EXPECT_EQ(binCounts({0, 9.99, 10, 29.9}, {0, 10, 20, 30}), (std::vector<double>{2, 1, 1}));
}

}  // namespace
}  // namespace biomasse
