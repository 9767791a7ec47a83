#include "output/number_format.h"

#include <bit>
#include <charconv>
#include <cstdint>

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

  // "-d.dddddddddddddddde-xxx" needs 24 characters.
  char expansion[32];
  std::to_chars_result expanded = std::to_chars(
      expansion, expansion + sizeof expansion, value, std::chars_format::scientific,
      ExpandedDigits - 1);
  char digits[ExpandedDigits];
  int exponent = 0;
  splitExpansion(expansion, expanded.ptr, digits, exponent);
  roundToSixDigits(digits, exponent);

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
