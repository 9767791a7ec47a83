#include "output/long_csv.h"

#include <array>
#include <iterator>

#include "output/result_table.h"
#include "output/wide_csv.h"
#include "platform/text_encoding.h"

namespace biomasse {

namespace {

// Kinds come in three tree sets of three parts each (see Kind).
constexpr int PartsPerSet = 3;
constexpr std::string_view TreeSets[KindCount / PartsPerSet] = {"alle", "Toth", "Fst"};
constexpr std::string_view Parts[PartsPerSet] = {"gesamt", "Ag", "Bg"};

// Everything of a row but the plot key, the area and the value:
// ",Gruppe,Baeume,Teil,Spalte," with the dialect's separator.
using Middles = std::array<std::array<std::string, KindCount>, GroupCount>;

Middles buildMiddles(CsvDialect dialect, bool perHectare) {
  Middles middles;
  char separator = csvSeparator(dialect);
  for (int group = 0; group < GroupCount; ++group) {
    for (int kind = 0; kind < KindCount; ++kind) {
      std::string& text = middles[static_cast<size_t>(group)][static_cast<size_t>(kind)];
      text += separator;
      appendCsvText(text, windows1252ToUtf8(groupLabel(group)), dialect);
      text += separator;
      text += longCsvTreeSet(kind);
      text += separator;
      text += longCsvPart(kind);
      text += separator;
      text += valueColumn(group, kind, perHectare).name;
      text += separator;
    }
  }
  return middles;
}

const Middles& middles(CsvDialect dialect, bool perHectare) {
  static const Middles texts[2][2] = {
      {buildMiddles(CsvDialect::Standard, false), buildMiddles(CsvDialect::Standard, true)},
      {buildMiddles(CsvDialect::Semicolon, false), buildMiddles(CsvDialect::Semicolon, true)}};
  return texts[dialect == CsvDialect::Semicolon ? 1 : 0][perHectare ? 1 : 0];
}

std::vector<std::string> groupNames() {
  std::vector<std::string> names;
  for (int group = 0; group < GroupCount; ++group) names.push_back(windows1252ToUtf8(groupLabel(group)));
  return names;
}

template <size_t N>
std::vector<std::string> namesOf(const std::string_view (&words)[N]) {
  return std::vector<std::string>(std::begin(words), std::end(words));
}

}  // namespace

int longCsvTreeSetIndex(int kind) { return kind / PartsPerSet; }
int longCsvPartIndex(int kind) { return kind % PartsPerSet; }
std::string_view longCsvTreeSet(int kind) { return TreeSets[longCsvTreeSetIndex(kind)]; }
std::string_view longCsvPart(int kind) { return Parts[longCsvPartIndex(kind)]; }

const std::vector<CsvColumn>& longCsvColumns(bool perHectare) {
  auto build = [](bool perArea) {
    std::vector<CsvColumn> all = plotKeyColumns();
    if (perArea) all.push_back(areaColumn());
    all.push_back({"Gruppe", "string", "",
                   "\u201EGesamt\u201C (ganze Fl\u00E4che) oder die Baumartengruppe (" + speciesGroupNames(false) +
                       ", nach ihrem Code " + speciesCodeRange() + ")",
                   groupNames()});
    all.push_back({"Baeume", "string", "",
                   "alle B\u00E4ume (\u201Ealle\u201C), Totholz (\u201EToth\u201C) oder Fst-B\u00E4ume "
                   "(\u201EFst\u201C)",
                   namesOf(TreeSets)});
    all.push_back({"Teil", "string", "",
                   "Biomasse gesamt (\u201Egesamt\u201C = Ag + Bg), oberirdisch (\u201EAg\u201C) oder "
                   "unterirdisch (\u201EBg\u201C)",
                   namesOf(Parts)});
    all.push_back({"Spalte", "string", "", "die Spalte des Werts in der breiten Tabelle (--format csv)"});
    if (perArea) {
      all.push_back({"Wert_t_ha", "number", "t/ha",
                     "der Wert in Tonnen je Hektar: die Summe der Fl\u00E4che in Tonnen (der Wert der Ergebnistabelle) "
                     "geteilt durch Flaeche_ha"});
    } else {
      all.push_back({"Wert_t", "number", "t",
                     "Summe der Fl\u00E4che in Tonnen, nicht durch eine Fl\u00E4che geteilt (der Wert der "
                     "Ergebnistabelle)"});
    }
    return all;
  };
  static const std::vector<CsvColumn> tonnes = build(false);
  static const std::vector<CsvColumn> perArea = build(true);
  return perHectare ? perArea : tonnes;
}

const std::vector<CsvColumn>& csvTableColumns(TableFormat format, bool perHectare) {
  return format == TableFormat::Long ? longCsvColumns(perHectare) : wideCsvColumns(perHectare);
}

void appendLongCsvRows(std::string& out, std::string_view fileName, std::string_view plotName, int period,
                       const RowTonnes& tonnes, const CsvRowForm& form) {
  const bool perArea = form.areaHa > 0;
  std::string key;
  appendPlotKey(key, fileName, plotName, period, form.dialect);
  if (perArea) {
    key += csvSeparator(form.dialect);
    appendCsvNumber(key, form.areaHa, form.dialect);
  }
  const RowTonnes values = csvRowValues(tonnes, form);
  const Middles& texts = middles(form.dialect, perArea);
  for (int group = 0; group < GroupCount; ++group) {
    for (int kind = 0; kind < KindCount; ++kind) {
      out += key;
      out += texts[static_cast<size_t>(group)][static_cast<size_t>(kind)];
      appendCsvNumber(out, values.values[group][kind], form.dialect);
      out += CsvLineEnd;
    }
  }
}

}  // namespace biomasse
