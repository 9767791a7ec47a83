/*
 * Draws bar charts, histograms and box plots as SVG text with German labels and number formats.
 * Each renderer opens a Canvas, finds the range of its data, turns it into an axis with niceScale
 * and then draws the grid, the data and the frame, followed by a legend except in box plots.
 * ValueAxis maps values to heights, and Canvas appends each element to one string. SVG paints in
 * document order, so the order of the calls decides what covers what. Without data, noDataChart
 * finishes the picture instead.
 */
#include "output/svg_chart.h"

#include "output/utf8_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace biomasse {

namespace {

// The drawing area of every chart, in viewBox units. The legend stands on
// the right, the axis titles left and below.
constexpr double Width = 960;
constexpr double Height = 400;
constexpr double PlotLeft = 84;
constexpr double PlotRight = 760;
// SVG's y axis points down, so the top has the smaller number and a larger value a smaller y. The
// plot area is 676 wide and 306 high.
constexpr double PlotTop = 24;
constexpr double PlotBottom = 330;
constexpr double LegendLeft = 784;

constexpr const char* FontFamily = "DejaVu Sans, Liberation Sans, Arial, Helvetica, sans-serif";
constexpr const char* GridColor = "#d4d4d4";
constexpr const char* InkColor = "#222222";

// Keeps NaN and infinity out of sums, ranges and coordinates; such a value is drawn as 0.
double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

// Writes a coordinate with a decimal point whatever the locale, as SVG requires, and drops
// needless zeros: 12.50 becomes 12.5 and 330.00 becomes 330.
std::string number(double value) {
  // Coordinates: two decimals are plenty for a 960-unit picture.
  char text[32];
  std::to_chars_result written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  std::string out(text, written.ptr);
  // Zeros are stripped only behind a point, and the loop stops at the point, so the zeros of 960
  // stay.
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  // A small negative such as -0.004 is rounded to -0.00 and stripped to -0.
  if (out == "-0") out = "0";
  return out;
}

// Decimals that show a step of the axis exactly enough.
int decimalsForStep(double step) {
  // The negated comparison also catches NaN, for which step > 0 is false.
  if (!(step > 0) || step >= 1) return 0;
  // A step of 0.5 gives ceil(0.301) = 1 decimal, 0.02 gives ceil(1.699) = 2. The 1e-9 keeps a
  // logarithm slightly above a whole number from adding a decimal.
  return std::min(6, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
}

// Decimals for a value written above a bar.
int decimalsForValue(double value) {
  // Larger values get fewer decimals: 153.4 reads 153, 15.34 reads 15,3 and 1.534 reads 1,53. The
  // sign plays no part.
  double magnitude = std::fabs(value);
  if (magnitude >= 100) return 0;
  if (magnitude >= 10) return 1;
  return 2;
}

// Collects the SVG text. open must come first and close last, and whatever is added later is
// painted over what came before.
struct Canvas {
  std::string svg;

  void open(const std::string& title) {
    // Font, size and text colour are set on the root element, and text elements inherit them
    // unless they set their own.
    svg += "<svg class=\"chart\" viewBox=\"0 0 " + number(Width) + " " + number(Height) +
           "\" role=\"img\" aria-label=\"" + escapeText(title) + "\" font-family=\"" + FontFamily +
           "\" font-size=\"13\" fill=\"" + InkColor + "\">\n";
    svg += "<title>" + escapeText(title) + "</title>\n";
  }
  void close() { svg += "</svg>\n"; }

  void circle(double x, double y, double r, const std::string& color) {
    svg += "<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"" + number(r) + "\" fill=\"none\" stroke=\"" +
           escapeText(color) + "\" stroke-width=\"1\"/>\n";
  }

  void line(double x1, double y1, double x2, double y2, const char* color, double width) {
    svg += "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) + "\" y2=\"" + number(y2) +
           "\" stroke=\"" + color + "\" stroke-width=\"" + number(width) + "\"/>\n";
  }
  void rect(double x, double y, double w, double h, const std::string& color, const std::string& tip) {
    // SVG allows no negative height. Callers pass y(value) - y(base), which is negative for a
    // positive value because y points down, so the rectangle is turned over here.
    if (h < 0) {
      y += h;
      h = -h;
    }
    svg += "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(w) + "\" height=\"" + number(h) +
           "\" fill=\"" + escapeText(color) + "\" stroke=\"#ffffff\" stroke-width=\"0.6\">";
    // A title element inside a shape is what browsers show as its tooltip.
    if (!tip.empty()) svg += "<title>" + escapeText(tip) + "</title>";
    svg += "</rect>\n";
  }
  // anchor: "start", "middle" or "end".
  void text(double x, double y, const std::string& content, const char* anchor, double size = 0, double rotate = 0) {
    svg += "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor + "\"";
    // Size 0 means the inherited 13.
    if (size > 0) svg += " font-size=\"" + number(size) + "\"";
    // The rotation turns about the text's own anchor point, so x and y keep their meaning.
    if (rotate != 0) svg += " transform=\"rotate(" + number(rotate) + " " + number(x) + " " + number(y) + ")\"";
    svg += ">" + escapeText(content) + "</text>\n";
  }
};

// The vertical axis: grid lines, tick labels and the axis title.
struct ValueAxis {
  AxisScale scale;

  // Maps scale.low to PlotBottom and scale.high to PlotTop: on a scale from 0 to 10, the value 5
  // lands at 330 - 0.5 * 306 = 177. The scale must not have zero height, and values outside it are
  // not clamped.
  double y(double value) const {
    double span = scale.high - scale.low;
    return PlotBottom - (finiteOrZero(value) - scale.low) / span * (PlotBottom - PlotTop);
  }

  void draw(Canvas& canvas, const std::string& title) const {
    int decimals = decimalsForStep(scale.step);
    // Rounded, because the division may give 4.9999 instead of 5, and truncation would lose the
    // top tick.
    int steps = static_cast<int>(std::lround((scale.high - scale.low) / scale.step));
    for (int i = 0; i <= steps; ++i) {
      // Computed from the index rather than added up, so rounding errors do not grow from tick to
      // tick.
      double value = scale.low + scale.step * i;
      double at = y(value);
      canvas.line(PlotLeft, at, PlotRight, at, GridColor, 1);
      canvas.text(PlotLeft - 8, at + 4.5, formatGermanNumber(value, decimals), "end", 12);
    }
    canvas.text(22, (PlotTop + PlotBottom) / 2, title, "middle", 13, -90);
  }
};

// With bottomUp the last series is listed first, matching a stack in which the last positive
// series lies on top.
void drawLegend(Canvas& canvas, const std::vector<ChartSeries>& series, bool bottomUp) {
  for (size_t i = 0; i < series.size(); ++i) {
    const ChartSeries& entry = series[bottomUp ? series.size() - 1 - i : i];
    double top = PlotTop + 4 + 24.0 * static_cast<double>(i);
    canvas.rect(LegendLeft, top, 16, 16, entry.color, "");
    canvas.text(LegendLeft + 24, top + 13, entry.label, "start", 13);
  }
}

void drawNoData(Canvas& canvas) {
  canvas.text((PlotLeft + PlotRight) / 2, (PlotTop + PlotBottom) / 2, "Keine Daten", "middle", 16);
}

// Called after the data so that the zero line stays visible over the bars. With negative values
// this line lies above PlotBottom.
void drawFrame(Canvas& canvas, const ValueAxis& axis, const std::string& xLabel) {
  canvas.line(PlotLeft, PlotTop, PlotLeft, PlotBottom, InkColor, 1);
  canvas.line(PlotLeft, axis.y(0), PlotRight, axis.y(0), InkColor, 1.2);
  canvas.text((PlotLeft + PlotRight) / 2, Height - 14, xLabel, "middle", 13);
}

// The chart with its axes and "Keine Daten" in place of the data.
std::string noDataChart(Canvas& canvas, const ValueAxis& axis, const std::string& xLabel) {
  // The canvas must already be open and the grid drawn; it is closed here, so the caller returns
  // the result at once.
  drawFrame(canvas, axis, xLabel);
  drawNoData(canvas);
  canvas.close();
  return canvas.svg;
}

}  // namespace

AxisScale niceScale(double minValue, double maxValue, int targetSteps) {
  double low = std::min(0.0, std::isfinite(minValue) ? minValue : 0.0);
  double high = std::max(0.0, std::isfinite(maxValue) ? maxValue : 0.0);
  // Both limits at 0 would give a step of 0 and a logarithm of 0; an axis from 0 to 1 is used for
  // that case.
  if (high - low <= 0 || !std::isfinite(high - low)) {
    high = low + 1;
    if (!std::isfinite(high - low)) return AxisScale{};
  }
  double raw = (high - low) / std::max(1, targetSteps);
  double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  double normalized = raw / magnitude;
  // Rounding up keeps the step at least as large as raw, so the tick count does not run far past
  // targetSteps.
  double nice = normalized <= 1 ? 1 : normalized <= 2 ? 2 : normalized <= 5 ? 5 : 10;
  AxisScale scale;
  scale.step = nice * magnitude;
  // The ends move outward to whole steps. The 1e-9 tolerance prevents an extra step when a
  // quotient is off a whole number by rounding alone.
  scale.low = std::floor(low / scale.step + 1e-9) * scale.step;
  scale.high = std::ceil(high / scale.step - 1e-9) * scale.step;
  if (scale.high <= scale.low) scale.high = scale.low + scale.step;
  return scale;
}

std::string formatGermanNumber(double value, int decimals) {
  if (!std::isfinite(value)) return "nicht endlich";
  decimals = std::clamp(decimals, 0, 12);
  // Room for the largest double, 309 digits before the point, plus the point and 12 decimals.
  char text[400];
  std::to_chars_result written = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::fixed,
                                               decimals);
  std::string digits(text, written.ptr);
  size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::string out;
  // The sign depends on the rounded digits, so -0.001 without decimals reads 0 and not minus 0.
  bool nonzero = digits.find_first_of("123456789") != std::string::npos;
  if (value < 0 && nonzero) out += "\u2212";
  for (size_t i = 0; i < whole.size(); ++i) {
    // A gap goes before a digit when the number of digits left, itself included, is a multiple of
    // three: in 1234 that is before the 2.
    if (i > 0 && (whole.size() - i) % 3 == 0) out += "\u202F";
    out += whole[i];
  }
  if (point != std::string::npos) out += "," + digits.substr(point + 1);
  return out;
}

// Works in two passes: the first finds the value range for the axis, the second draws. A series
// shorter than the category list counts as 0 for the rest.
std::string renderBarChart(const BarChart& chart) {
  Canvas canvas;
  canvas.open(chart.title);
  size_t count = chart.categories.size();
  double lowest = 0, highest = 0;
  // A stack grows both ways from 0, so the two signs are summed apart: 3, -1 and 2 reach from -1
  // up to 5, while a net sum of 4 would make the axis too short.
  std::vector<double> positive(count, 0.0), negative(count, 0.0);
  for (size_t c = 0; c < count; ++c) {
    for (const ChartSeries& series : chart.series) {
      double value = c < series.values.size() ? finiteOrZero(series.values[c]) : 0.0;
      if (chart.stacked) {
        (value >= 0 ? positive[c] : negative[c]) += value;
      } else {
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
      }
    }
    if (chart.stacked) {
      lowest = std::min(lowest, negative[c]);
      highest = std::max(highest, positive[c]);
    }
  }
  // The extra 6 percent leave room for the numbers above the bars.
  ValueAxis axis{niceScale(lowest, highest * (chart.showTotals ? 1.06 : 1.0), 6)};
  axis.draw(canvas, chart.yLabel);
  if (count == 0 || chart.series.empty()) return noDataChart(canvas, axis, chart.xLabel);

  double band = (PlotRight - PlotLeft) / static_cast<double>(count);
  // The other 24 percent of the band form the gap between categories. With four categories the
  // band is 169 wide and the bars share 128.44.
  double barArea = band * 0.76;
  size_t seriesCount = chart.series.size();
  double barWidth = chart.stacked ? barArea : barArea / static_cast<double>(seriesCount);
  for (size_t c = 0; c < count; ++c) {
    double left = PlotLeft + band * static_cast<double>(c) + (band - barArea) / 2;
    double up = 0, down = 0;
    for (size_t s = 0; s < seriesCount; ++s) {
      const ChartSeries& series = chart.series[s];
      // The tooltip uses the raw value, so a non-finite one reads "nicht endlich" although its bar
      // has no height.
      double raw = c < series.values.size() ? series.values[c] : 0.0;
      double value = finiteOrZero(raw);
      std::string tip = chart.categories[c] + ", " + series.label + ": " +
                        formatGermanNumber(raw, decimalsForValue(value));
      if (chart.stacked) {
        // A reference, so that base += value moves the end of the stack from which the next series
        // of the same sign starts.
        double& base = value >= 0 ? up : down;
        canvas.rect(left, axis.y(base), barWidth, axis.y(base + value) - axis.y(base), series.color, tip);
        base += value;
      } else {
        double x = left + barWidth * static_cast<double>(s);
        canvas.rect(x, axis.y(0), barWidth, axis.y(value) - axis.y(0), series.color, tip);
        if (chart.showTotals) {
          // max keeps the number of a negative bar above the zero line instead of inside the bar.
          canvas.text(x + barWidth / 2, axis.y(std::max(0.0, value)) - 4,
                      formatGermanNumber(value, decimalsForValue(value)), "middle", 10);
        }
      }
    }
    if (chart.stacked && chart.showTotals) {
      // This is the sum of the positive parts, written at the top of the stack; negative parts are
      // not subtracted.
      canvas.text(left + barArea / 2, axis.y(up) - 5, formatGermanNumber(up, decimalsForValue(up)), "middle", 11);
    }
    canvas.text(left + barArea / 2, PlotBottom + 18, chart.categories[c], "middle", 12);
  }
  drawFrame(canvas, axis, chart.xLabel);
  drawLegend(canvas, chart.series, chart.stacked);
  canvas.close();
  return canvas.svg;
}

// Draws one bar per series in each bin. N bins need N + 1 edges, and fewer than two edges count as
// no data.
std::string renderHistogram(const Histogram& histogram) {
  Canvas canvas;
  canvas.open(histogram.title);
  size_t bins = histogram.edges.size() >= 2 ? histogram.edges.size() - 1 : 0;
  double highest = 0;
  for (const ChartSeries& series : histogram.series) {
    for (double value : series.values) highest = std::max(highest, finiteOrZero(value));
  }
  AxisScale scale = niceScale(0, highest, 5);
  // With a highest count of 2, niceScale chooses steps of 0.5; the axis then gets the ticks 0, 1
  // and 2 instead.
  if (scale.step < 1) {  // counts: whole-numbered ticks
    scale.step = 1;
    scale.high = std::max(1.0, std::ceil(highest));
  }
  ValueAxis axis{scale};
  axis.draw(canvas, histogram.yLabel);
  if (bins == 0 || histogram.series.empty()) return noDataChart(canvas, axis, histogram.xLabel);

  // The check for bins above guarantees that edges is not empty here.
  double first = histogram.edges.front(), last = histogram.edges.back();
  double span = last > first ? last - first : 1.0;
  // Edges are placed to scale, so bins of unequal width are drawn with unequal width.
  auto x = [&](double value) { return PlotLeft + (value - first) / span * (PlotRight - PlotLeft); };
  size_t seriesCount = histogram.series.size();
  for (size_t b = 0; b < bins; ++b) {
    double left = x(histogram.edges[b]), right = x(histogram.edges[b + 1]);
    // Leaves 5 percent of the bin free on each side.
    double inner = (right - left) * 0.9;
    double barWidth = inner / static_cast<double>(seriesCount);
    for (size_t s = 0; s < seriesCount; ++s) {
      const ChartSeries& series = histogram.series[s];
      double value = b < series.values.size() ? finiteOrZero(series.values[b]) : 0.0;
      std::string tip = series.label + ", " + formatGermanNumber(histogram.edges[b], 1) + " bis " +
                        formatGermanNumber(histogram.edges[b + 1], 1) + ": " + formatGermanNumber(value, 0);
      canvas.rect(left + (right - left) * 0.05 + barWidth * static_cast<double>(s), axis.y(0), barWidth,
                  axis.y(value) - axis.y(0), series.color, tip);
    }
  }
  // Edge labels: every one while they fit, else every second, third, ...
  size_t every = 1 + bins / 12;
  // The first bin's width sets the decimals for all edge labels; bins 0.5 wide get one.
  double edgeStep = bins > 0 ? (histogram.edges[1] - histogram.edges[0]) : 1.0;
  int decimals = decimalsForStep(edgeStep);
  for (size_t e = 0; e <= bins; e += every) {
    double at = x(histogram.edges[e]);
    canvas.line(at, PlotBottom, at, PlotBottom + 5, InkColor, 1);
    canvas.text(at, PlotBottom + 19, formatGermanNumber(histogram.edges[e], decimals), "middle", 12);
  }
  drawFrame(canvas, axis, histogram.xLabel);
  drawLegend(canvas, histogram.series, false);
  canvas.close();
  return canvas.svg;
}

// Draws a box with whiskers per category. The axis covers the whiskers and 0 but not the outliers,
// so a few extreme values cannot squeeze the boxes flat.
std::string renderBoxPlot(const BoxPlot& plot) {
  Canvas canvas;
  canvas.open(plot.title);
  double lowest = 0, highest = 0;
  bool any = false;
  for (const BoxStats& box : plot.boxes) {
    if (box.empty) continue;
    any = true;
    lowest = std::min(lowest, box.whiskerLow);
    highest = std::max(highest, box.whiskerHigh);
  }
  ValueAxis axis{niceScale(lowest, highest, 6)};
  axis.draw(canvas, plot.yLabel);
  size_t count = plot.categories.size();
  if (!any || count == 0) return noDataChart(canvas, axis, plot.xLabel);
  double band = (PlotRight - PlotLeft) / static_cast<double>(count);
  double boxWidth = band * 0.5;
  for (size_t c = 0; c < count && c < plot.boxes.size(); ++c) {
    const BoxStats& box = plot.boxes[c];
    double middle = PlotLeft + band * (static_cast<double>(c) + 0.5);
    // Drawn before the check for an empty box, so a category without data keeps its name on the
    // axis.
    canvas.text(middle, PlotBottom + 18, plot.categories[c], "middle", 12);
    if (box.empty) continue;
    double left = middle - boxWidth / 2;
    canvas.line(middle, axis.y(box.whiskerLow), middle, axis.y(box.lower), InkColor, 1);
    canvas.line(middle, axis.y(box.upper), middle, axis.y(box.whiskerHigh), InkColor, 1);
    canvas.line(middle - boxWidth / 4, axis.y(box.whiskerLow), middle + boxWidth / 4, axis.y(box.whiskerLow), InkColor,
                1);
    canvas.line(middle - boxWidth / 4, axis.y(box.whiskerHigh), middle + boxWidth / 4, axis.y(box.whiskerHigh),
                InkColor, 1);
    // The median sets the decimals for the quartiles too, so the three numbers in the tooltip look
    // alike.
    int decimals = decimalsForValue(box.median);
    std::string tip = plot.categories[c] + ": Median " + formatGermanNumber(box.median, decimals) + ", Quartile " +
                      formatGermanNumber(box.lower, decimals) + " bis " + formatGermanNumber(box.upper, decimals);
    canvas.rect(left, axis.y(box.lower), boxWidth, axis.y(box.upper) - axis.y(box.lower), plot.color, tip);
    // Has to follow the box, whose fill would otherwise cover the median line.
    canvas.line(left, axis.y(box.median), left + boxWidth, axis.y(box.median), InkColor, 2);
    int above = 0, below = 0;
    for (double value : box.outliers) {
      // Outliers beyond the axis are counted, not drawn. With whiskers up to 47 the axis ends at
      // 50, so 49 gets a circle and 63 adds to the count at the top.
      if (value > axis.scale.high) {
        ++above;
      } else if (value < axis.scale.low) {
        ++below;
      } else {
        canvas.circle(middle, axis.y(value), 2.5, InkColor);
      }
    }
    if (above > 0) canvas.text(middle, PlotTop - 6, std::to_string(above) + " \u25B2", "middle", 10);
    // Placed just inside the plot, since the category names stand below it.
    if (below > 0) canvas.text(middle, PlotBottom - 4, std::to_string(below) + " \u25BC", "middle", 10);
  }
  drawFrame(canvas, axis, plot.xLabel);
  canvas.close();
  return canvas.svg;
}

}  // namespace biomasse
