#include "output/number_format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/core.h"

#include "input/powers_of_ten.h"

namespace biomasse {

namespace {

constexpr uint64_t SignBit = uint64_t{1} << 63;
constexpr uint64_t ExponentBits = 0x7ff0000000000000ULL;
constexpr uint64_t MantissaBits = 0x000fffffffffffffULL;
constexpr uint64_t QuietBit = uint64_t{1} << 51;

constexpr int SignificantDigits = 6;
constexpr int ExpandedDigits = 17;

char* writeNonFinite(char* p, uint64_t bits) {
  if (bits & SignBit) *p++ = '-';
  const uint64_t mantissa = bits & MantissaBits;
  const std::string_view text = mantissa == 0                 ? std::string_view("1.#INF")
                                : (mantissa & ~QuietBit) == 0 ? std::string_view("1.#IND")
                                                              : std::string_view("1.#QNAN");
  return std::copy(text.begin(), text.end(), p);
}

// Reads the 17 digits and the decimal exponent of std::to_chars' scientific
// form "[-]d.dddddddddddddddde[+-]xx[x]".
void splitExpansion(const char* text, const char* end, char (&digits)[ExpandedDigits], int& exponent) {
  const char* p = text;
  if (*p == '-') ++p;
  digits[0] = *p++;
  ++p;  // the decimal point
  for (int i = 1; i < ExpandedDigits; ++i) digits[i] = *p++;
  ++p;  // 'e'
  bool negative = *p++ == '-';
  int e = 0;
  std::from_chars(p, end, e);
  exponent = negative ? -e : e;
}

// Rounds the 17-digit expansion to six digits: a 7th digit of 5 or more rounds
// up, carrying into a new leading digit when all six are 9.
void roundToSixDigits(char (&digits)[ExpandedDigits], int& exponent) {
  if (digits[SignificantDigits] < '5') return;
  int i = SignificantDigits - 1;
  while (i >= 0 && digits[i] == '9') digits[i--] = '0';
  if (i >= 0) {
    ++digits[i];
  } else {
    digits[0] = '1';
    ++exponent;
  }
}

// Number of the six digits left once trailing zeros are dropped, at least
// `minimum`.
int keptDigits(const char (&digits)[ExpandedDigits], int minimum) {
  int n = SignificantDigits;
  while (n > minimum && digits[n - 1] == '0') --n;
  return n;
}

char* writeFixed(char* p, const char (&digits)[ExpandedDigits], int exponent) {
  if (exponent >= 0) {
    int integerDigits = exponent + 1;
    int n = keptDigits(digits, integerDigits);
    for (int i = 0; i < integerDigits; ++i) *p++ = digits[i];
    if (n > integerDigits) {
      *p++ = '.';
      for (int i = integerDigits; i < n; ++i) *p++ = digits[i];
    }
  } else {
    int n = keptDigits(digits, 1);
    *p++ = '0';
    *p++ = '.';
    for (int i = -1; i > exponent; --i) *p++ = '0';
    for (int i = 0; i < n; ++i) *p++ = digits[i];
  }
  return p;
}

char* writeScientific(char* p, const char (&digits)[ExpandedDigits], int exponent) {
  int n = keptDigits(digits, 1);
  *p++ = digits[0];
  if (n > 1) {
    *p++ = '.';
    for (int i = 1; i < n; ++i) *p++ = digits[i];
  }
  *p++ = 'e';
  *p++ = exponent < 0 ? '-' : '+';
  unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  // A double's decimal exponent has at most three digits.
  *p++ = static_cast<char>('0' + magnitude / 100);
  *p++ = static_cast<char>('0' + magnitude / 10 % 10);
  *p++ = static_cast<char>('0' + magnitude % 10);
  return p;
}

// a * b as the exact sum p + e (Veltkamp and Dekker), for |a * b| far from
// overflow and underflow; plain double operations only.
inline void exactProduct(double a, double b, double& p, double& e) {
  constexpr double Split = 134217729.0;  // 2^27 + 1
  p = a * b;
  double ta = Split * a, aHigh = ta - (ta - a), aLow = a - aHigh;
  double tb = Split * b, bHigh = tb - (tb - b), bLow = b - bHigh;
  e = ((aHigh * bHigh - p) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
}

// The six digits the 17-digit expansion rounds to, found without writing the
// expansion: y = |value| * 10^(5 - X), kept as yHigh + yLow with an error far
// below 1e-15 (exact for the multiplication, one tiny rounding for the
// division). The expansion scaled the same way is within 5e-12 of the exact y,
// so unless y lies within 1e-9 of a rounding turn (k + 0.5) or of the ends of
// [1e5, 1e6), rounding y half up gives the same six digits. Returns false
// where that is not certain; the caller then writes the expansion.
bool sixDigitsQuickly(double value, uint32_t& six, int& exponent) {
  constexpr double Margin = 1e-9;
  const double magnitude = std::fabs(value);
  const int binaryExponent = static_cast<int>((std::bit_cast<uint64_t>(value) >> 52) & 0x7ff) - 1023;
  if (binaryExponent < -56 || binaryExponent > 56) return false;  // keeps X within [-17, 17]
  int x = (binaryExponent * 30103) / 100000;                      // about log10 of the value, off by at most one
  if (binaryExponent < 0) --x;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int scale = 5 - x;
    if (scale <= -ExactPowersOfTen || scale >= ExactPowersOfTen) return false;
    double yHigh, yLow;
    if (scale >= 0) {
      exactProduct(magnitude, PowersOfTen[scale], yHigh, yLow);
    } else {
      const double divisor = PowersOfTen[-scale];
      double p, e;
      yHigh = magnitude / divisor;
      exactProduct(yHigh, divisor, p, e);
      yLow = ((magnitude - p) - e) / divisor;
    }
    const double y = yHigh + yLow;
    if (y < 1e5) {
      if (y > 1e5 - Margin) return false;
      --x;
      continue;
    }
    if (y >= 1e6) {
      if (y < 1e6 + Margin) return false;
      ++x;
      continue;
    }
    if (y < 1e5 + Margin) return false;
    // The nearest whole number to y, by the addition of 1.5 * 2^52.
    const double nearest = (yHigh + 6755399441055744.0) - 6755399441055744.0;
    const double rest = (yHigh - nearest) + yLow;
    if (std::fabs(std::fabs(rest) - 0.5) < Margin) return false;
    uint32_t n = static_cast<uint32_t>(nearest);
    if (rest > 0.5) ++n;
    if (rest < -0.5) --n;
    if (n == 1000000) {
      n = 100000;
      ++x;
    }
    six = n;
    exponent = x;
    return true;
  }
  return false;
}

// The six digits as one number, 100000 to 999999.
uint32_t sixDigitsOf(const char (&digits)[ExpandedDigits]) {
  uint32_t n = 0;
  for (int i = 0; i < SignificantDigits; ++i) n = n * 10 + static_cast<uint32_t>(digits[i] - '0');
  return n;
}

void digitsOf(uint32_t six, char (&digits)[ExpandedDigits]) {
  for (int i = SignificantDigits - 1; i >= 0; --i, six /= 10) digits[i] = static_cast<char>('0' + six % 10);
  for (int i = SignificantDigits; i < ExpandedDigits; ++i) digits[i] = '0';
}

// writeFixed for the six digits of one number, without loops: the digits
// are made as the bytes of one word (the first in the lowest byte, as
// little-endian machines store it), the trailing zeros found in it, and the
// text put together by overlapping copies of whole words, so that out needs
// NumberBufferLength bytes.
constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Two digits as they lie in memory, as a number.
uint64_t digitPair(uint32_t twoDigits) {
  uint16_t pair;
  std::memcpy(&pair, DigitPairs + 2 * twoDigits, 2);
  return pair;
}

// (Put together in a register: bytes stored one pair at a time and read as
// one word would wait for the stores.)
uint64_t digitWord(uint32_t six) {
  return digitPair(six / 10000) | digitPair(six / 100 % 100) << 16 | digitPair(six % 100) << 32;
}

char* writeFixedByWords(char* p, uint32_t six, int exponent) {
  const uint64_t word = digitWord(six);
  // The digits kept: up to the last that is not '0' (the first never is).
  const uint64_t nonZero = word ^ 0x0000303030303030ULL;
  const int kept = (63 - std::countl_zero(nonZero)) / 8 + 1;
  if (exponent >= 0) {
    const int integerDigits = exponent + 1;
    std::memcpy(p, &word, 8);
    if (kept <= integerDigits) return p + integerDigits;
    p[integerDigits] = '.';
    const uint64_t fraction = word >> (8 * integerDigits);
    std::memcpy(p + integerDigits + 1, &fraction, 8);
    return p + kept + 1;
  }
  std::memcpy(p, "0.000000", 8);
  std::memcpy(p + 1 - exponent, &word, 8);
  return p + 1 - exponent + kept;
}

constexpr bool littleEndian = std::endian::native == std::endian::little;

}  // namespace

DecimalForm decimalForm(double value) {
  DecimalForm form{value, 0, 0};
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  if ((bits & ~SignBit) == 0 || (bits & ExponentBits) == ExponentBits) return form;
  if (!sixDigitsQuickly(value, form.six, form.exponent)) {
    // "-d.dddddddddddddddde-xxx" needs 24 characters.
    char expansion[32];
    char digits[ExpandedDigits];
    std::to_chars_result expanded = std::to_chars(expansion, expansion + sizeof expansion, value,
                                                  std::chars_format::scientific, ExpandedDigits - 1);
    splitExpansion(expansion, expanded.ptr, digits, form.exponent);
    roundToSixDigits(digits, form.exponent);
    form.six = sixDigitsOf(digits);
  }
  return form;
}

char* writeForm(char* out, const DecimalForm& form) {
  const uint64_t bits = std::bit_cast<uint64_t>(form.value);
  char* p = out;
  if ((bits & ~SignBit) == 0) {  // zero, by far the most frequent value
    if (bits & SignBit) *p++ = '-';
    *p++ = '0';
    return p;
  }
  if ((bits & ExponentBits) == ExponentBits) return writeNonFinite(p, bits);
  if (bits & SignBit) *p++ = '-';
  const bool fixed = form.exponent >= -4 && form.exponent < SignificantDigits;
  if (UseFastPaths && littleEndian && fixed) return writeFixedByWords(p, form.six, form.exponent);
  char digits[ExpandedDigits];
  digitsOf(form.six, digits);
  if (fixed) return writeFixed(p, digits, form.exponent);
  return writeScientific(p, digits, form.exponent);
}

char* writeNumber(char* out, double value) { return writeForm(out, decimalForm(value)); }

void appendNumber(std::string& out, double value) {
  char text[NumberBufferLength];
  out.append(text, static_cast<size_t>(writeNumber(text, value) - text));
}

std::string formatNumber(double value) {
  std::string text;
  appendNumber(text, value);
  return text;
}

std::string formatDisplayNumber(double value) { return formatNumber(static_cast<double>(static_cast<float>(value))); }

}  // namespace biomasse
