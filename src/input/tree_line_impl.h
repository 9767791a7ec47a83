// The usual-line path of parseTreeLine (tree_line.h), in a header so that it
// is compiled into the loop over a file's lines. Included by tree_line.h only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/core.h"

namespace biomasse {

namespace detail {

// The fields of a line of any length, cut and read by the number reader:
// what every unusual field falls back to (tree_line.cpp).
int32_t periodField(std::string_view line);
int32_t speciesField(std::string_view line);
double diameterField(std::string_view line);
double heightField(std::string_view line);
int32_t fstField(std::string_view line);
int32_t deadField(std::string_view line);
TreeLine parseAnyLine(std::string_view line);

// The usual shapes of the fields, read without the grammar. Each returns
// false for anything else, which then goes to the number reader; for what
// they accept both give the same value, bit for bit.
inline bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// A whole number as "%*d" writes it: blanks, one to seven digits, then
// blanks to the end of the cut (at most seven digits are exact as a single,
// so truncation gives the number itself).
template <int Width>
inline bool usualInteger(const char* cut, int32_t* value) {
  static_assert(Width <= 7);
  int i = 0;
  while (i < Width && cut[i] == ' ') ++i;
  if (i == Width || !isDigit(cut[i])) return false;
  int32_t n = 0;
  for (; i < Width && isDigit(cut[i]); ++i) n = n * 10 + (cut[i] - '0');
  for (; i < Width; ++i) {
    if (cut[i] != ' ') return false;
  }
  *value = n;
  return true;
}

// What the number reader gives for tenths / 10 (rounded to double, then to
// single, then widened), for 0.0 to 999.9, worked out by the compiler.
inline constexpr auto TenthsValues = [] {
  std::array<double, static_cast<size_t>(TenthsCount)> values{};
  for (int tenths = 0; tenths < TenthsCount; ++tenths) {
    values[static_cast<size_t>(tenths)] = static_cast<double>(static_cast<float>(tenths / 10.0));
  }
  return values;
}();

// A five-column "%5.1f" value from 0.0 to 999.9: "  d.d", " dd.d", "ddd.d".
inline bool usualTenths(const char* cut, double* value, int32_t* tenthsRead) {
  if (cut[3] != '.' || !isDigit(cut[2]) || !isDigit(cut[4])) return false;
  int tenths = (cut[2] - '0') * 10 + (cut[4] - '0');
  if (isDigit(cut[1])) {
    tenths += (cut[1] - '0') * 100;
    if (isDigit(cut[0])) {
      tenths += (cut[0] - '0') * 1000;
    } else if (cut[0] != ' ') {
      return false;
    }
  } else if (cut[1] != ' ' || cut[0] != ' ') {
    return false;
  }
  *value = TenthsValues[static_cast<size_t>(tenths)];
  *tenthsRead = tenths;
  return true;
}

// A line long enough that no cut is shortened: the cuts start at fixed offsets.
inline TreeLine parseUsualLine(std::string_view line) {
  const char* start = line.data();
  const char* end = start + line.size();
  TreeLine tree;
  if (!usualInteger<PeriodWidth>(start, &tree.period)) tree.period = periodField(line);
  const char species = start[SpeciesColumn - 1];
  tree.speciesGroup = isDigit(species) ? species - '0' : speciesField(line);
  if (!usualTenths(start + DiameterLastColumn - DiameterWidth, &tree.diameter, &tree.diameterTenths)) {
    tree.diameter = diameterField(line);
  }
  if (!usualTenths(end - HeightFromEnd, &tree.height, &tree.heightTenths)) tree.height = heightField(line);
  if (!usualInteger<FstWidth>(end - FstFromEnd, &tree.fstFlag)) tree.fstFlag = fstField(line);
  if (!usualInteger<DeadWidth>(end - DeadFromEnd, &tree.deadFlag)) tree.deadFlag = deadField(line);
  return tree;
}


}  // namespace detail

inline TreeLine parseTreeLine(std::string_view line) {
  if (UseFastPaths && line.size() >= FieldsFromEnd && line.size() >= FieldsFromStart) {
    return detail::parseUsualLine(line);
  }
  return detail::parseAnyLine(line);
}

}  // namespace biomasse
