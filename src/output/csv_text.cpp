#include "output/csv_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace biomasse {

namespace {

char* putText(char* p, std::string_view text) {
  for (char c : text) *p++ = c;
  return p;
}

// The decimal point of the number just written at [start, end) as the
// dialect writes it.
char* withDecimalMark(char* start, char* end, CsvDialect dialect) {
  if (dialect == CsvDialect::Standard) return end;
  for (char* c = start; c != end; ++c) {
    if (*c == '.') {
      *c = ',';
      break;
    }
  }
  return end;
}

template <typename Value>
char* putShortest(char* p, Value value, CsvDialect dialect) {
  if (!std::isfinite(value) && dialect == CsvDialect::Semicolon) return putText(p, SpreadsheetNonFinite);
  if (std::isnan(value)) return putText(p, "NaN");
  if (std::isinf(value)) return putText(p, value > 0 ? "Inf" : "-Inf");
  return withDecimalMark(p, std::to_chars(p, p + CsvNumberMaxChars, value).ptr, dialect);
}

template <typename Value>
void appendShortest(std::string& out, Value value, CsvDialect dialect) {
  char text[CsvNumberMaxChars];
  out.append(text, putShortest(text, value, dialect));
}

bool isAsciiAlphanumeric(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The ASCII spelling of a Latin-1 letter that R would not keep in a name.
std::string_view spelledOut(unsigned char c) {
  switch (c) {
    case 0xE4:
      return "ae";
    case 0xF6:
      return "oe";
    case 0xFC:
      return "ue";
    case 0xC4:
      return "Ae";
    case 0xD6:
      return "Oe";
    case 0xDC:
      return "Ue";
    case 0xDF:
      return "ss";
    default:
      return "";
  }
}

}  // namespace

std::string_view csvDialectName(CsvDialect dialect) {
  return dialect == CsvDialect::Semicolon ? "semikolon" : "standard";
}

char csvSeparator(CsvDialect dialect) { return dialect == CsvDialect::Semicolon ? ';' : ','; }

char csvDecimalMark(CsvDialect dialect) { return dialect == CsvDialect::Semicolon ? ',' : '.'; }

std::string_view csvBoolean(bool value, CsvDialect dialect) {
  if (dialect == CsvDialect::Semicolon) return value ? "WAHR" : "FALSCH";
  return value ? "TRUE" : "FALSE";
}

std::string_view csvFileStart(CsvDialect dialect) {
  return dialect == CsvDialect::Semicolon ? std::string_view("\xEF\xBB\xBF") : std::string_view();
}

void appendCsvNumber(std::string& out, double value, CsvDialect dialect) { appendShortest(out, value, dialect); }

void appendCsvSingle(std::string& out, float value, CsvDialect dialect) { appendShortest(out, value, dialect); }

double csvSingleValue(float value) {
  if (std::isnan(value)) return std::numeric_limits<double>::quiet_NaN();  // "NaN" has no sign
  if (std::isinf(value)) return static_cast<double>(value);
  char text[CsvNumberMaxChars];
  char* end = putCsvSingle(text, value, CsvDialect::Standard);
  double number = 0;
  std::from_chars(text, end, number);
  return number;
}

void appendCsvInteger(std::string& out, int64_t value) {
  char text[CsvNumberMaxChars];
  out.append(text, putCsvInteger(text, value));
}

char* putCsvNumber(char* p, double value, CsvDialect dialect) { return putShortest(p, value, dialect); }

// Diameters and heights are mostly written with one decimal. Such a value
// below 10000 has one shortest text, in fixed notation, found without the
// general algorithm: the tenths k when k / 10 reads back as the value.
char* putCsvSingle(char* p, float value, CsvDialect dialect) {
  if (value != 0 && std::fabs(value) < 10000.0f) {
    double tenths = std::nearbyint(static_cast<double>(value) * 10.0);
    if (static_cast<float>(tenths / 10.0) == value) {
      int64_t k = static_cast<int64_t>(tenths);
      if (k < 0) *p++ = '-';
      int64_t magnitude = k < 0 ? -k : k;
      p = std::to_chars(p, p + CsvNumberMaxChars, magnitude / 10).ptr;
      if (magnitude % 10 != 0) {
        *p++ = csvDecimalMark(dialect);
        *p++ = static_cast<char>('0' + magnitude % 10);
      }
      return p;
    }
  }
  return putShortest(p, value, dialect);
}

char* putCsvInteger(char* p, int64_t value) { return std::to_chars(p, p + CsvNumberMaxChars, value).ptr; }

std::string csvField(std::string_view utf8, CsvDialect dialect) {
  std::string out;
  appendCsvText(out, utf8, dialect);
  return out;
}

void appendCsvText(std::string& out, std::string_view utf8, CsvDialect dialect) {
  std::string_view special = dialect == CsvDialect::Semicolon ? std::string_view(";\"\r\n") : ",\"\r\n";
  if (utf8.find_first_of(special) == std::string_view::npos) {
    out += utf8;
    return;
  }
  out += '"';
  for (char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string csvNumber(double value, CsvDialect dialect) {
  std::string out;
  appendCsvNumber(out, value, dialect);
  return out;
}

std::string csvColumnName(std::string_view latin1HeaderText) {
  std::string name;
  bool gap = false;
  for (size_t i = 0; i < latin1HeaderText.size(); ++i) {
    if (latin1HeaderText.substr(i, 3) == "/ha") {
      i += 2;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(latin1HeaderText[i]);
    std::string_view piece = spelledOut(c);
    if (piece.empty() && isAsciiAlphanumeric(c)) piece = latin1HeaderText.substr(i, 1);
    if (piece.empty()) {
      gap = true;
      continue;
    }
    if (gap && !name.empty()) name += '_';
    gap = false;
    name += piece;
  }
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) name.insert(0, "X");
  return name;
}

std::string csvHeaderLine(const std::vector<CsvColumn>& columns, CsvDialect dialect) {
  std::string line(csvFileStart(dialect));
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) line += csvSeparator(dialect);
    line += columns[i].name;
  }
  line += CsvLineEnd;
  return line;
}

}  // namespace biomasse
