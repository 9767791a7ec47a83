/*
 * Turns the bytes of a two-column table of names and areas into entries, then matches those
 * entries to a run's files. parseAreaTable decodes the text, splits each line with splitFields and
 * checks the area with readArea; a bad row is left out and reported in the problem list while
 * parsing goes on. assignAreas takes the finished table and looks up each file by name, noting
 * files without an area and counting rows that no file used.
 */
#include "input/area_table.h"

#include <charconv>
#include <cmath>
#include <map>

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

// The choice holds for the whole text: a single invalid UTF-8 sequence makes all of it be read as
// Windows-1252. The mark is removed first, or it would stick to the first field.
std::string asUtf8(std::string_view bytes) {
  if (bytes.starts_with(ByteOrderMark)) bytes.remove_prefix(ByteOrderMark.size());
  return isValidUtf8(bytes) ? std::string(bytes) : windows1252ToUtf8(bytes);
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
    std::string_view lead = rest.substr(0, rest.find_first_not_of(" \t"));
    // When only blanks are left, lead is as long as rest, and the size test keeps the index inside
    // the line.
    if (lead.size() < rest.size() && rest[lead.size()] == '"') {
      pos += lead.size() + 1;
      for (;;) {
        if (pos >= line.size()) return false;
        if (line[pos] == '"') {
          // A doubled quote inside quotes stands for one quote: "a""b" gives a"b.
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
      field += trimmed(after);
      fields->push_back(std::move(field));
      if (end == std::string_view::npos) return true;
      pos = end + 1;
      continue;
    }
    size_t end = line.find(separator, pos);
    // A separator at the end of the line leads to one more pass with pos at line.size(), so "a;"
    // gives two fields, the second empty.
    fields->push_back(std::string(trimmed(line.substr(pos, end == std::string_view::npos ? end : end - pos))));
    if (end == std::string_view::npos) return true;
    pos = end + 1;
  }
}

// The name without its last extension ("a.b.txt" -> "a.b"); the name itself
// when it has none.
std::string_view withoutExtension(std::string_view name) {
  size_t dot = name.rfind('.');
  // A dot at the start does not count as an extension: ".txt" stays whole.
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

// Accepts a comma or a point as the decimal mark, but only one mark in all: "12,5" gives 12.5,
// while "1.234,5" is refused. *areaHa is written only on success.
bool readArea(std::string_view text, double* areaHa) {
  text = trimmed(text);
  std::string number(text);
  size_t marks = 0;
  for (char& c : number) {
    if (c == ',' || c == '.') {
      c = '.';
      ++marks;
    } else if (!((c >= '0' && c <= '9') || c == 'e' || c == 'E' || c == '-' || c == '+')) {
      return false;  // "inf", "nan", "0x1p3", spaces inside
    }
  }
  if (number.empty() || marks > 1) return false;
  double value = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // from_chars stops at the first character it cannot use, so "12-3" is caught only by comparing
  // end with the end of the text.
  if (error != std::errc() || end != number.data() + number.size()) return false;
  if (!(std::isfinite(value) && value > 0)) return false;
  *areaHa = value;
  return true;
}

AreaTable parseAreaTable(std::string_view bytes, std::vector<AreaProblem>* problems) {
  problems->clear();
  AreaTable table;
  const std::string text = asUtf8(bytes);
  char separator = ',';
  bool header = true;
  std::map<std::string, int64_t> firstLineOf;
  std::vector<std::string> fields;
  int64_t lineNumber = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    // Blank lines count too, so reported numbers match the lines of the file.
    ++lineNumber;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (trimmed(line).empty()) continue;
    if (header) {
      header = false;
      // The header alone decides the separator for all rows. A semicolon wins, which leaves the
      // comma free as a decimal mark in rows such as "A;12,5".
      separator = line.find(';') != std::string_view::npos ? ';' : ',';
      double area = 0;
      // A first line that reads as a name and a valid area is probably data. It is reported, but
      // still skipped as the header.
      if (splitFields(line, separator, &fields) && fields.size() == 2 && readArea(fields[1], &area)) {
        problems->push_back({AreaProblemKind::NoHeader, lineNumber, fields[0], 0, 0});
      }
      continue;
    }
    if (!splitFields(line, separator, &fields)) {
      problems->push_back({AreaProblemKind::OpenQuote, lineNumber, "", 0, 0});
      continue;
    }
    if (fields.size() != 2) {
      problems->push_back({AreaProblemKind::FieldCount, lineNumber, "", static_cast<int64_t>(fields.size()), 0});
      continue;
    }
    AreaEntry entry{fields[0], 0, lineNumber};
    bool good = true;
    if (entry.name.empty()) {
      problems->push_back({AreaProblemKind::EmptyName, lineNumber, "", 0, 0});
      good = false;
    } else if (auto [found, added] = firstLineOf.emplace(entry.name, lineNumber); !added) {
      // found is the entry already in the map, so a third occurrence also refers to the first
      // line. A name is registered even if its own area turns out bad.
      problems->push_back({AreaProblemKind::DuplicateName, lineNumber, entry.name, 0, found->second});
      good = false;
    }
    // Checked even when the name has failed, so one row can report two problems.
    if (!readArea(fields[1], &entry.areaHa)) {
      problems->push_back({AreaProblemKind::BadArea, lineNumber, fields[1], 0, 0});
      good = false;
    }
    if (good) table.entries.push_back(std::move(entry));
  }
  // Reported only when nothing else explains the empty table, as with an empty file or a header
  // alone.
  if (table.entries.empty() && problems->empty()) problems->push_back({AreaProblemKind::NoRows, 0, "", 0, 0});
  return table;
}

AreaAssignment assignAreas(const AreaTable& table, const std::vector<std::string>& fileNames,
                           const std::vector<std::string>& plotNames) {
  // The keys are views into table.entries, which must stay unchanged while the map is in use.
  std::map<std::string_view, size_t> byName;
  for (size_t i = 0; i < table.entries.size(); ++i) byName.emplace(table.entries[i].name, i);
  std::vector<bool> used(table.entries.size(), false);
  AreaAssignment assignment;
  assignment.areaHa.assign(fileNames.size(), 0.0);
  for (size_t file = 0; file < fileNames.size(); ++file) {
    auto found = byName.find(fileNames[file]);
    // The full file name goes first, then the name without its extension, then the plot name;
    // plotNames may be shorter than fileNames.
    if (found == byName.end()) found = byName.find(withoutExtension(fileNames[file]));
    if (found == byName.end() && file < plotNames.size()) found = byName.find(plotNames[file]);
    if (found == byName.end()) {
      // The file's area stays 0.0, so missing has to be consulted before the areas are used.
      assignment.missing.push_back(file);
      continue;
    }
    assignment.areaHa[file] = table.entries[found->second].areaHa;
    // Several files may share one row; it then counts as used once.
    used[found->second] = true;
  }
  for (bool taken : used) assignment.unused += taken ? 0 : 1;
  return assignment;
}

}  // namespace biomasse
