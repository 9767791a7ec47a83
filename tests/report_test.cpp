// End-to-end: the HTML report of a generated run. The page must parse, hold
// one chart per SVG, load nothing, and show the numbers of the result table;
// a headless Chromium must draw it. The screenshot stays in the build tree
// (report.png) for people to look at.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <regex>

#include "e2e_support.h"
#include "plotgen.h"

#ifndef BIOMASSE_BUILD_DIR
// Fallback when the build passes no directory: the screenshot then lands in the working directory
// of the test process.
#define BIOMASSE_BUILD_DIR "."
#endif

using namespace e2e;

namespace {

// Both constants size the arrays of TableFigures and bound the loops over table and page, so they
// must match the periods and species groups the program writes. The page counts from 1, the arrays
// from 0.
constexpr int Periods = 11;
constexpr int Groups = 9;

// Generated plots and one file whose heights and diameters make some totals
// infinite or NaN, run with --report.
plotgen::PlotOptions reportPlots() {
  plotgen::PlotOptions options;
  options.minTrees = 20;
  options.maxTrees = 60;
  return options;
}

// The base class is built first, so root and data exist when page is initialised. The two special
// files are written in the constructor body before the program runs, and together with the 30
// generated plots they make the 32 files the test counts.
struct ReportRun : PlotDir {
  std::string page = root / "bericht.html";
  RunResult run;
  ReportRun() : PlotDir(30, reportPlots(), 11) {
    writeFile(data + "/Z_Grenzfall.txt", treeLine(1, 1, 20, 0) +            // Fichte of height 0: period 1 infinite
                                             treeLine(3, 5, -4, 20) +       // Buche of negative diameter: NaN
                                             treeLine(5, 1, 20, 0, 0, 1) +  // a dead Fichte of height 0: Toth infinite
                                             treeLine(11, 2, 30, 25) + treeLine(11, 1, 20, 0));
    // No tree line at all: its rows are in the table, but it is in no mean.
    writeFile(data + "/README.txt", "Baumlisten des Versuchs\r\nPeriode  Art\r\n");
    // The report name is relative and the working directory is root, so the file written is the
    // one page points to.
    run = runBiomasse({"--report", "bericht.html", "Data"}, root.path());
  }
};

// A value of the table, or NaN for its texts of non-finite values.
double tableValue(const std::string& field) {
  // Infinite values become NaN too: the checks only need to know that a value is not finite, and
  // isfinite rejects both.
  if (field.find('#') != std::string::npos) return NAN;
  return std::strtod(field.c_str(), nullptr);
}

// Running mean over the finite values only. Non-finite ones are counted apart, because the page
// must state how many it dropped. For 2, 4 and NaN, mean() gives 3 and leftOut is 1.
struct Mean {
  double sum = 0;
  int count = 0;
  int leftOut = 0;
  void add(double value) {
    if (std::isfinite(value)) {
      sum += value;
      ++count;
    } else {
      ++leftOut;
    }
  }
  // With no finite value the mean is 0, not NaN, so the page is expected to show 0 there.
  double mean() const { return count ? sum / count : 0.0; }
};

// What the page should show, computed from the result table alone.
struct TableFigures {
  // Indexed by period - 1, then group - 1.
  Mean species[Periods][Groups];
  Mean total[Periods], ag[Periods], bg[Periods], toth[Periods], fst[Periods];
  // These lists keep non-finite values; the median and histogram checks filter them out
  // themselves.
  std::vector<double> totals[Periods];
  std::vector<double> firstTotals, lastTotals;
  int rows = 0;
};

// Reads the table back into sums per period. leftOutPlot names the plot whose rows count in rows
// but enter no mean, median or histogram list, which is what the page has to do with a file
// without tree lines.
TableFigures fromTable(const std::string& table, const std::string& leftOutPlot) {
  TableFigures figures;
  for (const std::string& line : splitLines(table)) {
    std::vector<std::string> fields = splitFields(line);
    if (fields.size() != 105) continue;  // the header
    // Counted before the skip below, so that rows can be compared with the number of rows written.
    ++figures.rows;
    if (fields[0] == leftOutPlot) continue;
    // Used as an array index without a further check, so the second column must hold a period from
    // 1 to 11.
    int p = std::atoi(fields[1].c_str()) - 1;
    figures.ag[p].add(tableValue(fields[4]));
    figures.bg[p].add(tableValue(fields[5]));
    figures.totals[p].push_back(tableValue(fields[3]));
    // The group values lie ten columns apart: group 1 in field 13, group 2 in field 23, group 9 in
    // field 93.
    for (int g = 0; g < Groups; ++g) figures.species[p][g].add(tableValue(fields[static_cast<size_t>(13 + 10 * g)]));
    figures.total[p].add(tableValue(fields[3]));
    figures.toth[p].add(tableValue(fields[6]));
    figures.fst[p].add(tableValue(fields[9]));
    if (p == 0) figures.firstTotals.push_back(tableValue(fields[3]));
    if (p == Periods - 1) figures.lastTotals.push_back(tableValue(fields[3]));
  }
  return figures;
}

// The data-value of the page's cell with these attributes before it.
double pageValue(const std::string& page, const std::string& attributes) {
  // The attributes must stand directly before data-value, in this order and spacing; the first
  // match in the page counts. An attribute put between them in the page would make the lookup
  // fail.
  std::string key = attributes + " data-value=\"";
  size_t at = page.find(key);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no cell " << attributes;
    // NaN equals nothing and is near nothing, so the caller's comparison fails as well instead of
    // passing by chance.
    return NAN;
  }
  // strtod stops at the closing quote, so the value need not be cut out first.
  return std::strtod(page.c_str() + at + key.size(), nullptr);
}

// Reads how many values the note under a chart says were left out. A missing note fails the test
// and gives -1, which no count can equal.
int leftOutNote(const std::string& page, const std::string& chart) {
  std::smatch match;
  std::regex pattern("data-chart=\"" + chart + "\" data-left-out=\"([0-9]+)\"");
  if (!std::regex_search(page, match, pattern)) {
    ADD_FAILURE() << "no note under " << chart;
    return -1;
  }
  return std::atoi(match[1].str().c_str());
}

// The table writes six significant digits; the page's means come from the
// unrounded values.
void expectClose(double page, double table, const std::string& what) {
  // Rounding to six significant digits shifts a value by at most 5 millionths of itself, and a
  // mean of values of one sign by no more; the tolerance is twice that. For 200 it is 0.002. The
  // small constant keeps a margin when the table value is 0.
  EXPECT_NEAR(page, table, std::fabs(table) * 1e-5 + 1e-9) << what;
}

TEST(RunReport, PageParsesLoadsNothingAndShowsTheNumbersOfTheTable) {
  ReportRun fixture;
  ASSERT_EQ(fixture.run.exitStatus, 0) << fixture.run.err;
  std::string page = readFile(fixture.page);
  ASSERT_FALSE(page.empty());
  // Nothing temporary may be left beside the finished page.
  EXPECT_TRUE(testsupport::temporaryFilesOf(fixture.page).empty());

  // Well-formed (the page is XHTML-compatible HTML), by a parser of its own.
  std::string python = findOnPath("python3");
  ASSERT_FALSE(python.empty()) << "python3 is needed to parse the page (script/test installs it)";
  // The path goes in as an argument, not into the script text, so it needs no quoting. A parse
  // error raises an exception, which makes python3 exit non-zero with the reason in err.
  RunResult parse = runProgram(python,
                               {"-c", "import sys, xml.etree.ElementTree as E; E.parse(sys.argv[1])", fixture.page});
  EXPECT_EQ(parse.exitStatus, 0) << parse.err;

  EXPECT_EQ(occurrences(page, "<svg"), 6u);
  // Equal counts here and above mean that each SVG directly opens a figure of its own.
  EXPECT_EQ(occurrences(page, "<figure>\n<svg"), 6u) << "one SVG per chart";
  // A plain text search, so "http" may not occur even as a namespace or in running text. SVG
  // inline in HTML needs no namespace declaration.
  for (const char* loads : {"http", "src=", "<script", "@import", "url(", "<link", "<img"}) {
    EXPECT_EQ(page.find(loads), std::string::npos) << loads;
  }
  // The same count with and without the data: prefix proves that no href leads out of the page.
  EXPECT_EQ(occurrences(page, "href=\""), 7u) << "one CSV per chart and the plot table";
  EXPECT_EQ(occurrences(page, "href=\"data:text/csv;charset=utf-8,"), 7u) << "nothing but the page's own numbers";

  TableFigures table = fromTable(fixture.table(), "README.txt");
  // 30 generated plots and the two special files, each with a row for all 11 periods: 352 rows.
  ASSERT_EQ(table.rows, 32 * Periods) << "the file without tree lines has its rows";
  EXPECT_EQ(pageValue(page, "data-key=\"files-processed\""), 32);
  EXPECT_EQ(pageValue(page, "data-key=\"files-without-tree-lines\""), 1);
  EXPECT_NE(page.find("Verteilungen und der Fl\u00E4chentabelle unten fehlen sie: README.txt."), std::string::npos);
  EXPECT_EQ(pageValue(page, "data-key=\"rows-written\""), 32 * Periods);

  int speciesLeftOut = 0, tothLeftOut = 0;
  for (int p = 0; p < Periods; ++p) {
    std::string period = std::to_string(p + 1);
    std::string at = "data-chart=\"arten\" data-period=\"" + period + "\"";
    for (int g = 0; g < Groups; ++g) {
      // Each mean drops only its own non-finite values, so the total below need not be the sum of
      // the species means: an infinite Fichte removes the plot from the Fichte mean and from the
      // total, but not from the Buche mean.
      expectClose(pageValue(page, at + " data-group=\"" + std::to_string(g + 1) + "\""), table.species[p][g].mean(),
                  "species " + std::to_string(g + 1) + ", period " + period);
      speciesLeftOut += table.species[p][g].leftOut;
    }
    expectClose(pageValue(page, at + " data-group=\"0\""), table.total[p].mean(), "G, period " + period);
    at = "data-chart=\"totholz\" data-period=\"" + period + "\"";
    expectClose(pageValue(page, at + " data-series=\"toth\""), table.toth[p].mean(), "Toth, period " + period);
    expectClose(pageValue(page, at + " data-series=\"fst\""), table.fst[p].mean(), "Fst, period " + period);
    tothLeftOut += table.toth[p].leftOut + table.fst[p].leftOut;
    at = "data-chart=\"ag-bg\" data-period=\"" + period + "\"";
    expectClose(pageValue(page, at + " data-series=\"ag\""), table.ag[p].mean(), "Ag, period " + period);
    expectClose(pageValue(page, at + " data-series=\"bg\""), table.bg[p].mean(), "Bg, period " + period);
    at = "data-chart=\"kohlenstoff\" data-period=\"" + period + "\"";
    // This run sets no carbon fraction, so the default of 0.5 is expected.
    expectClose(pageValue(page, at + " data-series=\"carbon\""), table.total[p].mean() * 0.5, "C, period " + period);
    // Evaluated from the left, everything is a double; 44 / 12 in brackets would be integer
    // division and give 3. A mean of 120 gives 60 of carbon and 220 of CO2.
    expectClose(pageValue(page, at + " data-series=\"co2\""), table.total[p].mean() * 0.5 * 44 / 12,
                "CO2, period " + period);
    // The median of the plots with tree lines, from the table's values.
    std::vector<double> finite;
    for (double value : table.totals[p]) {
      if (std::isfinite(value)) finite.push_back(value);
    }
    std::sort(finite.begin(), finite.end());
    size_t n = finite.size();
    // With 31 values this is the one at index 15, with 30 the mean of those at 14 and 15.
    double median = n % 2 ? finite[n / 2] : (finite[n / 2 - 1] + finite[n / 2]) / 2;
    at = "data-chart=\"quartile\" data-period=\"" + period + "\"";
    expectClose(pageValue(page, at + " data-stat=\"median\""), median, "median, period " + period);
    EXPECT_EQ(pageValue(page, at + " data-stat=\"count\""), static_cast<double>(n));
  }
  EXPECT_EQ(speciesLeftOut, 4) << "Fichte of periods 1 and 11, Buche of period 3, Fichte Toth of period 5";
  EXPECT_EQ(leftOutNote(page, "arten"), speciesLeftOut);
  EXPECT_EQ(tothLeftOut, 1);
  EXPECT_EQ(leftOutNote(page, "totholz"), tothLeftOut);

  // The histogram: every finite plot total of periods 1 and 11 in its bin.
  std::regex binPattern(
      "<tr data-low=\"([^\"]+)\" data-high=\"([^\"]+)\">.*?data-bin-period=\"1\" data-value=\"([^\"]+)"
      "\">.*?data-bin-period=\"11\" data-value=\"([^\"]+)\"");
  std::vector<double> edges;
  std::vector<int> first, last;
  for (std::sregex_iterator it(page.begin(), page.end(), binPattern), end; it != end; ++it) {
    // The lower bound is taken from the first row only, then each row adds its upper bound, so k
    // bins give k + 1 edges. This relies on each bin starting where the one before ends.
    if (edges.empty()) edges.push_back(std::strtod((*it)[1].str().c_str(), nullptr));
    edges.push_back(std::strtod((*it)[2].str().c_str(), nullptr));
    first.push_back(std::atoi((*it)[3].str().c_str()));
    last.push_back(std::atoi((*it)[4].str().c_str()));
  }
  // At least two bins. It also has to come before countInBins, where edges.size() - 1 would wrap
  // around for an empty list.
  ASSERT_GE(edges.size(), 3u);
  auto countInBins = [&](const std::vector<double>& values) {
    std::vector<int> counts(edges.size() - 1, 0);
    for (double value : values) {
      if (!std::isfinite(value)) continue;
      for (size_t b = 0; b + 1 < edges.size(); ++b) {
        // Bins include their lower edge and exclude the upper one: with edges 0, 50 and 100, a
        // value of 50 belongs to the second bin.
        if (edges[b] <= value && value < edges[b + 1]) ++counts[b];
      }
    }
    return counts;
  };
  EXPECT_EQ(first, countInBins(table.firstTotals));
  EXPECT_EQ(last, countInBins(table.lastTotals));
  EXPECT_EQ(leftOutNote(page, "verteilung"), 2) << "the plot totals of Z_Grenzfall.txt in periods 1 and 11";
  // 31 plots have tree lines, and Z_Grenzfall.txt drops out in period 11 as infinite.
  EXPECT_EQ(pageValue(page, "data-chart=\"verteilung\" data-period=\"11\" data-stat=\"count\""), 30);

  // The diagnostics table names the file and its lines.
  EXPECT_NE(page.find("<td class=\"path\">Data/Z_Grenzfall.txt</td><td>Biomasse keine endliche Zahl</td>"
                      "<td class=\"num\" data-value=\"1\">1</td><td class=\"num\" data-value=\"4\">4</td>"),
            std::string::npos);
}

TEST(RunReport, CarbonFractionIsShownAndMustBeAFraction) {
  ScratchDir root;
  makeDir(root / "Data");
  writeFile(root / "Data/Plot_1.txt", treeLine(1, 1, 30, 25) + treeLine(11, 5, 40, 30));
  RunResult run = runBiomasse({"--display", "none", "--carbon-fraction", "0.47", "--report", "bericht.html", "Data"},
                              root.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::string page = readFile(root / "bericht.html");
  // Compared exactly, so the page must write the fraction with digits that read back as the same
  // double.
  EXPECT_EQ(pageValue(page, "data-key=\"carbon-fraction\""), 0.47);
  double biomass = pageValue(page, "data-chart=\"kohlenstoff\" data-period=\"11\" data-series=\"biomass\"");
  // A biomass of 0 would let the CO2 comparison below hold for whatever fraction was used.
  EXPECT_GT(biomass, 0);
  // Both numbers come from the page, so the table's rounding plays no part and the match must hold
  // to a few units in the last place.
  EXPECT_DOUBLE_EQ(pageValue(page, "data-chart=\"kohlenstoff\" data-period=\"11\" data-series=\"co2\""),
                   biomass * (0.47 * 44.0 / 12.0));
  // The excluded lower bound, a value above 1, a negative one that must not be taken for an
  // option, a decimal comma, a word, and nan, which slips through range checks written as "too
  // small or too large".
  for (const char* wrong : {"0", "1.5", "-0.2", "0,5", "halb", "nan"}) {
    RunResult usage = runBiomasse({"--display", "none", "--carbon-fraction", wrong, "Data"}, root.path());
    EXPECT_EQ(usage.exitStatus, 2) << wrong;
    EXPECT_NE(usage.err.find(std::string("--carbon-fraction erwartet einen Anteil gr\u00F6\u00DFer als 0 und "
                                         "h\u00F6chstens 1, mit Punkt (z. B. 0.47), nicht \u201E") +
                             wrong + "\u201C."),
              std::string::npos)
        << usage.err;
  }
}

// The pixels of a binary PPM (P6, maxval 255) as RGB triples.
bool readPpm(const std::string& bytes, int* width, int* height, std::string* pixels) {
  size_t pos = 0;
  // Next header field, after skipping whitespace and comment lines. At the end of the input it
  // returns an empty string, which fails the comparisons or reads as a size of 0.
  auto token = [&]() {
    while (pos < bytes.size() && (std::isspace(static_cast<unsigned char>(bytes[pos])) || bytes[pos] == '#')) {
      if (bytes[pos] == '#') {
        while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
      } else {
        ++pos;
      }
    }
    // The token ends on the whitespace without consuming it. After the last field exactly one such
    // byte is skipped; skipping as between tokens could eat pixels whose bytes happen to equal a
    // space or '#'.
    size_t start = pos;
    while (pos < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
    return bytes.substr(start, pos - start);
  };
  if (token() != "P6") return false;
  *width = std::atoi(token().c_str());
  *height = std::atoi(token().c_str());
  if (token() != "255") return false;
  ++pos;  // the one whitespace byte before the pixels
  size_t size = static_cast<size_t>(*width) * static_cast<size_t>(*height) * 3;
  // The size is used only after this check, so a zero or negative dimension or a truncated file is
  // rejected before any pixels are copied.
  if (*width <= 0 || *height <= 0 || bytes.size() < pos + size) return false;
  *pixels = bytes.substr(pos, size);
  return true;
}

TEST(RunReport, HeadlessChromiumDrawsThePage) {
  std::string chromium = findOnPath("chromium");
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (script/test installs it)";
  std::string convert = findOnPath("convert");
  ASSERT_FALSE(convert.empty()) << "ImageMagick's convert is needed to read the screenshot";
  std::string timeout = findOnPath("timeout");

  ReportRun fixture;
  ASSERT_EQ(fixture.run.exitStatus, 0) << fixture.run.err;
  ScratchDir profile;
  std::string screenshot = std::string(BIOMASSE_BUILD_DIR) + "/report.png";
  // A screenshot from an earlier run would otherwise satisfy the check for the file even if
  // nothing was drawn now.
  unlink(screenshot.c_str());
  // A closed network: nothing to fetch, nothing to report home.
  std::vector<std::string> args = {"--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--hide-scrollbars",
                                   "--user-data-dir=" + profile.path(),
                                   "--screenshot=" + screenshot,
                                   "--window-size=1200,2000"};
  if (geteuid() == 0) args.push_back("--no-sandbox");  // Chromium's sandbox refuses to run as root
  args.push_back("file://" + fixture.page);
  std::string program = chromium;
  if (!timeout.empty()) {
    // The command becomes "timeout 120 chromium ...", so a hanging browser ends with a non-zero
    // status instead of blocking the test. Without timeout on the path, Chromium runs directly.
    args.insert(args.begin(), {"120", chromium});
    program = timeout;
  }
  // HOME points into the scratch profile too, which keeps the user's own browser settings out of
  // the run.
  RunResult run = runProgramWithEnv(program, args, "", {"HOME=" + profile.path()});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  ASSERT_TRUE(fileExists(screenshot)) << run.err;

  std::string ppm = profile / "report.ppm";
  // Eight bits per channel give the maxval of 255 that readPpm insists on; the prefix sets the
  // output format whatever the file name.
  RunResult converted = runProgram(convert, {screenshot, "-depth", "8", "ppm:" + ppm});
  ASSERT_EQ(converted.exitStatus, 0) << converted.err;
  int width = 0, height = 0;
  std::string pixels;
  ASSERT_TRUE(readPpm(readFile(ppm), &width, &height, &pixels));
  EXPECT_EQ(width, 1200);
  EXPECT_EQ(height, 2000);
  int64_t inked = 0, fichte = 0;
  for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
    // Where char is signed, a white 255 would read as -1 and count as ink without these casts.
    int r = static_cast<unsigned char>(pixels[i]), g = static_cast<unsigned char>(pixels[i + 1]),
        b = static_cast<unsigned char>(pixels[i + 2]);
    if (r < 240 || g < 240 || b < 240) ++inked;
    // The Fichte bars (#1b5e20) show that the charts were drawn, not only text.
    if (std::abs(r - 0x1b) < 12 && std::abs(g - 0x5e) < 12 && std::abs(b - 0x20) < 12) ++fichte;
  }
  int64_t all = static_cast<int64_t>(width) * height;
  // At 1200 by 2000 pixels, more than 120000 must differ clearly from white.
  EXPECT_GT(inked, all / 20) << "the screenshot is (nearly) blank: " << screenshot;
  EXPECT_GT(fichte, 2000) << "no chart bars in " << screenshot;
}

}  // namespace
