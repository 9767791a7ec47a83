// The pieces of the CSV outputs (the wide and the long table, the per-tree
// file, the charts' numbers in the report): RFC 4180 fields, UTF-8, comma
// separated, CR LF at every line end.
//
// Numbers are the shortest text that reads back as the same value
// (std::to_chars, "." whatever the locale, an exponent where it is shorter:
// "1e+20"); values that are no finite numbers are "Inf", "-Inf" and "NaN",
// which R's read.csv and pandas' read_csv read as numbers. A NaN's sign is
// not written: neither reader has a text for it. A text field is quoted
// only when it holds a comma, a quote, CR or LF; its quotes are doubled.
//
// csvColumnName derives the plain ASCII name of a column (letters, digits,
// underscore, so that R's read.csv keeps it as it is) from the result
// table's header text: "/ha" is dropped (these totals are not divided by an
// area; the per-hectare columns of wide_csv.h add "_ha"), umlauts and sharp s are spelt out ("\xE4" -> "ae"), every run
// of other characters becomes one underscore, none at either end: "G t/ha" -> "G_t", "Fi Toth Ag t/ha" ->
// "Fi_Toth_Ag_t", "L\xE4 t/ha" -> "Lae_t", "Plot Name" -> "Plot_Name". The header texts are Latin-1 bytes.
//
// CsvDialect::Semicolon is the form German spreadsheets (Excel, LibreOffice
// Calc) open as numbers: ";" between fields, "," as the decimal mark (the
// same shortest digits, "29,34321975708008", "1,5e-07"), a UTF-8 byte-order
// mark before the header, CR LF, and every value that is no finite number
// written as "#ZAHL!", the German spreadsheets' text for a number error
// (they have no infinities). Text fields are quoted when they hold ";".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace biomasse {

constexpr std::string_view CsvLineEnd = "\r\n";

enum class CsvDialect { Standard, Semicolon };
// The dialect's name on the command line and in the description: "standard", "semikolon".
std::string_view csvDialectName(CsvDialect dialect);

// The field separator of a dialect, its decimal mark, and what stands
// before the header line (the byte-order mark, or nothing).
char csvSeparator(CsvDialect dialect);
char csvDecimalMark(CsvDialect dialect);
std::string_view csvFileStart(CsvDialect dialect);
// A truth value: TRUE and FALSE, as R and pandas read them; in the Semicolon
// dialect WAHR and FALSCH, which German Excel and LibreOffice take for the
// truth values (TRUE would stay text there).
std::string_view csvBoolean(bool value, CsvDialect dialect);
// The text of every value that is no finite number in the Semicolon dialect.
constexpr std::string_view SpreadsheetNonFinite = "#ZAHL!";

void appendCsvNumber(std::string& out, double value, CsvDialect dialect = CsvDialect::Standard);
// A single-precision value (a diameter or height as read): the shortest text
// that reads back as the same float.
void appendCsvSingle(std::string& out, float value, CsvDialect dialect = CsvDialect::Standard);
// The double a reader of that text gets (R's read.csv, pandas with
// float_precision="round_trip"): the decimal number of the shortest text,
// rounded to double; for a table in memory that holds what the file says.
double csvSingleValue(float value);
void appendCsvInteger(std::string& out, int64_t value);
// A UTF-8 text, quoted where it must be.
void appendCsvText(std::string& out, std::string_view utf8, CsvDialect dialect = CsvDialect::Standard);
std::string csvField(std::string_view utf8, CsvDialect dialect = CsvDialect::Standard);

// The same numbers written at p, for rows built in a buffer: each writes at
// most CsvNumberMaxChars characters and returns the end.
constexpr size_t CsvNumberMaxChars = 32;
char* putCsvNumber(char* p, double value, CsvDialect dialect = CsvDialect::Standard);
char* putCsvSingle(char* p, float value, CsvDialect dialect = CsvDialect::Standard);
char* putCsvInteger(char* p, int64_t value);
// The number as appendCsvNumber writes it.
std::string csvNumber(double value, CsvDialect dialect = CsvDialect::Standard);

std::string csvColumnName(std::string_view latin1HeaderText);

// One column of a CSV output, as its header and its description name it.
struct CsvColumn {
  std::string name;         // ASCII identifier
  std::string type;         // Table Schema type: "string", "integer", "number" or "boolean"
  std::string unit;         // "t", "t/ha", "ha", "kg", "cm", "m" or ""
  std::string description;  // German, UTF-8
  // A group column's values in the order of their codes (empty for other
  // columns), which the description lists as an ordered category.
  std::vector<std::string> categories = {};
};

// The header line, the first bytes of the file: csvFileStart, the names
// separated by the dialect's separator, CR LF.
std::string csvHeaderLine(const std::vector<CsvColumn>& columns, CsvDialect dialect = CsvDialect::Standard);

}  // namespace biomasse
