#include "input/tree_line.h"

#include <cstdint>

#include "input/kit_strings.h"

namespace biomasse {

namespace {

// The fields of real tree lists are plain fixed-point numbers: blanks, maybe
// a minus, at most nine digits with maybe one ".", then a blank or the end of
// the cut. scanPlain reads exactly those and leaves everything else to
// leadingNumber; for what it reads both give the same value, bit for bit.
struct PlainNumber {
  uint32_t digits = 0;  // all digits, the point left out
  int count = 0;        // number of digits
  int fraction = 0;     // digits after the point
  bool negative = false;
};

constexpr double PowersOfTen[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

inline bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

inline bool scanPlain(std::string_view cut, PlainNumber* number) {
  const char* p = cut.data();
  const char* const end = p + cut.size();
  while (p != end && *p == ' ') ++p;
  if (p != end && *p == '-') {
    number->negative = true;
    ++p;
  }
  uint32_t digits = 0;
  int count = 0;
  for (; p != end && isDigit(*p) && count < 10; ++p, ++count) digits = digits * 10 + static_cast<uint32_t>(*p - '0');
  int fraction = 0;
  if (p != end && *p == '.') {
    for (++p; p != end && isDigit(*p) && count < 10; ++p, ++count, ++fraction) {
      digits = digits * 10 + static_cast<uint32_t>(*p - '0');
    }
  }
  if (count == 0 || count > 9 || (p != end && *p != ' ')) return false;
  number->digits = digits;
  number->count = count;
  number->fraction = fraction;
  return true;
}

// What leadingNumber gives for a plain number: the digits are exact as a
// double, and one division by an exact power of ten rounds correctly.
inline float plainValue(const PlainNumber& number) {
  double magnitude = static_cast<double>(number.digits);
  if (number.fraction > 0) magnitude /= PowersOfTen[number.fraction];
  return static_cast<float>(number.negative ? -magnitude : magnitude);
}

inline int32_t integerField(std::string_view cut) {
  PlainNumber number;
  if (!scanPlain(cut, &number)) return truncateToInt32(leadingNumber(cut));
  // Whole numbers of up to seven digits are exact as singles.
  if (number.fraction == 0 && number.count <= 7) {
    int32_t value = static_cast<int32_t>(number.digits);
    return number.negative ? -value : value;
  }
  return truncateToInt32(plainValue(number));
}

inline double realField(std::string_view cut) {
  PlainNumber number;
  if (!scanPlain(cut, &number)) return static_cast<double>(leadingNumber(cut));
  return static_cast<double>(plainValue(number));
}

}  // namespace

int32_t linePeriod(std::string_view line) { return integerField(leftPart(line, 6)); }

TreeLine parseTreeLine(std::string_view line) {
  TreeLine tree;
  tree.period = integerField(leftPart(line, 6));
  tree.speciesGroup = integerField(charAt(line, 17));
  tree.diameter = realField(rightPart(leftPart(line, 24), 5));
  tree.height = realField(leftPart(rightPart(line, 54), 5));
  tree.fstFlag = integerField(leftPart(rightPart(line, 24), 6));
  tree.deadFlag = integerField(leftPart(rightPart(line, 19), 6));
  return tree;
}

}  // namespace biomasse
