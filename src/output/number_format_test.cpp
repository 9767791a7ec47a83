#include "output/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace biomasse {
namespace {

struct NumberCase {
  double value;
  const char* text;
};

double fromBits(uint64_t bits) { return std::bit_cast<double>(bits); }

TEST(NumberFormatTest, WritesGeneralNotationWithSixDigits) {
  const std::vector<NumberCase> cases = {
      {0.0, "0"},
      {-0.0, "-0"},
      {12.5, "12.5"},
      {-12.5, "-12.5"},
      {2500.0, "2500"},
      {0.5, "0.5"},
      {1.0 / 3.0, "0.333333"},
      {-2.0 / 3.0, "-0.666667"},
      {123456.0, "123456"},
      {123456.7, "123457"},
      {100000.0, "100000"},
      {999999.4, "999999"},
      // Rounding up to seven digits switches to exponent form.
      {999999.5, "1e+006"},
      {-999999.5, "-1e+006"},
      {1e6, "1e+006"},
      {1234567.0, "1.23457e+006"},
      {9.999995, "10"},
      {0.0001, "0.0001"},
      {-0.000123456, "-0.000123456"},
      // Rounds up to 1e-4 and is then written in fixed notation.
      {0.0000999999951, "0.0001"},
      {0.00001, "1e-005"},
      {-0.00001, "-1e-005"},
      {0.00001234567, "1.23457e-005"},
      {1e100, "1e+100"},
      {-1.5e-100, "-1.5e-100"},
      {1e-308, "1e-308"},
      {std::numeric_limits<double>::max(), "1.79769e+308"},
      {std::numeric_limits<double>::min(), "2.22507e-308"},
      {std::numeric_limits<double>::denorm_min(), "4.94066e-324"},
      {-std::numeric_limits<double>::denorm_min(), "-4.94066e-324"},
      // The exact binary value is 0.12345649999999999679..., but its 17-digit
      // expansion reads 1.2345650000000000e-01, and that is what is rounded.
      {0.1234565, "0.123457"},
      // An exact tie at the 7th digit rounds up, not to even.
      {123456.5, "123457"},
      {100000.5, "100001"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(formatNumber(c.value), c.text);
  }
}

TEST(NumberFormatTest, WritesNonFiniteValuesWithSignAndKind) {
  const std::vector<NumberCase> cases = {
      {std::numeric_limits<double>::infinity(), "1.#INF"},
      {-std::numeric_limits<double>::infinity(), "-1.#INF"},
      // A quiet NaN without payload is the indefinite value.
      {fromBits(0xFFF8000000000000ULL), "-1.#IND"},
      {fromBits(0x7FF8000000000000ULL), "1.#IND"},
      {fromBits(0x7FF8000000000001ULL), "1.#QNAN"},
      {fromBits(0xFFF8000000000001ULL), "-1.#QNAN"},
      {fromBits(0x7FFC000000000000ULL), "1.#QNAN"},
      // Signalling NaNs always carry a payload.
      {fromBits(0x7FF0000000000001ULL), "1.#QNAN"},
      {fromBits(0xFFF4000000000000ULL), "-1.#QNAN"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(formatNumber(c.value), c.text);
  }
}

TEST(NumberFormatTest, AppendKeepsWhatIsAlreadyThere) {
  std::string out = "a\t";
  appendNumber(out, 12.5);
  appendNumber(out, 0.0);
  EXPECT_EQ(out, "a\t12.50");
}

TEST(NumberFormatTest, DisplayRoundsToSinglePrecisionFirst) {
  const std::vector<NumberCase> cases = {
      {0.0, "0"},
      {0.04, "0.04"},  // 0.0399999991059... as a float
      {99.96, "99.96"},
      {0.5, "0.5"},
      {2500.0, "2500"},
      {100000.0, "100000"},
      {1234567.8, "1.23457e+006"},
      {1e-50, "0"},
      {-1e-50, "-0"},
      {1e300, "1.#INF"},
      {-1e300, "-1.#INF"},
      {std::numeric_limits<double>::infinity(), "1.#INF"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(formatDisplayNumber(c.value), c.text);
  }
}

// printf's "%.6g" with the exponent widened to three digits. It rounds the
// exact binary value, so it differs from the program's format exactly where the
// 17-digit expansion is a tie at the 7th digit.
std::string printfReference(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", value);
  std::string s = text;
  size_t e = s.find('e');
  if (e != std::string::npos && s.size() - (e + 2) < 3) {
    s.insert(e + 2, 3 - (s.size() - (e + 2)), '0');
  }
  return s;
}

// True when the 17-digit expansion has a 5 as 7th digit and zeros after it.
bool isSeventeenDigitTie(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.16e", std::fabs(value));
  // "d.dddddddddddddddde..." : the 7th digit is at index 7.
  return std::strncmp(text + 7, "50000000000", 11) == 0;
}

// Compares against printf on many doubles; every disagreement has to be a
// 17-digit tie, and there the program's text is the rounded-up one.
void compareWithPrintf(const std::vector<double>& values, int& ties) {
  ties = 0;
  for (double value : values) {
    std::string text = formatNumber(value);
    std::string reference = printfReference(value);
    if (text == reference) continue;
    SCOPED_TRACE(testing::Message() << std::hexfloat << value);
    ASSERT_TRUE(isSeventeenDigitTie(value)) << text << " vs " << reference;
    // Moving the value a little away from zero puts it past the tie.
    EXPECT_EQ(text, printfReference(value * (1.0 + 1e-12)));
    ++ties;
  }
}

TEST(NumberFormatTest, AgreesWithPrintfOnRandomBitPatterns) {
  std::mt19937_64 random(20240611);
  std::vector<double> values;
  while (values.size() < 300000) {
    double value = std::bit_cast<double>(random());
    if (std::isfinite(value)) values.push_back(value);
  }
  int ties = 0;
  compareWithPrintf(values, ties);
}

TEST(NumberFormatTest, AgreesWithPrintfNearSevenDigitTies) {
  // Decimal values with seven digits ending in 5: the two roundings differ
  // for those whose double lies just below the decimal value.
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int64_t> mantissa(100000, 999999);
  std::uniform_int_distribution<int> scale(-15, 15);
  std::vector<double> values;
  for (int i = 0; i < 200000; ++i) {
    double decimal = static_cast<double>(mantissa(random) * 10 + 5);
    int power = scale(random);
    double value = power >= 0 ? decimal * std::pow(10.0, power) : decimal / std::pow(10.0, -power);
    values.push_back(i % 2 ? value : -value);
  }
  int ties = 0;
  compareWithPrintf(values, ties);
  EXPECT_GT(ties, 0);
}

// The values of the tables: tonnes from a ten-thousandth to a million, with
// a 24-bit significand (legacy precision) or a full one, in every place of
// the fixed notation and past both of its ends.
TEST(NumberFormatTest, AgreesWithPrintfOverTheTablesRange) {
  std::mt19937_64 random(99);
  std::uniform_real_distribution<double> decade(-6.5, 7.5);
  std::vector<double> values;
  for (int i = 0; i < 300000; ++i) {
    double value = std::pow(10.0, decade(random));
    if (i % 2) value = static_cast<float>(value);
    if (i % 7 == 0) value = std::round(value * 1000.0) / 1000.0;  // trailing zeros
    values.push_back(i % 3 ? value : -value);
  }
  int ties = 0;
  compareWithPrintf(values, ties);
}

}  // namespace
}  // namespace biomasse
