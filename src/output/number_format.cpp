#include "output/number_format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace biomasse {

namespace {

constexpr uint64_t SignBit = uint64_t{1} << 63;
constexpr uint64_t ExponentBits = 0x7ff0000000000000ULL;
constexpr uint64_t MantissaBits = 0x000fffffffffffffULL;
constexpr uint64_t QuietBit = uint64_t{1} << 51;

constexpr int SignificantDigits = 6;
constexpr int ExpandedDigits = 17;

void appendNonFinite(std::string& out, uint64_t bits) {
  if (bits & SignBit) out += '-';
  uint64_t mantissa = bits & MantissaBits;
  if (mantissa == 0) {
    out += "1.#INF";
  } else if ((mantissa & ~QuietBit) == 0) {
    out += "1.#IND";
  } else {
    out += "1.#QNAN";
  }
}

// Reads the 17 digits and the decimal exponent of std::to_chars' scientific
// form "[-]d.dddddddddddddddde[+-]xx[x]".
void splitExpansion(const char* text, const char* end, char (&digits)[ExpandedDigits],
                    int& exponent) {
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

// The six digits the 17-digit expansion rounds to, found without writing the
// expansion: y = |value| * 10^(5 - X) with an exact power of ten and one
// rounding in extended precision (relative error below 2^-64). The expansion
// scaled the same way is within 5e-12 of the exact y, so unless y lies
// within 1e-10 of a rounding turn (k + 0.5) or of the ends of [1e5, 1e6),
// rounding y half up gives the same digits. Returns false where that is not
// certain (or extended precision is missing); the caller then expands.
bool sixDigitsQuickly(double value, char (&digits)[ExpandedDigits], int& exponent) {
  if constexpr (std::numeric_limits<long double>::digits < 64) {
    return false;
  } else {
    static constexpr long double PowersOfTen[26] = {
        1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L,
        1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L};
    const long double magnitude = std::fabs(static_cast<long double>(value));
    const int binaryExponent = static_cast<int>((std::bit_cast<uint64_t>(value) >> 52) & 0x7ff) - 1023;
    if (binaryExponent < -66 || binaryExponent > 66) return false;  // keeps X within [-20, 20]
    int x = (binaryExponent * 30103) / 100000;  // about log10 of the value, off by at most one
    if (binaryExponent < 0) --x;
    for (int attempt = 0; attempt < 3; ++attempt) {
      int scale = 5 - x;
      if (scale < -15 || scale > 25) return false;
      long double y = scale >= 0 ? magnitude * PowersOfTen[scale] : magnitude / PowersOfTen[-scale];
      if (y < 1e5L) {
        if (y > 1e5L - 1e-10L) return false;
        --x;
        continue;
      }
      if (y >= 1e6L) {
        if (y < 1e6L + 1e-10L) return false;
        ++x;
        continue;
      }
      if (y < 1e5L + 1e-10L) return false;
      long double whole = std::floor(y);
      long double fraction = y - whole;
      if (std::fabs(fraction - 0.5L) < 1e-10L) return false;
      uint32_t n = static_cast<uint32_t>(whole) + (fraction > 0.5L ? 1 : 0);
      if (n == 1000000) {
        n = 100000;
        ++x;
      }
      for (int i = SignificantDigits - 1; i >= 0; --i, n /= 10) digits[i] = static_cast<char>('0' + n % 10);
      for (int i = SignificantDigits; i < ExpandedDigits; ++i) digits[i] = '0';
      exponent = x;
      return true;
    }
    return false;
  }
}

}  // namespace

void appendNumber(std::string& out, double value) {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  if ((bits & ~SignBit) == 0) {  // zero, by far the most frequent value
    out.append((bits & SignBit) ? "-0" : "0");
    return;
  }
  if ((bits & ExponentBits) == ExponentBits) {
    appendNonFinite(out, bits);
    return;
  }

  char digits[ExpandedDigits];
  int exponent = 0;
  if (!sixDigitsQuickly(value, digits, exponent)) {
    // "-d.dddddddddddddddde-xxx" needs 24 characters.
    char expansion[32];
    std::to_chars_result expanded = std::to_chars(
        expansion, expansion + sizeof expansion, value, std::chars_format::scientific,
        ExpandedDigits - 1);
    splitExpansion(expansion, expanded.ptr, digits, exponent);
    roundToSixDigits(digits, exponent);
  }

  // The longest forms are "-0.000123456" and "-1.23456e-308", both 13 characters.
  char text[16];
  char* p = text;
  if (bits & SignBit) *p++ = '-';
  if (exponent >= -4 && exponent < SignificantDigits) {
    p = writeFixed(p, digits, exponent);
  } else {
    p = writeScientific(p, digits, exponent);
  }
  out.append(text, static_cast<size_t>(p - text));
}

std::string formatNumber(double value) {
  std::string text;
  appendNumber(text, value);
  return text;
}

std::string formatDisplayNumber(double value) {
  return formatNumber(static_cast<double>(static_cast<float>(value)));
}

}  // namespace biomasse
