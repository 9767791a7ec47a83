#include "output/wide_csv.h"

#include <array>

#include "output/utf8_text.h"
#include "platform/text_encoding.h"

namespace biomasse {

namespace {

// What kind k of a group holds, in German, for the descriptions.
constexpr std::string_view KindMeanings[KindCount] = {
    "Biomasse gesamt (Ag + Bg) aller B\u00E4ume",
    "oberirdische Biomasse (Ag) aller B\u00E4ume",
    "unterirdische Biomasse (Bg) aller B\u00E4ume",
    "Biomasse gesamt (Ag + Bg) der Totholz-B\u00E4ume (Toth)",
    "oberirdische Biomasse (Ag) der Totholz-B\u00E4ume (Toth)",
    "unterirdische Biomasse (Bg) der Totholz-B\u00E4ume (Toth)",
    "Biomasse gesamt (Ag + Bg) der Fst-B\u00E4ume",
    "oberirdische Biomasse (Ag) der Fst-B\u00E4ume",
    "unterirdische Biomasse (Bg) der Fst-B\u00E4ume",
};

using ValueColumns = std::array<std::array<CsvColumn, KindCount>, GroupCount>;

ValueColumns buildValueColumns(bool perHectare) {
  ValueColumns columns;
  for (int group = 0; group < GroupCount; ++group) {
    std::string who = group == 0 ? std::string("ganze Fl\u00E4che")
                                 : "Baumartengruppe " + windows1252ToUtf8(groupLabel(group));
    for (int kind = 0; kind < KindCount; ++kind) {
      std::string header = valueHeader(group, kind);
      std::string source = " (Spalte \u201E" + windows1252ToUtf8(header) + "\u201C der Ergebnistabelle";
      CsvColumn& column = columns[static_cast<size_t>(group)][static_cast<size_t>(kind)];
      if (perHectare) {
        column = {csvColumnName(header) + "_ha", "number", "t/ha",
                  std::string(KindMeanings[kind]) + ", " + who +
                      ", in Tonnen je Hektar: die Summe der Fl\u00E4che in Tonnen geteilt durch ihre Fl\u00E4che "
                      "Flaeche_ha" +
                      source + " geteilt durch Flaeche_ha)"};
      } else {
        column = {csvColumnName(header), "number", "t",
                  std::string(KindMeanings[kind]) + ", " + who +
                      ", Summe der Fl\u00E4che in Tonnen, nicht durch eine Fl\u00E4che geteilt" + source + ")"};
      }
    }
  }
  return columns;
}

const ValueColumns& valueColumns(bool perHectare) {
  static const ValueColumns tonnes = buildValueColumns(false);
  static const ValueColumns perArea = buildValueColumns(true);
  return perHectare ? perArea : tonnes;
}

}  // namespace

const std::vector<CsvColumn>& plotKeyColumns() {
  static const std::vector<CsvColumn> columns = {
      {"Datei", "string", "", "Name der Baumlisten-Datei im Datenverzeichnis (UTF-8)"},
      {csvColumnName(PlotNameHeader), "string", "",
       "Fl\u00E4chenname: die ersten 10 Zeichen des Dateinamens, wie in der Ergebnistabelle"},
      {csvColumnName(PeriodHeader), "integer", "", "Periode, 1 bis 11"},
  };
  return columns;
}

void appendPlotKey(std::string& out, std::string_view fileName, std::string_view plotName, int period,
                   CsvDialect dialect) {
  char separator = csvSeparator(dialect);
  appendCsvText(out, fileName, dialect);
  out += separator;
  appendCsvText(out, plotName, dialect);
  out += separator;
  appendCsvInteger(out, period);
}

const CsvColumn& areaColumn() {
  static const CsvColumn column = {"Flaeche_ha", "number", "ha",
                                   "Fl\u00E4che der Probefl\u00E4che in Hektar (--flaeche oder --flaechen), durch die "
                                   "jeder Wert geteilt ist"};
  return column;
}

const CsvColumn& valueColumn(int group, int kind, bool perHectare) {
  return valueColumns(perHectare)[static_cast<size_t>(group)][static_cast<size_t>(kind)];
}

const std::vector<CsvColumn>& wideCsvColumns(bool perHectare) {
  auto build = [](bool perArea) {
    std::vector<CsvColumn> all = plotKeyColumns();
    if (perArea) all.push_back(areaColumn());
    for (const auto& group : valueColumns(perArea)) all.insert(all.end(), group.begin(), group.end());
    return all;
  };
  static const std::vector<CsvColumn> tonnes = build(false);
  static const std::vector<CsvColumn> perArea = build(true);
  return perHectare ? perArea : tonnes;
}

RowTonnes csvRowValues(const RowTonnes& tonnes, const CsvRowForm& form) {
  return form.areaHa > 0 ? perHectare(tonnes, form.areaHa) : tonnes;
}

void appendWideCsvRow(std::string& out, std::string_view fileName, std::string_view plotName, int period,
                      const RowTonnes& tonnes, const CsvRowForm& form) {
  char separator = csvSeparator(form.dialect);
  appendPlotKey(out, fileName, plotName, period, form.dialect);
  const bool perArea = form.areaHa > 0;
  if (perArea) {
    out += separator;
    appendCsvNumber(out, form.areaHa, form.dialect);
  }
  const RowTonnes values = csvRowValues(tonnes, form);
  for (const auto& group : values.values) {
    for (double value : group) {
      out += separator;
      appendCsvNumber(out, value, form.dialect);
    }
  }
  out += CsvLineEnd;
}

std::string csvFileName(std::string_view entryName) { return escapedName(entryName); }

std::string csvPlotName(std::string_view plotName) { return windows1252ToUtf8(plotName); }

}  // namespace biomasse
