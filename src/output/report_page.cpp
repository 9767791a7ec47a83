#include "output/report_page.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "build_info.h"
#include "output/csv_text.h"
#include "output/svg_chart.h"
#include "output/utf8_text.h"
#include "platform/text_encoding.h"

namespace biomasse {

namespace {

constexpr const char* AgColor = "#2e7d32";
constexpr const char* BgColor = "#a1887f";
constexpr const char* CarbonColor = "#37474f";
constexpr const char* Co2Color = "#90a4ae";
constexpr const char* TothColor = "#6d4c41";
constexpr const char* FstColor = "#4a7fb5";
constexpr const char* BoxColor = "#9cc3e6";
constexpr const char* FirstPeriodColor = "#9cc3e6";
constexpr const char* LastPeriodColor = "#1f4e79";

// The plot table lists every plot up to this many, else only the marked ones.
constexpr size_t PlotTableAllRows = 40;
constexpr size_t PlotTableMarkedRows = 200;

constexpr const char* Style = R"(
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, Helvetica, sans-serif; color: #111; background: #fff;
       max-width: 1100px; margin: 0 auto; padding: 16px 24px 40px; line-height: 1.4; }
h1 { font-size: 1.6em; margin: 0.2em 0; }
h2 { font-size: 1.25em; border-bottom: 1px solid #888; margin: 1.6em 0 0.5em; padding-bottom: 2px; }
p { margin: 0.4em 0; }
table { border-collapse: collapse; font-size: 0.88em; margin: 0.5em 0 0.8em; }
th, td { border: 1px solid #b8b8b8; padding: 2px 7px; text-align: left; vertical-align: top; }
th { background: #eeeeee; }
.num { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }
.path { word-break: break-all; }
figure { margin: 0.6em 0; }
.chart-block, table.keep { break-inside: avoid; page-break-inside: avoid; }
svg.chart { display: block; width: 100%; height: auto; }
.note { font-size: 0.9em; color: #333; }
.warn { color: #8a1c00; }
.unit { background: #f4f4f4; border-left: 4px solid #888; padding: 4px 10px; }
td.marked { background: #fde0d6; }
.mark { font-size: 0.8em; color: #8a1c00; margin-left: 0.4em; }
a.csv { font-size: 0.9em; }
footer { margin-top: 2em; font-size: 0.85em; color: #555; }
@media print {
  body { max-width: none; padding: 0; }
  h2 { break-after: avoid; page-break-after: avoid; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  @page { size: A4; margin: 14mm; }
}
)";

std::string speciesLabel(int index) { return windows1252ToUtf8(SpeciesGroups[static_cast<size_t>(index)].rowLabel); }

// The CSV name of the whole-plot (group 0) or a species group's column and kind.
std::string columnName(int group, int kind) { return csvColumnName(valueHeader(group, kind)); }

// A double that reads back as itself (shortest form).
std::string exact(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char text[32];
  std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

constexpr size_t LeftOutNamed = 20;  // files beyond --max-files named on the page (the log names all)

std::string count(int64_t value) { return formatGermanNumber(static_cast<double>(value), 0); }

// Tonnes as the tables of the page show them.
std::string tonnes(double value) { return formatGermanNumber(value, std::fabs(value) >= 100 ? 1 : 2); }

std::string periodLabel(int index) { return std::to_string(index + 1); }

// The rows of a chart's CSV: fields joined by commas, CR LF after each line.
struct Csv {
  std::string text;
  bool lineStarted = false;
  Csv& field(std::string_view utf8) {
    separate();
    appendCsvText(text, utf8);
    return *this;
  }
  Csv& number(double value) {
    separate();
    appendCsvNumber(text, value);
    return *this;
  }
  Csv& integer(int64_t value) {
    separate();
    appendCsvInteger(text, value);
    return *this;
  }
  void end() {
    text += CsvLineEnd;
    lineStarted = false;
  }
  void separate() {
    if (lineStarted) text += ',';
    lineStarted = true;
  }
};

struct Page {
  std::string html;

  void add(std::string_view text) { html += text; }
  void text(std::string_view raw) { html += escapeText(raw); }
  void element(const char* tag, std::string_view raw, const char* attributes = "") {
    html += std::string("<") + tag + attributes + ">" + escapeText(raw) + "</" + tag + ">\n";
  }
  // A numeric cell with its exact value in data-value and more attributes.
  void numberCell(const std::string& shown, double value, const std::string& attributes = "") {
    html += "<td class=\"num\"" + attributes + " data-value=\"" + exact(value) + "\">" + escapeText(shown) + "</td>";
  }
  void fact(const std::string& label, const std::string& key, const std::string& shown, const std::string& value) {
    html += "<tr><th>" + escapeText(label) + "</th><td data-key=\"" + key + "\" data-value=\"" + escapeText(value) +
            "\">" + escapeText(shown) + "</td></tr>\n";
  }
  void csvLink(const std::string& chart, const Csv& csv) {
    std::string name = "biomasse-" + chart + ".csv";
    html += "<p class=\"note\"><a class=\"csv\" data-chart=\"" + chart + "\" download=\"" + name + "\" href=\"" +
            csvDataUrl(csv.text) + "\">Die Zahlen als CSV-Datei (" + name + ")</a></p>\n";
  }
  void note(const std::string& chart, int64_t leftOut, int64_t all, const std::string& extra = "") {
    html += "<p class=\"note\" data-chart=\"" + chart + "\" data-left-out=\"" + std::to_string(leftOut) + "\">";
    if (all == 0) {
      html += escapeText("Keine Werte: Der Lauf hat keine Fl\u00E4che mit Baumzeilen verarbeitet.");
    } else if (leftOut == 0) {
      html += escapeText("Alle " + count(all) + " Werte sind endliche Zahlen.");
    } else {
      html += "<span class=\"warn\">" +
              escapeText(count(leftOut) + " von " + count(all) + " Werten " +
                         (leftOut == 1 ? "ist keine endliche Zahl" : "sind keine endlichen Zahlen") +
                         " (1.#INF, -1.#IND, 1.#QNAN in der Tabelle) und in den Mitteln nicht enthalten.") +
              "</span>";
    }
    if (!extra.empty()) html += " " + escapeText(extra);
    html += "</p>\n";
  }
  void chartStart(const std::string& id, const std::string& title, const std::string& explanation) {
    add("<section id=\"" + id + "\">\n<div class=\"chart-block\">\n");
    element("h2", title);
    element("p", explanation);
  }
};

// The unit of every value of the page: the plots' tonnes, or tonnes per
// hectare when the run had the plots' areas.
std::string inUnit(const ReportData& data) { return data.perHectare ? "in Tonnen je Hektar" : "in Tonnen"; }
std::string unitSymbol(const ReportData& data) { return data.perHectare ? "t/ha" : "t"; }

std::string plotsPhrase(const ReportData& data) {
  return "gemittelt \u00FCber die " + count(static_cast<int64_t>(data.plots.size())) + " Fl\u00E4chen mit Baumzeilen";
}

void addRunSection(Page& page, const ReportData& data) {
  page.add("<section id=\"lauf\">\n<h2>Der Lauf</h2>\n<table class=\"facts\">\n");
  page.fact("Datenverzeichnis", "data-dir", data.dataDir, data.dataDir);
  page.fact("Ergebnistabelle", "result-file", data.resultPath, data.resultPath);
  std::string format = data.format == "csv"    ? "csv (breite CSV-Tabelle, UTF-8)"
                       : data.format == "long" ? "long (lange CSV-Tabelle, UTF-8)"
                                               : "legacy (Tabelle des fr\u00FCheren Programms, angeh\u00E4ngt)";
  page.fact("Format", "format", format, data.format);
  std::string precision = data.precision == "double" ? "double (volle doppelte Genauigkeit)"
                                                     : "legacy (wie das fr\u00FChere Programm, 24 Bit)";
  page.fact("Genauigkeit", "precision", precision, data.precision);
  page.fact("Dateien verarbeitet", "files-processed", count(data.filesProcessed), std::to_string(data.filesProcessed));
  page.fact("davon ohne Baumzeilen", "files-without-tree-lines",
            count(static_cast<int64_t>(data.withoutTreeLines.size())), std::to_string(data.withoutTreeLines.size()));
  page.fact("Dateien \u00FCbersprungen", "files-skipped", count(data.filesSkipped), std::to_string(data.filesSkipped));
  const int64_t leftOut = static_cast<int64_t>(data.leftOut.size());
  page.fact("Dateien nicht gelesen (--max-files " + std::to_string(data.maxFiles) + ")", "files-left-out",
            count(leftOut), std::to_string(leftOut));
  page.fact("Zeilen geschrieben", "rows-written", count(data.rowsWritten), std::to_string(data.rowsWritten));
  page.fact("Kohlenstoffanteil", "carbon-fraction", formatGermanNumber(data.carbonFraction, 3),
            exact(data.carbonFraction));
  page.fact("Laufzeit", "seconds", formatGermanNumber(data.seconds, data.seconds >= 100 ? 0 : 2) + " s",
            exact(data.seconds));
  page.add("</table>\n");

  page.add("<p class=\"unit\" id=\"einheit\">");
  if (data.perHectare) {
    page.text(
        "Einheit: Tonnen je Hektar (t/ha). Jeder Wert ist die Summe der B\u00E4ume einer Fl\u00E4che (Ag: "
        "oberirdisch, Bg: unterirdisch) in Tonnen, geteilt durch die Fl\u00E4che in Hektar (--flaeche oder "
        "--flaechen), wie die Spalten \u201E\u2026_t_ha\u201C der CSV-Tabellen; die Ergebnistabelle zeigt die "
        "Tonnen.");
  } else {
    page.text(
        "Einheit: Tonnen (t), wie die Spalten \u201E\u2026 t/ha\u201C der Ergebnistabelle sie nennen. Jeder Wert ist "
        "die Summe der B\u00E4ume einer Fl\u00E4che (Ag: oberirdisch, Bg: unterirdisch) und nicht durch die "
        "Gr\u00F6\u00DFe der Fl\u00E4che geteilt; \u201Et/ha\u201C gilt also nur f\u00FCr Fl\u00E4chen von einem "
        "Hektar (mit --flaeche oder --flaechen zeigt der Bericht t/ha).");
  }
  page.add("</p>\n");

  page.element("h3", "Dateien ohne Baumzeilen");
  if (data.withoutTreeLines.empty()) {
    page.element("p", "Keine: Jede verarbeitete Datei hat Baumzeilen der Perioden 1 bis 11.", " class=\"note\"");
  } else {
    std::string names;
    for (const std::string& name : data.withoutTreeLines) names += (names.empty() ? "" : ", ") + name;
    page.add("<p class=\"note\" id=\"ohne-baumzeilen\" data-count=\"" + std::to_string(data.withoutTreeLines.size()) +
             "\">");
    page.text(count(static_cast<int64_t>(data.withoutTreeLines.size())) +
              (data.withoutTreeLines.size() == 1 ? " Datei hat" : " Dateien haben") +
              " keine Baumzeile der Perioden 1 bis 11. " +
              (data.format == "legacy" ? "Ihre Zeilen in der Tabelle sind 0; in"
                                       : "In der Tabelle haben sie keine "
                                         "Zeilen; auch in") +
              " den Mitteln, Verteilungen und der Fl\u00E4chentabelle unten fehlen sie: " + names + ".");
    page.add("</p>\n");
  }

  page.element("h3", "\u00DCbersprungene Dateien");
  if (data.skipped.empty()) {
    page.element("p", "Keine.", " class=\"note\"");
  } else {
    page.add("<table id=\"skipped\">\n<tr><th>Datei</th><th>Grund</th></tr>\n");
    for (const ReportSkip& skip : data.skipped) {
      page.add("<tr><td class=\"path\">" + escapeText(skip.path) + "</td><td>" + escapeText(skip.reason) +
               "</td></tr>\n");
    }
    page.add("</table>\n");
  }

  page.element("h3", "Nicht gelesene Dateien");
  if (data.leftOut.empty()) {
    page.element("p", "Keine: Jede Baumliste des Datenverzeichnisses wurde gelesen.", " class=\"note\"");
  } else {
    page.add("<p class=\"note\" id=\"left-out\" data-count=\"" + std::to_string(leftOut) + "\">");
    page.text(
        count(leftOut) + (leftOut == 1 ? " Baumliste wurde" : " Baumlisten wurden") +
        " nicht gelesen: Es werden nur die ersten " + count(data.maxFiles) +
        " verarbeitet (--max-files). In der Tabelle und in diesem Bericht fehlen sie" +
        (leftOut > static_cast<int64_t>(LeftOutNamed) ? "; die ersten " + std::to_string(LeftOutNamed) + ":" : ":"));
    page.add("</p>\n<ul id=\"left-out-files\">\n");
    for (size_t i = 0; i < data.leftOut.size() && i < LeftOutNamed; ++i) {
      page.add("<li class=\"path\">" + escapeText(data.leftOut[i]) + "</li>\n");
    }
    if (data.leftOut.size() > LeftOutNamed) {
      page.add("<li>\u2026 und " + count(leftOut - static_cast<int64_t>(LeftOutNamed)) +
               " weitere (alle im Protokoll, --log)</li>\n");
    }
    page.add("</ul>\n");
  }

  page.element("h3", "Eingabehinweise");
  if (data.notes.empty()) {
    page.element("p", "Keine: Die Eingabedateien sind unauff\u00E4llig.", " class=\"note\"");
  } else {
    page.add(
        "<table id=\"diagnostics\">\n<tr><th>Datei</th><th>Hinweis</th><th class=\"num\">erste Zeile</th>"
        "<th class=\"num\">Zeilen</th></tr>\n");
    for (const ReportNote& note : data.notes) {
      page.add("<tr><td class=\"path\">" + escapeText(note.path) + "</td><td>" + escapeText(note.kind) + "</td>");
      page.add("<td class=\"num\" data-value=\"" + std::to_string(note.firstLine) + "\">" +
               (note.firstLine > 0 ? std::to_string(note.firstLine) : std::string("\u2013")) + "</td>");
      page.add("<td class=\"num\" data-value=\"" + std::to_string(note.lines) + "\">" + count(note.lines) +
               "</td></tr>\n");
    }
    page.add("</table>\n");
  }
  page.add("</section>\n");
}

std::vector<std::string> periodCategories() {
  std::vector<std::string> categories;
  for (int p = 0; p < PeriodCount; ++p) categories.push_back(periodLabel(p));
  return categories;
}

// One column of a chart of means per period: its series in the chart (with
// a colour) and its column in the table and the CSV under it.
struct MeanColumn {
  std::string heading;    // UTF-8: the table's heading and the legend's label
  std::string csvName;    // ASCII, the CSV's header
  std::string attribute;  // e.g. " data-group=\"1\""
  const FiniteMean PeriodMeans::*mean = nullptr;
  int species = -1;  // with mean null: the species group's mean
  double factor = 1.0;
  const char* color = nullptr;  // nullptr: in the table only (a species group's: a literal of SpeciesGroups)
};

const FiniteMean& finiteMeanOf(const PeriodMeans& means, const MeanColumn& column) {
  return column.mean ? means.*column.mean : means.species[static_cast<size_t>(column.species)];
}

double meanOf(const PeriodMeans& means, const MeanColumn& column) {
  return finiteMeanOf(means, column).mean() * column.factor;
}

// A chart of means per period, the note on the values left out of the
// charted means (each counted once), the table of every column and its CSV.
void addMeanChartSection(Page& page, const ReportData& data, const std::string& id, BarChart chart,
                         const std::string& explanation, const std::vector<MeanColumn>& columns,
                         const std::string& extraNote = "") {
  chart.xLabel = "Periode";
  chart.showTotals = true;
  chart.categories = periodCategories();
  int64_t leftOut = 0, all = 0;
  for (int p = 0; p < PeriodCount; ++p) {
    std::vector<const FiniteMean*> counted;
    for (const MeanColumn& column : columns) {
      const FiniteMean* mean = &finiteMeanOf(data.periods[static_cast<size_t>(p)], column);
      if (!column.color || std::find(counted.begin(), counted.end(), mean) != counted.end()) continue;
      counted.push_back(mean);
      leftOut += mean->leftOut;
      all += mean->all();
    }
  }
  for (const MeanColumn& column : columns) {
    if (!column.color) continue;
    ChartSeries series{column.heading, column.color, {}};
    for (const PeriodMeans& means : data.periods) series.values.push_back(meanOf(means, column));
    chart.series.push_back(series);
  }
  page.chartStart(id, chart.title, explanation);
  page.add("<figure>\n" + renderBarChart(chart) + "</figure>\n");
  page.note(id, leftOut, all, extraNote);
  page.add("</div>\n");

  page.add("<table id=\"werte-" + id + "\" class=\"keep\">\n<tr><th>Periode</th>");
  Csv csv;
  csv.field("Periode");
  for (const MeanColumn& column : columns) {
    page.add("<th class=\"num\">" + escapeText(column.heading) + "</th>");
    csv.field(column.csvName);
  }
  csv.end();
  page.add("</tr>\n");
  for (int p = 0; p < PeriodCount; ++p) {
    page.add("<tr><th>" + periodLabel(p) + "</th>");
    csv.integer(p + 1);
    std::string at = " data-chart=\"" + id + "\" data-period=\"" + periodLabel(p) + "\"";
    for (const MeanColumn& column : columns) {
      double value = meanOf(data.periods[static_cast<size_t>(p)], column);
      page.numberCell(tonnes(value), value, at + column.attribute);
      csv.number(value);
    }
    csv.end();
    page.add("</tr>\n");
  }
  page.add("</table>\n");
  page.csvLink(id, csv);
  page.add("</section>\n");
}

void addSpeciesSection(Page& page, const ReportData& data) {
  BarChart chart;
  chart.title = "Mittlere Biomasse je Periode nach Baumartengruppe";
  chart.yLabel = "Biomasse (" + unitSymbol(data) + ", Mittel je Fl\u00E4che)";
  chart.stacked = true;
  std::vector<MeanColumn> columns;
  for (int g = 0; g < SpeciesGroupCount; ++g) {
    columns.push_back({speciesLabel(g), columnName(g + 1, KindTotal), " data-group=\"" + std::to_string(g + 1) + "\"",
                       nullptr, g, 1.0, SpeciesGroups[static_cast<size_t>(g)].color.data()});
  }
  columns.push_back({"Gesamt", columnName(0, KindTotal), " data-group=\"0\"", &PeriodMeans::total});
  int64_t totalLeftOut = 0;
  for (const PeriodMeans& means : data.periods) totalLeftOut += means.total.leftOut;
  addMeanChartSection(
      page, data, "arten", chart,
      "Gesamtbiomasse (Ag + Bg) der neun Baumartengruppen, " + plotsPhrase(data) + ", " + inUnit(data) +
          ", aus den Spalten \u201EFi t/ha\u201C bis \u201ELbh t/ha\u201C der Ergebnistabelle. "
          "Die Zahl \u00FCber jeder S\u00E4ule ist ihre Summe.",
      columns, totalLeftOut > 0 ? "In der Spalte \u201EGesamt\u201C (G t/ha) fehlen " + count(totalLeftOut) + "." : "");
}

void addPartsSection(Page& page, const ReportData& data) {
  BarChart chart;
  chart.title = "Oberirdische und unterirdische Biomasse je Periode";
  chart.yLabel = "Biomasse (" + unitSymbol(data) + ", Mittel je Fl\u00E4che)";
  chart.stacked = true;
  addMeanChartSection(
      page, data, "ag-bg", chart,
      "Die Gesamtbiomasse aller B\u00E4ume geteilt in ihren unterirdischen (\u201EG Bg t/ha\u201C) und "
      "oberirdischen Teil (\u201EG Ag t/ha\u201C), " +
          plotsPhrase(data) + ", " + inUnit(data) + ".",
      {{"unterirdisch (G Bg)", columnName(0, KindBg), " data-series=\"bg\"", &PeriodMeans::bg, -1, 1.0, BgColor},
       {"oberirdisch (G Ag)", columnName(0, KindAg), " data-series=\"ag\"", &PeriodMeans::ag, -1, 1.0, AgColor},
       {"Gesamt", columnName(0, KindTotal), " data-series=\"total\"", &PeriodMeans::total}});
}

void addCarbonSection(Page& page, const ReportData& data) {
  double fraction = data.carbonFraction;
  BarChart chart;
  chart.title = "Kohlenstoff und CO\u2082-\u00C4quivalent je Periode";
  chart.yLabel = unitSymbol(data) + ", Mittel je Fl\u00E4che";
  addMeanChartSection(
      page, data, "kohlenstoff", chart,
      "Der mittlere Vorrat je Periode (\u201EG t/ha\u201C, " + plotsPhrase(data) +
          ") als Kohlenstoff: Biomasse \u00D7 Kohlenstoffanteil " + formatGermanNumber(fraction, 3) +
          " (--carbon-fraction), und als CO\u2082-\u00C4quivalent: Kohlenstoff \u00D7 44/12, " + inUnit(data) + ".",
      {{"Biomasse", columnName(0, KindTotal), " data-series=\"biomass\"", &PeriodMeans::total},
       {"Kohlenstoff (C)", "Kohlenstoff_t", " data-series=\"carbon\"", &PeriodMeans::total, -1, fraction, CarbonColor},
       {"CO\u2082-\u00C4quivalent", "CO2_t", " data-series=\"co2\"", &PeriodMeans::total, -1, fraction * CarbonToCo2,
        Co2Color}});
}

void addDeadwoodSection(Page& page, const ReportData& data) {
  BarChart chart;
  chart.title = "Totholz und Fst-B\u00E4ume je Periode";
  chart.yLabel = "Biomasse (" + unitSymbol(data) + ", Mittel je Fl\u00E4che)";
  addMeanChartSection(page, data, "totholz", chart,
                      "Gesamtbiomasse der Totholz-B\u00E4ume (\u201EG Toth t/ha\u201C) und der Fst-B\u00E4ume "
                      "(\u201EG Fst t/ha\u201C), " +
                          plotsPhrase(data) + ", " + inUnit(data) + ".",
                      {{"Totholz (G Toth)", columnName(0, KindTothTotal), " data-series=\"toth\"", &PeriodMeans::toth,
                        -1, 1.0, TothColor},
                       {"Fst-B\u00E4ume (G Fst)", columnName(0, KindFstTotal), " data-series=\"fst\"",
                        &PeriodMeans::fst, -1, 1.0, FstColor}});
}

const char* const QuartileRule =
    "Quartile wie R\u2019s quantile() sie vorgibt (Typ 7, lineare Interpolation). Die Box reicht vom ersten bis zum "
    "dritten Quartil (Q1, Q3), der Strich in ihr ist der Median. Als weit au\u00DFerhalb gilt ein Wert unter "
    "Q1 \u2212 1,5 \u00D7 IQR oder \u00FCber Q3 + 1,5 \u00D7 IQR (Tukeys Z\u00E4une, IQR = Q3 \u2212 Q1); die Antennen "
    "reichen bis zum kleinsten und gr\u00F6\u00DFten Wert innerhalb dieser Grenzen, Werte au\u00DFerhalb sind Kreise. "
    "Liegen sie jenseits der Achse, steht ihre Zahl am Rand (\u25B2 oben, \u25BC unten).";

void addBoxSection(Page& page, const ReportData& data) {
  BoxPlot plot;
  plot.title = "Verteilung der Fl\u00E4chen je Periode (Quartile)";
  plot.xLabel = "Periode";
  plot.yLabel = "Gesamtbiomasse der Fl\u00E4che (" + unitSymbol(data) + ")";
  plot.categories = periodCategories();
  plot.color = BoxColor;
  std::vector<Quartiles> periods;
  int64_t leftOut = 0, all = 0;
  for (int p = 0; p < PeriodCount; ++p) {
    Quartiles q = quartilesOf(periodTotals(data, p));
    leftOut += q.leftOut;
    all += q.count + q.leftOut;
    BoxStats box;
    box.empty = q.empty();
    box.whiskerLow = q.whiskerLow;
    box.lower = q.lower;
    box.median = q.median;
    box.upper = q.upper;
    box.whiskerHigh = q.whiskerHigh;
    box.outliers = q.outliers;
    plot.boxes.push_back(box);
    periods.push_back(std::move(q));
  }
  page.chartStart("quartile", plot.title,
                  "Die Gesamtbiomasse (\u201EG t/ha\u201C) der Fl\u00E4chen mit Baumzeilen in jeder Periode. " +
                      std::string(QuartileRule));
  page.add("<figure>\n" + renderBoxPlot(plot) + "</figure>\n");
  page.note("quartile", leftOut, all);
  page.add("</div>\n");

  page.add(
      "<table id=\"werte-quartile\" class=\"keep\">\n<tr><th>Periode</th><th class=\"num\">Fl\u00E4chen</th>"
      "<th class=\"num\">Minimum</th><th class=\"num\">Q1</th><th class=\"num\">Median</th><th class=\"num\">Q3</th>"
      "<th class=\"num\">Maximum</th><th class=\"num\">weit au\u00DFerhalb</th></tr>\n");
  Csv csv;
  csv.field("Periode").field("Flaechen").field("nicht_endlich").field("Minimum").field("Q1").field("Median");
  csv.field("Q3").field("Maximum").field("untere_Grenze").field("obere_Grenze").field("weit_ausserhalb");
  csv.end();
  for (int p = 0; p < PeriodCount; ++p) {
    const Quartiles& q = periods[static_cast<size_t>(p)];
    std::string at = " data-chart=\"quartile\" data-period=\"" + periodLabel(p) + "\"";
    page.add("<tr><th>" + periodLabel(p) + "</th>");
    page.numberCell(count(q.count), static_cast<double>(q.count), at + " data-stat=\"count\"");
    page.numberCell(tonnes(q.minimum), q.minimum, at + " data-stat=\"min\"");
    page.numberCell(tonnes(q.lower), q.lower, at + " data-stat=\"q1\"");
    page.numberCell(tonnes(q.median), q.median, at + " data-stat=\"median\"");
    page.numberCell(tonnes(q.upper), q.upper, at + " data-stat=\"q3\"");
    page.numberCell(tonnes(q.maximum), q.maximum, at + " data-stat=\"max\"");
    page.numberCell(count(static_cast<int64_t>(q.outliers.size())), static_cast<double>(q.outliers.size()),
                    at + " data-stat=\"outliers\"");
    page.add("</tr>\n");
    csv.integer(p + 1).integer(q.count).integer(q.leftOut).number(q.minimum).number(q.lower).number(q.median);
    csv.number(q.upper).number(q.maximum).number(q.lowFence).number(q.highFence);
    csv.integer(static_cast<int64_t>(q.outliers.size()));
    csv.end();
  }
  page.add("</table>\n");
  page.csvLink("quartile", csv);
  page.add("</section>\n");
}

void addHistogramSection(Page& page, const ReportData& data) {
  std::vector<double> firstTotals = periodTotals(data, 0), lastTotals = periodTotals(data, PeriodCount - 1);
  Histogram histogram;
  histogram.title = "Verteilung der Fl\u00E4chen nach Gesamtbiomasse in Periode 1 und 11";
  histogram.xLabel = "Gesamtbiomasse der Fl\u00E4che (" + unitSymbol(data) + ")";
  histogram.yLabel = "Anzahl Fl\u00E4chen";
  histogram.edges = histogramEdges(firstTotals, lastTotals);
  std::vector<double> first = binCounts(firstTotals, histogram.edges);
  std::vector<double> last = binCounts(lastTotals, histogram.edges);
  histogram.series = {{"Periode 1", FirstPeriodColor, first}, {"Periode 11", LastPeriodColor, last}};
  Quartiles spreads[2] = {quartilesOf(firstTotals), quartilesOf(lastTotals)};
  FiniteMean means[2];
  for (double value : firstTotals) means[0].add(value);
  for (double value : lastTotals) means[1].add(value);

  page.chartStart(
      "verteilung", histogram.title,
      "Wie viele Fl\u00E4chen eine Gesamtbiomasse (\u201EG t/ha\u201C) in jeder Klasse haben, am Anfang "
      "(Periode 1) und am Ende (Periode 11). Eine Klasse enth\u00E4lt ihre untere Grenze, nicht die obere.");
  page.add("<figure>\n" + renderHistogram(histogram) + "</figure>\n");
  int64_t all = static_cast<int64_t>(firstTotals.size() + lastTotals.size());
  page.note("verteilung", spreads[0].leftOut + spreads[1].leftOut, all);
  page.add("</div>\n");

  page.add(
      "<table id=\"werte-verteilung\" class=\"keep\">\n<tr><th>Periode</th><th class=\"num\">Fl\u00E4chen</th>"
      "<th class=\"num\">Mittel</th><th class=\"num\">Minimum</th><th class=\"num\">Median</th>"
      "<th class=\"num\">Maximum</th></tr>\n");
  const char* const periods[2] = {"1", "11"};
  for (int i = 0; i < 2; ++i) {
    const Quartiles& s = spreads[i];
    std::string at = std::string(" data-chart=\"verteilung\" data-period=\"") + periods[i] + "\"";
    page.add(std::string("<tr><th>") + periods[i] + "</th>");
    page.numberCell(count(s.count), static_cast<double>(s.count), at + " data-stat=\"count\"");
    page.numberCell(tonnes(means[i].mean()), means[i].mean(), at + " data-stat=\"mean\"");
    page.numberCell(tonnes(s.minimum), s.minimum, at + " data-stat=\"min\"");
    page.numberCell(tonnes(s.median), s.median, at + " data-stat=\"median\"");
    page.numberCell(tonnes(s.maximum), s.maximum, at + " data-stat=\"max\"");
    page.add("</tr>\n");
  }
  page.add("</table>\n");

  page.add(
      "<table id=\"klassen\" class=\"keep\">\n<tr><th class=\"num\">von</th><th class=\"num\">bis unter</th>"
      "<th class=\"num\">Periode 1</th><th class=\"num\">Periode 11</th></tr>\n");
  Csv csv;
  csv.field("von_t").field("bis_unter_t").field("Periode_1").field("Periode_11");
  csv.end();
  double edgeStep = histogram.edges.size() >= 2 ? histogram.edges[1] - histogram.edges[0] : 1.0;
  int edgeDecimals = edgeStep >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(edgeStep) - 1e-9));
  for (size_t b = 0; b < first.size(); ++b) {
    page.add("<tr data-low=\"" + exact(histogram.edges[b]) + "\" data-high=\"" + exact(histogram.edges[b + 1]) + "\">");
    page.add("<td class=\"num\">" + escapeText(formatGermanNumber(histogram.edges[b], edgeDecimals)) +
             "</td><td class=\"num\">" + escapeText(formatGermanNumber(histogram.edges[b + 1], edgeDecimals)) +
             "</td>");
    page.numberCell(count(static_cast<int64_t>(first[b])), first[b], " data-bin-period=\"1\"");
    page.numberCell(count(static_cast<int64_t>(last[b])), last[b], " data-bin-period=\"11\"");
    page.add("</tr>\n");
    csv.number(histogram.edges[b]).number(histogram.edges[b + 1]);
    csv.integer(static_cast<int64_t>(first[b])).integer(static_cast<int64_t>(last[b]));
    csv.end();
  }
  page.add("</table>\n");
  page.csvLink("verteilung", csv);
  page.add("</section>\n");
}

std::string marksText(unsigned marks) {
  std::string text;
  auto add = [&](unsigned mark, const char* name) {
    if (!(marks & mark)) return;
    if (!text.empty()) text += ", ";
    text += name;
  };
  add(MarkNonFinite, "nicht endlich");
  add(MarkZero, "null");
  add(MarkLow, "weit darunter");
  add(MarkHigh, "weit dar\u00FCber");
  return text;
}

void markedCell(Page& page, double value, unsigned marks, const std::string& attributes) {
  std::string shown = std::isfinite(value) ? tonnes(value) : "nicht endlich";
  page.add("<td class=\"num" + std::string(marks ? " marked" : "") + "\"" + attributes + " data-marks=\"" +
           escapeText(marksText(marks)) + "\" data-value=\"" + exact(value) + "\">" + escapeText(shown));
  if (marks & ~MarkNonFinite)
    page.add("<span class=\"mark\">" + escapeText(marksText(marks & ~MarkNonFinite)) + "</span>");
  page.add("</td>");
}

// "1 von 2 500 Flächen ist markiert.", "3 von 1 Fläche ..." never: number
// and verb agree with the marked plots, the noun with all plots.
std::string markedSummary(int64_t marked, int64_t plots) {
  return count(marked) + " von " + count(plots) + (plots == 1 ? " Fl\u00E4che" : " Fl\u00E4chen") +
         (marked == 1 ? " ist" : " sind") + " markiert.";
}

void addPlotSection(Page& page, const ReportData& data) {
  PlotTable table = plotTableOf(data);
  size_t marked = 0;
  for (const PlotRow& row : table.rows) marked += row.marked() ? 1u : 0u;
  bool all = table.rows.size() <= PlotTableAllRows;

  page.add("<section id=\"flaechen\">\n");
  page.element("h2", "Die Fl\u00E4chen: Periode 1, Periode 11 und die \u00C4nderung");
  page.element(
      "p",
      "Die Gesamtbiomasse (\u201EG t/ha\u201C) jeder Fl\u00E4che mit Baumzeilen in Periode 1 und 11 und ihre "
      "\u00C4nderung (Periode 11 \u2212 Periode 1), " +
          inUnit(data) +
          ". Markiert ist ein Wert, der keine endliche Zahl "
          "ist, eine Summe von genau 0 (\u201Enull\u201C) und ein Wert weit au\u00DFerhalb der anderen derselben "
          "Spalte: unter Q1 \u2212 1,5 \u00D7 IQR (\u201Eweit darunter\u201C) oder \u00FCber Q3 + 1,5 \u00D7 IQR "
          "(\u201Eweit dar\u00FCber\u201C), nach Tukey, mit den Quartilen der endlichen Werte der Spalte wie "
          "oben.");
  page.add("<p class=\"note\" id=\"markiert\" data-marked=\"" + std::to_string(marked) + "\">");
  std::string summary = markedSummary(static_cast<int64_t>(marked), static_cast<int64_t>(table.rows.size()));
  if (!all) {
    summary += marked <= PlotTableMarkedRows ? " Die Tabelle zeigt nur sie; alle Fl\u00E4chen stehen in der CSV-Datei."
                                             : " Die Tabelle zeigt die ersten " + count(PlotTableMarkedRows) +
                                                   "; alle Fl\u00E4chen stehen in der CSV-Datei.";
  }
  summary += " Grenzen f\u00FCr \u201Eweit au\u00DFerhalb\u201C: Periode 1 " + tonnes(table.first.lowFence) + " bis " +
             tonnes(table.first.highFence) + ", Periode 11 " + tonnes(table.last.lowFence) + " bis " +
             tonnes(table.last.highFence) + ", \u00C4nderung " + tonnes(table.change.lowFence) + " bis " +
             tonnes(table.change.highFence) + ".";
  page.text(summary);
  page.add("</p>\n");

  page.add(
      "<table id=\"werte-flaechen\">\n<tr><th>Datei</th><th class=\"num\">Periode 1</th>"
      "<th class=\"num\">Periode 11</th><th class=\"num\">\u00C4nderung</th></tr>\n");
  Csv csv;
  csv.field("Datei").field("Periode_1_t").field("Periode_11_t").field("Aenderung_t");
  csv.field("Markierung_Periode_1").field("Markierung_Periode_11").field("Markierung_Aenderung");
  csv.end();
  size_t shown = 0;
  for (const PlotRow& row : table.rows) {
    csv.field(cleanText(row.plot->name)).number(row.first).number(row.last).number(row.change);
    csv.field(marksText(row.firstMarks)).field(marksText(row.lastMarks)).field(marksText(row.changeMarks));
    csv.end();
    if (!all && (!row.marked() || shown >= PlotTableMarkedRows)) continue;
    ++shown;
    std::string at = " data-plot=\"" + escapeText(row.plot->name) + "\"";
    page.add("<tr><td class=\"path\">" + escapeText(row.plot->name) + "</td>");
    markedCell(page, row.first, row.firstMarks, at + " data-column=\"first\"");
    markedCell(page, row.last, row.lastMarks, at + " data-column=\"last\"");
    markedCell(page, row.change, row.changeMarks, at + " data-column=\"change\"");
    page.add("</tr>\n");
  }
  if (shown == 0) page.add("<tr><td colspan=\"4\">Keine markierte Fl\u00E4che.</td></tr>\n");
  page.add("</table>\n");
  page.csvLink("flaechen", csv);
  page.add("</section>\n");
}

}  // namespace

std::string csvDataUrl(const std::string& csv) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string url = "data:text/csv;charset=utf-8,";
  for (char c : csv) {
    unsigned char byte = static_cast<unsigned char>(c);
    bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                      byte == '-' || byte == '.' || byte == '_' || byte == '~';
    if (unreserved) {
      url += c;
    } else {
      url += '%';
      url += Hex[byte >> 4];
      url += Hex[byte & 0xF];
    }
  }
  return url;
}

std::string renderReport(const ReportData& data) {
  Page page;
  page.add("<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\"/>\n");
  page.add("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n");
  page.element("title", "Biomasse \u2013 Laufbericht " + data.startedAt);
  page.add("<style>");
  page.add(Style);
  page.add("</style>\n</head>\n<body>\n<header>\n");
  page.element("h1", "Biomasse \u2013 Laufbericht");
  page.element("p", "Lauf vom " + data.startedAt + " \u00FCber " + data.dataDir);
  page.add("</header>\n");
  addRunSection(page, data);
  addSpeciesSection(page, data);
  addPartsSection(page, data);
  addCarbonSection(page, data);
  addDeadwoodSection(page, data);
  addBoxSection(page, data);
  addHistogramSection(page, data);
  addPlotSection(page, data);
  page.add("<footer>");
  page.text(std::string("Erstellt von biomasse ") + build::Version +
            ". Die Werte sind die der Ergebnistabelle, hier gerundet gezeigt; die CSV-Dateien enthalten sie mit "
            "allen Stellen.");
  page.add("</footer>\n</body>\n</html>\n");
  return page.html;
}

}  // namespace biomasse
