#include "input/tree_line.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/core.h"
#include "input/field_cuts.h"
#include "input/number_reader.h"

namespace biomasse {

namespace {

static_assert(FieldsFromStart >= PeriodWidth && FieldsFromStart >= SpeciesColumn);
static_assert(FieldsFromEnd >= FstFromEnd && FieldsFromEnd >= DeadFromEnd);

// The cuts, as the line format defines them.
std::string_view periodCut(std::string_view line) { return leftPart(line, PeriodWidth); }
std::string_view speciesCut(std::string_view line) { return charAt(line, SpeciesColumn); }
std::string_view diameterCut(std::string_view line) {
  return rightPart(leftPart(line, DiameterLastColumn), DiameterWidth);
}
std::string_view heightCut(std::string_view line) { return leftPart(rightPart(line, HeightFromEnd), HeightWidth); }
std::string_view fstCut(std::string_view line) { return leftPart(rightPart(line, FstFromEnd), FstWidth); }
std::string_view deadCut(std::string_view line) { return leftPart(rightPart(line, DeadFromEnd), DeadWidth); }

int32_t integerField(std::string_view cut) { return truncateToInt32(leadingNumber(cut)); }
double realField(std::string_view cut) { return static_cast<double>(leadingNumber(cut)); }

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
constexpr auto TenthsValues = [] {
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
TreeLine parseUsualLine(std::string_view line) {
  const char* start = line.data();
  const char* end = start + line.size();
  TreeLine tree;
  if (!usualInteger<PeriodWidth>(start, &tree.period)) tree.period = integerField(periodCut(line));
  const char species = start[SpeciesColumn - 1];
  tree.speciesGroup = isDigit(species) ? species - '0' : integerField(speciesCut(line));
  if (!usualTenths(start + DiameterLastColumn - DiameterWidth, &tree.diameter, &tree.diameterTenths)) {
    tree.diameter = realField(diameterCut(line));
  }
  if (!usualTenths(end - HeightFromEnd, &tree.height, &tree.heightTenths)) tree.height = realField(heightCut(line));
  if (!usualInteger<FstWidth>(end - FstFromEnd, &tree.fstFlag)) tree.fstFlag = integerField(fstCut(line));
  if (!usualInteger<DeadWidth>(end - DeadFromEnd, &tree.deadFlag)) tree.deadFlag = integerField(deadCut(line));
  return tree;
}

}  // namespace

TreeLine parseTreeLine(std::string_view line) {
  if (UseFastPaths && line.size() >= FieldsFromEnd && line.size() >= FieldsFromStart) return parseUsualLine(line);
  TreeLine tree;
  tree.period = integerField(periodCut(line));
  tree.speciesGroup = integerField(speciesCut(line));
  tree.diameter = realField(diameterCut(line));
  tree.height = realField(heightCut(line));
  tree.fstFlag = integerField(fstCut(line));
  tree.deadFlag = integerField(deadCut(line));
  return tree;
}

}  // namespace biomasse
