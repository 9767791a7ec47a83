#include "output/long_csv.h"

#include <array>

#include "output/wide_csv.h"
#include "platform/text_encoding.h"

namespace biomasse {

namespace {

// Kinds come in three tree sets of three parts each (see Kind).
constexpr int PartsPerSet = 3;
constexpr std::string_view TreeSets[KindCount / PartsPerSet] = {"alle", "Toth", "Fst"};
constexpr std::string_view Parts[PartsPerSet] = {"gesamt", "Ag", "Bg"};

// Everything of a row but the plot key and the value: ",Gruppe,Baeume,Teil,Spalte,".
using Middles = std::array<std::array<std::string, KindCount>, GroupCount>;

Middles buildMiddles() {
  Middles middles;
  for (int group = 0; group < GroupCount; ++group) {
    for (int kind = 0; kind < KindCount; ++kind) {
      std::string& text = middles[static_cast<size_t>(group)][static_cast<size_t>(kind)];
      text += ',';
      appendCsvText(text, windows1252ToUtf8(groupLabel(group)));
      text += ',';
      text += longCsvTreeSet(kind);
      text += ',';
      text += longCsvPart(kind);
      text += ',';
      text += valueColumn(group, kind).name;
      text += ',';
    }
  }
  return middles;
}

const Middles& middles() {
  static const Middles texts = buildMiddles();
  return texts;
}

}  // namespace

std::string_view longCsvTreeSet(int kind) { return TreeSets[kind / PartsPerSet]; }
std::string_view longCsvPart(int kind) { return Parts[kind % PartsPerSet]; }

const std::vector<CsvColumn>& longCsvColumns() {
  static const std::vector<CsvColumn> columns = [] {
    std::vector<CsvColumn> all = plotKeyColumns();
    all.push_back({"Gruppe", "string", "",
                   "\u201EGesamt\u201C (ganze Fl\u00E4che) oder die Baumartengruppe (Fichte, Tanne, Kiefer, L\u00E4rche, "
                   "Buche, Eiche, Douglasie, Edellaubholz, Laubholz)"});
    all.push_back({"Baeume", "string", "", "alle B\u00E4ume (\u201Ealle\u201C), Totholz (\u201EToth\u201C) oder Fst-B\u00E4ume (\u201EFst\u201C)"});
    all.push_back({"Teil", "string", "",
                   "Biomasse gesamt (\u201Egesamt\u201C = Ag + Bg), oberirdisch (\u201EAg\u201C) oder unterirdisch (\u201EBg\u201C)"});
    all.push_back({"Spalte", "string", "", "die Spalte des Werts in der breiten Tabelle (--format csv)"});
    all.push_back({"Wert_t", "number", "t",
                   "Summe der Fl\u00E4che in Tonnen, nicht durch eine Fl\u00E4che geteilt (der Wert der Ergebnistabelle)"});
    return all;
  }();
  return columns;
}

void appendLongCsvRows(std::string& out, std::string_view fileName, std::string_view plotName, int period,
                       const RowTonnes& tonnes) {
  std::string key;
  appendPlotKey(key, fileName, plotName, period);
  const Middles& texts = middles();
  for (int group = 0; group < GroupCount; ++group) {
    for (int kind = 0; kind < KindCount; ++kind) {
      out += key;
      out += texts[static_cast<size_t>(group)][static_cast<size_t>(kind)];
      appendCsvNumber(out, tonnes.values[group][kind]);
      out += CsvLineEnd;
    }
  }
}

}  // namespace biomasse
