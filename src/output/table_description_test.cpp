#include "output/table_description.h"

#include <gtest/gtest.h>

namespace biomasse {
namespace {

TEST(TableDescription, LocalTimeWithItsOffset) {
  struct Case {
    LocalTime time;
    const char* text;
  };
  std::vector<Case> cases = {
      {{2026, 12, 18, 15, 43, 2, 60}, "2026-12-18T15:43:02+01:00"},
      {{2026, 7, 1, 0, 0, 0, 120}, "2026-07-01T00:00:00+02:00"},
      {{2026, 3, 9, 23, 59, 59, 0}, "2026-03-09T23:59:59+00:00"},
      {{2026, 1, 5, 8, 5, 9, -210}, "2026-01-05T08:05:09-03:30"},
      {{2026, 1, 5, 8, 5, 9, 345}, "2026-01-05T08:05:09+05:45"},
  };
  for (const Case& c : cases) EXPECT_EQ(isoLocalTime(c.time), c.text);
}

TEST(TableDescription, ResourceWithSchemaAndRun) {
  TableDescription description;
  description.name = "biomasse-csv";
  description.title = "Biomasse";
  description.path = "ergebnis.csv";
  description.columns = {
      {"Datei", "string", "", "Name \"der\" Datei"}, {"G_t", "number", "t", "Summe"}, {"zaehlt", "boolean", "", "ja"}};
  description.primaryKey = {"Datei"};
  description.dataDir = "/daten/\xFF";
  description.skipped = {{"/daten/x", "ein Verzeichnis"}};
  std::string json = renderTableDescription(description);
  for (const char* part : {"\"profile\": \"tabular-data-resource\"", "\"path\": \"ergebnis.csv\"",
                           "\"encoding\": \"utf-8\"", "\"lineTerminator\": \"\\r\\n\"",
                           "{\n        \"name\": \"Datei\",\n        \"type\": \"string\",\n        \"description\": "
                           "\"Name \\\"der\\\" Datei\"\n      }",
                           "\"name\": \"G_t\",\n        \"type\": \"number\",\n        \"unit\": \"t\"",
                           "\"trueValues\": [\"TRUE\"]", "\"missingValues\": [\"\"]",
                           "\"primaryKey\": [\n      \"Datei\"\n    ]", "\"dataDirectory\": \"/daten/<0xFF>\"",
                           "\"reason\": \"ein Verzeichnis\"", "\"started\": \"1970-01-01T00:00:00+00:00\""}) {
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
  }
}

// The spreadsheet dialect is described as written: its separator, the
// decimal comma of every number column, its text for non-finite values as
// a missing value; a group column lists its values in order.
TEST(TableDescription, DialectAndOrderedCategories) {
  TableDescription description;
  description.name = "biomasse-lang";
  description.path = "lang.csv";
  description.columns = {{"Gruppe", "string", "", "Gruppe", {"Gesamt", "Fichte", "L\u00E4rche"}},
                         {"Wert_t_ha", "number", "t/ha", "Wert"},
                         {"Periode", "integer", "", "Periode"}};
  description.dialect = CsvDialect::Semicolon;
  description.perHectare = true;
  std::string json = renderTableDescription(description);
  for (const char* part :
       {"\"delimiter\": \";\"",
        "\"unit\": \"t/ha\",\n        \"description\": \"Wert\",\n        "
        "\"decimalChar\": \",\"",
        "\"categories\": [\"Gesamt\", \"Fichte\", \"L\u00E4rche\"],\n        "
        "\"categoriesOrdered\": true",
        "\"enum\": [\"Gesamt\", \"Fichte\", \"L\u00E4rche\"]", "\"missingValues\": [\"\", \"#ZAHL!\"]",
        "\"csvDialect\": \"semikolon\"", "\"perHectare\": true"}) {
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
  }
  EXPECT_EQ(json.find("decimalChar"), json.rfind("decimalChar")) << "only the number column";
  description.dialect = CsvDialect::Standard;
  json = renderTableDescription(description);
  EXPECT_NE(json.find("\"delimiter\": \",\""), std::string::npos);
  EXPECT_EQ(json.find("decimalChar"), std::string::npos);
  EXPECT_NE(json.find("\"missingValues\": [\"\"]"), std::string::npos);
}

}  // namespace
}  // namespace biomasse
