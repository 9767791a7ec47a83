/*
 * Checks arguments that arrive as numbers and strings, and builds an area table from names and
 * areas. The check functions return an empty string when the value is accepted and otherwise the
 * message to show; those with an output parameter write it only on success. Areas take a detour
 * through text, so that they meet the same parser as written ones.
 */
#include "embed/arguments.h"

#include <charconv>
#include <cmath>
#include <set>

#include "input/area_table.h"
#include "output/csv_text.h"
#include "run/batch.h"
#include "run/messages.h"

namespace biomasse {

namespace {

// A number as the messages show what was given: "Inf", "NaN", "1e+20", "2.5".
std::string given(double value) { return csvNumber(value); }

// NaN and the infinities fail the first test. 2.5 fails the second, as its floor is 2.
bool isWhole(double value, double min, double max) {
  return std::isfinite(value) && value == std::floor(value) && value >= min && value <= max;
}

// The area as a decimal number without exponent, all its digits: the text
// an area table holds for it, which reads back as the very value.
std::string decimalText(double value) {
  // Without an exponent the largest double needs 309 digits and the smallest about 326 characters,
  // so both fit.
  char text[1100];
  auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return error == std::errc() ? std::string(text, end) : given(value);
}

// The area as --flaeche takes it; the same grammar and bounds.
bool takesArea(double value, double* areaHa) {
  if (!std::isfinite(value)) return false;
  // The comparison refuses an area that the parser would accept but read as a different number.
  return readArea(decimalText(value), areaHa) && *areaHa == value;
}

}  // namespace

std::string checkMaxFiles(const std::string& argument, double value, int64_t* maxFiles) {
  // The range is checked before the cast, because converting a double that does not fit the
  // integer type is undefined behaviour.
  if (!isWhole(value, 0, LargestWholeArgument)) {
    return messages::usageBadValue(argument, messages::usageWholeNumber(0, int64_t{1} << 53), given(value));
  }
  *maxFiles = static_cast<int64_t>(value);
  return "";
}

std::string checkJobs(const std::string& argument, double value, int* jobs) {
  if (!isWhole(value, 1, MaxJobs)) {
    return messages::usageBadValue(argument, messages::usageWholeNumber(1, MaxJobs), given(value));
  }
  *jobs = static_cast<int>(value);
  return "";
}

std::string checkPrecision(const std::string& argument, const std::string& text, Precision* precision) {
  if (text == "legacy" || text == "double") {
    *precision = text == "double" ? Precision::Double : Precision::Legacy;
    return "";
  }
  return messages::usageBadValue(argument, messages::usageOneOf({"legacy", "double"}), text);
}

std::string checkTableForm(const std::string& argument, const std::string& text, MemoryTable* table) {
  if (text == "wide" || text == "long") {
    *table = text == "long" ? MemoryTable::Long : MemoryTable::Wide;
    return "";
  }
  return messages::usageBadValue(argument, messages::usageOneOf({"wide", "long"}), text);
}

std::string checkArea(const std::string& argument, double value, double* areaHa) {
  double area = 0;
  if (!takesArea(value, &area)) return messages::usageBadValue(argument, messages::usageArea(), given(value));
  *areaHa = area;
  return "";
}

// Stops at the first bad entry. Entries are numbered from 1 in the messages, and names are
// compared byte by byte, so "Wald" and "wald" are two names.
std::string checkAreasByName(const std::string& argument, const std::vector<std::pair<std::string, double>>& areas) {
  if (areas.empty()) return messages::areasByNameEmpty(argument);
  std::set<std::string> seen;
  for (size_t i = 0; i < areas.size(); ++i) {
    const auto& [name, area] = areas[i];
    const int64_t entry = static_cast<int64_t>(i) + 1;
    // Also true for an empty name, in which nothing is found either.
    if (name.find_first_not_of(" \t") == std::string::npos) return messages::areaNameEmpty(argument, entry);
    if (name.find_first_of("\r\n") != std::string::npos) return messages::areaNameLineBreak(argument, entry);
    if (!seen.insert(name).second) return messages::areaNameRepeated(argument, name);
    double taken = 0;
    if (!takesArea(area, &taken)) return messages::areaOfNameBad(argument, name, given(area));
  }
  return "";
}

std::string checkAreaTablePath(const std::string& argument, const std::string& path) {
  if (path.empty()) return messages::usageBadValue(argument, messages::usageFileName(false), path);
  return "";
}

std::string areaTableText(const std::vector<std::pair<std::string, double>>& areas) {
  std::string text = "Name;Flaeche_ha\n";
  for (const auto& [name, area] : areas) {
    text += '"';
    for (char c : name) text += c == '"' ? std::string("\"\"") : std::string(1, c);
    text += "\";";
    // The same text that takesArea tested, so the table holds what was checked.
    text += decimalText(area);
    text += '\n';
  }
  return text;
}

}  // namespace biomasse
