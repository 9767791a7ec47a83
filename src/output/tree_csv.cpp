#include "output/tree_csv.h"

#include <array>

#include "biomass/species_group.h"
#include "output/result_table.h"
#include "platform/text_encoding.h"

namespace biomasse {

namespace {

// The species groups' names in UTF-8, by code; none for other codes.
const std::array<std::string, SpeciesGroupCount + 1>& groupNamesByCode() {
  static const std::array<std::string, SpeciesGroupCount + 1> names = [] {
    std::array<std::string, SpeciesGroupCount + 1> all;
    for (int code = 1; code <= SpeciesGroupCount; ++code) {
      all[static_cast<size_t>(code)] = windows1252ToUtf8(groupLabel(code));
    }
    return all;
  }();
  return names;
}

std::string_view groupNameOf(int code) {
  return isSpeciesGroupCode(code) ? std::string_view(groupNamesByCode()[static_cast<size_t>(code)]) : "";
}

}  // namespace

std::string_view treeCsvGroupName(int code) { return groupNameOf(code); }

const std::vector<CsvColumn>& treeCsvColumns() {
  static const std::vector<CsvColumn> columns = {
      {"Datei", "string", "", "Name der Baumlisten-Datei im Datenverzeichnis (UTF-8)"},
      {"Zeile", "integer", "", "Nummer der Zeile in der Datei, ab 1"},
      {"Periode", "integer", "", "Periode, 1 bis 11"},
      {"Baumart", "integer", "",
       "Baumartencode wie gelesen: " + speciesGroupNames(true) + "; andere z\u00E4hlen nicht"},
      {"Gruppe", "string", "",
       "die Baumartengruppe des Codes, wie die lange Tabelle und der Bericht sie nennen; leer bei anderen Codes",
       std::vector<std::string>(groupNamesByCode().begin() + 1, groupNamesByCode().end())},
      {"Durchmesser_cm", "number", "cm", "Durchmesser wie gelesen, auf einfache Genauigkeit gerundet"},
      {"Hoehe_m", "number", "m", "H\u00F6he wie gelesen, auf einfache Genauigkeit gerundet"},
      {"Fst", "integer", "", "Fst-Kennung wie gelesen (Fst-Baum: nicht 0 und Toth nicht 1)"},
      {"Toth", "integer", "", "Totholz-Kennung wie gelesen (Totholz: 1)"},
      {"zaehlt", "boolean", "", "TRUE (im Semikolon-Dialekt WAHR), wenn die Zeile in die Summen ihrer Periode eingeht"},
      {"Grund", "string", "", "warum die Zeile nicht z\u00E4hlt; leer, wenn sie z\u00E4hlt"},
      {"Ag_kg", "number", "kg", "oberirdische Biomasse des Baums in Kilogramm; leer, wenn die Zeile nicht z\u00E4hlt"},
      {"Bg_kg", "number", "kg", "unterirdische Biomasse des Baums in Kilogramm; leer, wenn die Zeile nicht z\u00E4hlt"},
  };
  return columns;
}

void appendTreeCsvRow(std::string& out, std::string_view fileNameField, int64_t lineNumber, const TreeLine& line,
                      std::string_view notCountedField, double ag, double bg, CsvDialect dialect) {
  // Everything but the two texts: eight numbers, the group, the separators, the flag and the line end.
  constexpr size_t Fixed = 8 * CsvNumberMaxChars + 16 + 24;
  const char separator = csvSeparator(dialect);
  size_t start = out.size();
  out.resize(start + fileNameField.size() + notCountedField.size() + Fixed);
  char* p = out.data() + start;
  auto put = [&](std::string_view text) {
    for (char c : text) *p++ = c;
  };
  put(fileNameField);
  *p++ = separator;
  p = putCsvInteger(p, lineNumber);
  *p++ = separator;
  p = putCsvInteger(p, line.period);
  *p++ = separator;
  p = putCsvInteger(p, line.speciesGroup);
  *p++ = separator;
  put(groupNameOf(line.speciesGroup));
  *p++ = separator;
  p = putCsvSingle(p, static_cast<float>(line.diameter), dialect);
  *p++ = separator;
  p = putCsvSingle(p, static_cast<float>(line.height), dialect);
  *p++ = separator;
  p = putCsvInteger(p, line.fstFlag);
  *p++ = separator;
  p = putCsvInteger(p, line.deadFlag);
  *p++ = separator;
  if (notCountedField.empty()) {
    put(csvBoolean(true, dialect));
    *p++ = separator;
    *p++ = separator;
    p = putCsvNumber(p, ag, dialect);
    *p++ = separator;
    p = putCsvNumber(p, bg, dialect);
  } else {
    put(csvBoolean(false, dialect));
    *p++ = separator;
    put(notCountedField);
    *p++ = separator;
    *p++ = separator;
  }
  put(CsvLineEnd);
  out.resize(static_cast<size_t>(p - out.data()));
}

}  // namespace biomasse
