/*
 * Reads a table of plot areas and assigns each area to one of the run's input files. The
 * constructor indexes the files by name, by name without extension and by plot name; add() then
 * takes the table's bytes in pieces, and finish() must come last, as it takes the remaining lines
 * and lists the files without an area. Each line passes through takeLine, which decodes and splits
 * it, and takeRow, which checks the area and looks up the file. Faulty lines do not stop the
 * reading: they are collected as problems with their line numbers.
 */
#include "input/area_table.h"

#include <charconv>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "platform/text_encoding.h"

namespace biomasse {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool isValidUtf8(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    uint32_t codePoint = 0;
    size_t length = decodeUtf8(text, pos, &codePoint);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

// One line's bytes in UTF-8: as they are when they are valid UTF-8, else
// read as Windows-1252. The start of a line (start) may end within a
// character; it reads as UTF-8 up to there.
std::string asUtf8(std::string_view bytes, bool start = false) {
  // One invalid byte decides for the whole line: "S\xFC" "d" is not UTF-8, so the line is read as
  // Windows-1252 and gives Süd.
  if (isValidUtf8(bytes)) return std::string(bytes);
  // A UTF-8 character has at most 4 bytes, so a cut leaves at most 3 of them at the end; dropping
  // 1 to 3 bytes is enough.
  for (size_t cut = 1; start && cut < 4 && cut < bytes.size(); ++cut) {
    if (isValidUtf8(bytes.substr(0, bytes.size() - cut))) return std::string(bytes.substr(0, bytes.size() - cut));
  }
  return windows1252ToUtf8(bytes);
}

// A text kept for a message: its first TableLines::StartKept bytes, not
// cut within a character.
std::string shortened(std::string_view utf8) {
  if (utf8.size() <= TableLines::StartKept) return std::string(utf8);
  // utf8[end] is the first byte dropped. While it is a continuation byte, the cut lies within a
  // character and moves back to that character's first byte.
  size_t end = TableLines::StartKept;
  while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
  return std::string(utf8.substr(0, end));
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The fields of one line, quotes as in CSV. False when a quote stays open.
bool splitFields(std::string_view line, char separator, std::vector<std::string>* fields) {
  fields->clear();
  size_t pos = 0;
  for (;;) {
    std::string field;
    std::string_view rest = line.substr(pos);
    // When only blanks are left, lead is all of rest, and the size check below keeps
    // rest[lead.size()] from being read past the end.
    std::string_view lead = rest.substr(0, rest.find_first_not_of(" \t"));
    if (lead.size() < rest.size() && rest[lead.size()] == '"') {
      pos += lead.size() + 1;
      for (;;) {
        if (pos >= line.size()) return false;
        if (line[pos] == '"') {
          if (pos + 1 < line.size() && line[pos + 1] == '"') {
            field += '"';
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        field += line[pos++];
      }
      // Spaces may follow the closing quote; anything else stays with the field.
      size_t end = line.find(separator, pos);
      std::string_view after = line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
      // So "a" b gives the field ab.
      field += trimmed(after);
      fields->push_back(std::move(field));
      if (end == std::string_view::npos) return true;
      pos = end + 1;
      continue;
    }
    size_t end = line.find(separator, pos);
    fields->push_back(std::string(trimmed(line.substr(pos, end == std::string_view::npos ? end : end - pos))));
    if (end == std::string_view::npos) return true;
    // After a separator at the end of the line pos equals line.size(), which substr allows: "a;"
    // gives two fields, the second one empty.
    pos = end + 1;
  }
}

// The name without its last extension ("a.b.txt" -> "a.b"); the name itself
// when it has none.
std::string_view withoutExtension(std::string_view name) {
  size_t dot = name.rfind('.');
  // A name whose only dot comes first, such as .txt, is kept whole rather than becoming empty.
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

AreaReading readAreaText(std::string_view text, double* areaHa) {
  text = trimmed(text);
  std::string number(text);
  size_t marks = 0;
  // Comma and point both count as the decimal mark: 0,5 becomes 0.5, while 1.234,5 has two marks
  // and is no number.
  for (char& c : number) {
    if (c == ',' || c == '.') {
      c = '.';
      ++marks;
    } else if (!((c >= '0' && c <= '9') || c == 'e' || c == 'E' || c == '-' || c == '+')) {
      return AreaReading::NoNumber;  // "inf", "nan", "0x1p3", spaces inside
    }
  }
  if (number.empty() || marks > 1) return AreaReading::NoNumber;
  double value = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // Checked before the range error, since from_chars also moves end past a number it cannot
  // represent. A leading plus is not accepted by from_chars, so +0.5 ends here as no number.
  if (end != number.data() + number.size()) return AreaReading::NoNumber;
  if (error == std::errc::result_out_of_range) return AreaReading::OutOfRange;  // 1e-400, 1e400
  if (error != std::errc()) return AreaReading::NoNumber;
  // A subnormal or a value below 1 m² is no plot's area; neither is one
  // that would make every t/ha value Inf or 0.
  if (!(std::isnormal(value) && value >= SmallestAreaHa && value <= LargestAreaHa)) return AreaReading::OutOfRange;
  *areaHa = value;
  return AreaReading::Area;
}

AreaTableReader::AreaTableReader(const std::vector<std::string>& fileNames, const std::vector<std::string>& plotNames)
    : fileNames_(fileNames) {
  assignment_.areaHa.assign(fileNames.size(), 0.0);
  assignment_.line.assign(fileNames.size(), 0);
  for (size_t file = 0; file < fileNames.size(); ++file) {
    byFileName_.emplace(fileNames[file], file);
    // Files that differ only in their extension share a stem, so a row with just that stem finds
    // both and is reported as ambiguous.
    byStem_.emplace(std::string(withoutExtension(fileNames[file])), file);
    if (file < plotNames.size()) byPlotName_.emplace(plotNames[file], file);
  }
}

void AreaTableReader::add(std::string_view bytes) {
  lines_.feed(bytes, [this](const TableLine& line) { takeLine(line); });
}

void AreaTableReader::finish() {
  lines_.finish([this](const TableLine& line) { takeLine(line); });
  // Rows that match no file still count as good, so a table made only of such rows is not reported
  // as empty.
  if (goodRows_ == 0 && problemCount_ == 0) problem({AreaProblemKind::NoRows, 0, ""});
  assignment_.missing.clear();
  for (size_t file = 0; file < fileNames_.size(); ++file) {
    // Line numbers start at 1, so 0 means that no row was assigned.
    if (assignment_.line[file] == 0) assignment_.missing.push_back(file);
  }
}

void AreaTableReader::problem(AreaProblem problem) {
  if (problems_.size() < ProblemsKept) problems_.push_back(std::move(problem));
  // The count goes on after the list is full, so it tells the true number of problems.
  ++problemCount_;
}

void AreaTableReader::takeLine(const TableLine& tableLine) {
  const int64_t lineNumber = tableLine.number;
  std::string_view bytes = tableLine.text;
  if (lineNumber == 1 && bytes.starts_with(ByteOrderMark)) bytes.remove_prefix(ByteOrderMark.size());
  if (tableLine.tooLong) {
    // An overlong line uses up the header's place too, so the next line is read as a row.
    header_ = false;
    problem({AreaProblemKind::TooLong, lineNumber, asUtf8(bytes, true)});
    return;
  }
  const std::string text = asUtf8(bytes);
  std::string_view line = text;
  if (trimmed(line).empty()) return;
  std::vector<std::string> fields;
  if (header_) {
    header_ = false;
    // The header alone sets the separator for all rows. A semicolon wins over a comma, so that 0,5
    // can stay one field.
    separator_ = line.find(';') != std::string_view::npos ? ';' : ',';
    double area = 0;
    // A first line whose second field looks like a number, even one out of range, is taken for a
    // row. It is reported and its area is not used.
    if (splitFields(line, separator_, &fields) && fields.size() == 2 &&
        readAreaText(fields[1], &area) != AreaReading::NoNumber) {
      problem({AreaProblemKind::NoHeader, lineNumber, shortened(fields[0])});
    }
    return;
  }
  if (!splitFields(line, separator_, &fields)) {
    problem({AreaProblemKind::OpenQuote, lineNumber, ""});
    return;
  }
  if (fields.size() != 2) {
    problem({AreaProblemKind::FieldCount, lineNumber, "", static_cast<int64_t>(fields.size())});
    return;
  }
  takeRow(fields[0], fields[1], lineNumber);
}

void AreaTableReader::takeRow(const std::string& name, std::string_view areaText, int64_t line) {
  double area = 0;
  // Name and area are both checked before returning, so one row can report two problems.
  bool good = true;
  if (name.empty()) {
    problem({AreaProblemKind::EmptyName, line, ""});
    good = false;
  }
  switch (readAreaText(areaText, &area)) {
    case AreaReading::Area:
      break;
    case AreaReading::NoNumber:
      problem({AreaProblemKind::BadArea, line, shortened(trimmed(areaText))});
      good = false;
      break;
    case AreaReading::OutOfRange:
      problem({AreaProblemKind::AreaOutOfRange, line, shortened(trimmed(areaText))});
      good = false;
      break;
  }
  if (!good) return;
  ++goodRows_;
  // The files the row names: by file name, else by the name without the
  // extension, else by the plot name.
  auto [first, last] = byFileName_.equal_range(name);
  // A later index is asked only when the earlier one finds nothing, so an exact file name wins
  // over another file's equal stem.
  if (first == last) std::tie(first, last) = byStem_.equal_range(name);
  if (first == last) std::tie(first, last) = byPlotName_.equal_range(name);
  if (first == last) {
    // A row without a file is not a problem; it is only counted, and the first UnusedRowsKept are
    // listed.
    if (assignment_.unusedRows.size() < UnusedRowsKept) assignment_.unusedRows.push_back({line, shortened(name)});
    ++assignment_.unused;
    return;
  }
  if (std::next(first) != last) {
    AreaProblem ambiguous{AreaProblemKind::Ambiguous, line, shortened(name)};
    for (auto at = first; at != last; ++at) {
      if (ambiguous.files.size() < FilesNamed) ambiguous.files.push_back(fileNames_[at->second]);
      ++ambiguous.count;
    }
    problem(std::move(ambiguous));
    return;
  }
  const size_t file = first->second;
  // The first row keeps the file. Plot_2 and Plot_2.txt can mean the same file, so the problem
  // names both lines.
  if (assignment_.line[file] != 0) {
    problem({AreaProblemKind::TwoRows, line, fileNames_[file], 0, assignment_.line[file]});
    return;
  }
  assignment_.line[file] = line;
  assignment_.areaHa[file] = area;
}

}  // namespace biomasse
