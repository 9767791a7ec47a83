// The usual-line path of parseTreeLine (tree_line.h), in a header so that it
// is compiled into the loop over a file's lines. Included by tree_line.h only.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// What the number reader gives for tenths / 10: rounded to double, then to
// single, then widened. Over 0 to TenthsCount - 1 the product with 0.1,
// rounded to single, is that value every time (the compiler checks each),
// and a multiplication is cheaper than a division.
inline double tenthsValue(int32_t tenths) { return static_cast<double>(static_cast<float>(tenths * 0.1)); }
consteval bool tenthsByProduct() {
  for (int32_t tenths = 0; tenths < TenthsCount; ++tenths) {
    if (static_cast<float>(tenths * 0.1) != static_cast<float>(tenths / 10.0)) return false;
  }
  return true;
}
static_assert(tenthsByProduct());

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
  *value = tenthsValue(tenths);
  *tenthsRead = tenths;
  return true;
}

// The fields of a line long enough that no cut is shortened: each cut
// starts at a fixed offset; a field of usual shape is read there, any other
// by the number reader.
inline int32_t usualPeriod(std::string_view line) {
  int32_t value;
  return usualInteger<PeriodWidth>(line.data(), &value) ? value : periodField(line);
}
inline int32_t usualFst(std::string_view line) {
  int32_t value;
  return usualInteger<FstWidth>(line.data() + line.size() - FstFromEnd, &value) ? value : fstField(line);
}
inline int32_t usualDead(std::string_view line) {
  int32_t value;
  return usualInteger<DeadWidth>(line.data() + line.size() - DeadFromEnd, &value) ? value : deadField(line);
}
// The species group, the diameter and the height.
inline void usualMeasures(std::string_view line, TreeLine& tree) {
  const char* start = line.data();
  const char* end = start + line.size();
  const char species = start[SpeciesColumn - 1];
  tree.speciesGroup = isDigit(species) ? species - '0' : speciesField(line);
  if (!usualTenths(start + DiameterLastColumn - DiameterWidth, &tree.diameter, &tree.diameterTenths)) {
    tree.diameter = diameterField(line);
  }
  if (!usualTenths(end - HeightFromEnd, &tree.height, &tree.heightTenths)) tree.height = heightField(line);
}

inline TreeLine parseUsualLine(std::string_view line) {
  TreeLine tree;
  tree.period = usualPeriod(line);
  usualMeasures(line, tree);
  tree.fstFlag = usualFst(line);
  tree.deadFlag = usualDead(line);
  return tree;
}

}  // namespace detail

inline TreeLine parseTreeLine(std::string_view line) {
  if (UseFastPaths && line.size() >= FieldsFromEnd && line.size() >= FieldsFromStart) {
    return detail::parseUsualLine(line);
  }
  return detail::parseAnyLine(line);
}

namespace detail {

// The Width bytes at cut as one number, its top bytes zero.
template <int Width>
inline uint64_t fieldText(const char* cut) {
  static_assert(Width < 8);
  uint64_t word;
  std::memcpy(&word, cut, 8);  // the line goes on after the cut (see read)
  if constexpr (std::endian::native == std::endian::big) return word >> (8 * (8 - Width));
  return word & ((uint64_t{1} << (8 * Width)) - 1);
}

// The value of a remembered text, or of a new one by read(), which replaces
// the older text.
template <int Width, typename Read>
inline int32_t rememberedField(uint64_t (&texts)[2], int32_t (&values)[2], const char* cut, Read read) {
  const uint64_t text = fieldText<Width>(cut);
  const bool first = text == texts[0];
  if (!first && text != texts[1]) [[unlikely]] {
    texts[1] = texts[0];
    values[1] = values[0];
    texts[0] = text;
    values[0] = read();
    return values[0];
  }
  return first ? values[0] : values[1];
}

}  // namespace detail

[[gnu::always_inline]] inline TreeLine TreeLineReader::read(std::string_view line) {
  // Each remembered field is followed by at least two more bytes of the
  // line, which fieldText reads with it.
  static_assert(FieldsFromEnd >= FstFromEnd && FstFromEnd - FstWidth >= 2 && DeadFromEnd - DeadWidth >= 2);
  if (!UseFastPaths || line.size() < FieldsFromEnd || line.size() < FieldsFromStart) return parseTreeLine(line);
  using namespace detail;
  const char* end = line.data() + line.size();
  TreeLine tree;
  tree.period = rememberedField<PeriodWidth>(period_.texts, period_.values, line.data(),
                                             [&] { return usualPeriod(line); });
  usualMeasures(line, tree);
  tree.fstFlag = rememberedField<FstWidth>(fst_.texts, fst_.values, end - FstFromEnd, [&] { return usualFst(line); });
  tree.deadFlag = rememberedField<DeadWidth>(dead_.texts, dead_.values, end - DeadFromEnd,
                                             [&] { return usualDead(line); });
  return tree;
}

}  // namespace biomasse
