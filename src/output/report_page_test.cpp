#include "output/report_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>

#include "test_support.h"

namespace biomasse {
namespace {

using testsupport::occurrences;

// The data-value attribute of the first cell with these attributes.
double cellValue(const std::string& page, const std::string& attributes) {
  size_t at = page.find(attributes + " data-value=\"");
  if (at == std::string::npos) return NAN;
  at += attributes.size() + 13;
  return std::strtod(page.c_str() + at, nullptr);
}

std::string percentDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The CSV behind the link of a chart.
std::string linkedCsv(const std::string& page, const std::string& chart) {
  std::smatch match;
  std::regex pattern("data-chart=\"" + chart + "\" download=\"biomasse-" + chart +
                     ".csv\" href=\"data:text/csv;charset=utf-8,([^\"]*)\"");
  if (!std::regex_search(page, match, pattern)) return "";
  return percentDecoded(match[1].str());
}

PlotTonnes plot(double scale) {
  PlotTonnes rows;
  for (size_t p = 0; p < rows.size(); ++p) {
    auto& values = rows[p].values;
    for (size_t g = 1; g < GroupCount; ++g) {
      values[g][KindTotal] = scale * static_cast<double>(g * (p + 1));
      values[0][KindTotal] += values[g][KindTotal];
    }
    values[0][KindAg] = values[0][KindTotal] * 0.75;
    values[0][KindBg] = values[0][KindTotal] * 0.25;
    values[0][KindTothTotal] = scale * 0.5 * static_cast<double>(p + 1);
    values[0][KindFstTotal] = scale * 0.25;
  }
  return rows;
}

ReportData sampleRun() {
  ReportData data;
  data.dataDir = "/daten/lauf";
  data.precision = "legacy";
  data.carbonFraction = 0.47;
  data.filesProcessed = 13;
  for (int i = 0; i < 11; ++i) data.addPlot("Plot_" + std::to_string(i) + ".txt", plot(1 + 0.1 * i));
  data.addPlot("Riese.txt", plot(40));
  data.addPlotWithoutTreeLines("README.txt");
  return data;
}

TEST(ReportPage, ChartsTheirTablesAndTheirCsvFilesAgree) {
  ReportData data = sampleRun();
  std::string page = renderReport(data);
  EXPECT_EQ(occurrences(page, "<figure>\n<svg"), 6u) << "species, Ag/Bg, carbon, deadwood, quartiles, histogram";

  double total = data.periods[2].total.mean();
  EXPECT_DOUBLE_EQ(cellValue(page, "data-chart=\"arten\" data-period=\"3\" data-group=\"0\""), total);
  EXPECT_DOUBLE_EQ(cellValue(page, "data-chart=\"ag-bg\" data-period=\"3\" data-series=\"ag\""), total * 0.75);
  EXPECT_DOUBLE_EQ(cellValue(page, "data-chart=\"kohlenstoff\" data-period=\"3\" data-series=\"carbon\""),
                   total * 0.47);
  EXPECT_DOUBLE_EQ(cellValue(page, "data-chart=\"kohlenstoff\" data-period=\"3\" data-series=\"co2\""),
                   total * (0.47 * 44.0 / 12.0));
  EXPECT_NE(page.find("Kohlenstoffanteil 0,470"), std::string::npos) << "the fraction is shown";
  EXPECT_EQ(cellValue(page, "data-chart=\"quartile\" data-period=\"1\" data-stat=\"count\""), 12)
      << "README.txt has no tree lines and is left out";
  EXPECT_EQ(cellValue(page, "data-chart=\"quartile\" data-period=\"1\" data-stat=\"outliers\""), 1);

  std::string csv = linkedCsv(page, "kohlenstoff");
  ASSERT_FALSE(csv.empty());
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "Periode,G_t,Kohlenstoff_t,CO2_t");
  std::string third = csv.substr(csv.find("\r\n3,") + 4);
  EXPECT_EQ(std::strtod(third.c_str(), nullptr), total) << "all digits, not the rounded text";
  EXPECT_EQ(occurrences(csv, "\r\n"), 12u);

  std::string arten = linkedCsv(page, "arten");
  EXPECT_EQ(arten.substr(0, arten.find("\r\n")), "Periode,Fi_t,Ta_t,Ki_t,Lae_t,Bu_t,Ei_t,Dgl_t,ELbh_t,Lbh_t,G_t");
  for (const char* chart : {"ag-bg", "totholz", "quartile", "verteilung", "flaechen"}) {
    EXPECT_FALSE(linkedCsv(page, chart).empty()) << chart;
  }
}

TEST(ReportPage, PlotTableMarksTheOutlierAndStatesTheRule) {
  std::string page = renderReport(sampleRun());
  EXPECT_NE(page.find("Q1 \u2212 1,5 \u00D7 IQR"), std::string::npos);
  EXPECT_NE(page.find("Tukey"), std::string::npos);
  EXPECT_NE(page.find("data-marked=\"1\""), std::string::npos);
  EXPECT_NE(page.find(" von 12 Fl\u00E4chen ist markiert."), std::string::npos) << "one marked: singular verb";
  EXPECT_NE(page.find("data-plot=\"Riese.txt\" data-column=\"last\" data-marks=\"weit dar\u00FCber\""),
            std::string::npos);
  EXPECT_NE(page.find("data-plot=\"Plot_3.txt\" data-column=\"last\" data-marks=\"\""), std::string::npos)
      << "with few plots every plot is listed";
  std::string csv = linkedCsv(page, "flaechen");
  EXPECT_NE(csv.find("\r\nRiese.txt,1800,19800,18000,weit dar\u00FCber,weit dar\u00FCber,weit dar\u00FCber\r\n"),
            std::string::npos)
      << csv;
  EXPECT_EQ(csv.find("README.txt"), std::string::npos);
}

TEST(ReportPage, SaysWhichFilesHadNoTreeLinesAndWhatTheUnitIs) {
  std::string page = renderReport(sampleRun());
  EXPECT_NE(page.find("data-key=\"files-without-tree-lines\" data-value=\"1\""), std::string::npos);
  EXPECT_NE(page.find("id=\"ohne-baumzeilen\" data-count=\"1\""), std::string::npos);
  EXPECT_NE(page.find("1 Datei hat keine Baumzeile der Perioden 1 bis 11"), std::string::npos);
  EXPECT_NE(page.find(": README.txt."), std::string::npos);
  EXPECT_NE(page.find("Einheit: Tonnen (t)"), std::string::npos);
  EXPECT_NE(page.find("nicht durch die Gr\u00F6\u00DFe der Fl\u00E4che geteilt"), std::string::npos);
}

// Every axis title that names a quantity of biomass names its unit once: t
// for the plots' own totals, t/ha with their areas.
TEST(ReportPage, AxisTitlesSayTheUnitOnceAndRight) {
  for (bool perHectare : {false, true}) {
    SCOPED_TRACE(perHectare ? "per hectare" : "per plot");
    ReportData data = sampleRun();
    data.perHectare = perHectare;
    const std::string page = renderReport(data);
    const std::regex textElement("<text[^>]*>([^<]*)</text>");
    const std::regex unit("(^|[ (])(t/ha|t)(?=[,)])");
    int titles = 0;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), textElement); it != std::sregex_iterator(); ++it) {
      const std::string title = (*it)[1];
      if (title.find("iomasse") == std::string::npos && title.find("Mittel je") == std::string::npos) continue;
      ++titles;
      std::vector<std::string> units;
      for (auto u = std::sregex_iterator(title.begin(), title.end(), unit); u != std::sregex_iterator(); ++u)
        units.push_back((*u)[2]);
      EXPECT_EQ(units, std::vector<std::string>{perHectare ? "t/ha" : "t"}) << title;
    }
    EXPECT_GE(titles, 4);
  }
}

TEST(ReportPage, PageIsSelfContainedAndEscapesWhatComesFromOutside) {
  ReportData data;
  data.dataDir = "/daten/<script>alert(1)</script>";
  data.resultPath = "/daten/a&b \xFF.txt";
  data.precision = "legacy";
  data.filesProcessed = 1;
  data.skipped = {{"/daten/\"quote\"", "ein Verzeichnis"}};
  data.notes = {{"/daten/x<y>.txt", "Baumartencode au\u00DFerhalb 1 bis 9", 5, 2}};
  data.addPlot("a,\"b\"<c>.txt", plot(1));
  std::string page = renderReport(data);

  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  for (const char* loads : {"http", "src=", "<script", "@import", "url(", "<img", "<link"}) {
    EXPECT_EQ(page.find(loads), std::string::npos) << loads;
  }
  EXPECT_EQ(occurrences(page, "href=\""), occurrences(page, "href=\"data:text/csv;charset=utf-8,"))
      << "links only to the page's own numbers";
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(page.find("a&amp;b \uFFFD.txt"), std::string::npos) << "invalid UTF-8 shown as U+FFFD";
  EXPECT_NE(page.find("&quot;quote&quot;"), std::string::npos);
  EXPECT_NE(page.find("x&lt;y&gt;.txt"), std::string::npos);
  EXPECT_NE(page.find("L\u00E4rche"), std::string::npos) << "the species labels in UTF-8";
  EXPECT_EQ(page.find('\xE4'), std::string::npos) << "no Latin-1 byte";
  EXPECT_NE(linkedCsv(page, "flaechen").find("\r\n\"a,\"\"b\"\"<c>.txt\","), std::string::npos)
      << "CSV quoting inside the data: URL";
}

TEST(ReportPage, DataUrlsEncodeEveryByteThatIsNotUnreserved) {
  EXPECT_EQ(csvDataUrl("a,b\r\n\u00E4 \"%#&<"), "data:text/csv;charset=utf-8,a%2Cb%0D%0A%C3%A4%20%22%25%23%26%3C");
  EXPECT_EQ(csvDataUrl("Az09-._~"), "data:text/csv;charset=utf-8,Az09-._~");
}

}  // namespace
}  // namespace biomasse
