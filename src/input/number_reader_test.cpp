#include "input/number_reader.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace biomasse {
namespace {

constexpr float Inf = std::numeric_limits<float>::infinity();

// Floats compared bit for bit, so that -0 differs from +0.
void expectSameFloat(float expected, float actual) {
  EXPECT_EQ(std::bit_cast<uint32_t>(expected), std::bit_cast<uint32_t>(actual))
      << "expected " << expected << " (" << std::hexfloat << expected << "), got " << std::defaultfloat << actual
      << " (" << std::hexfloat << actual << ")";
}

// atof of the C locale followed by a cast to float: what leadingNumber must match.
float referenceNumber(const std::string& text) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return static_cast<float>(strtod_l(text.c_str(), nullptr, cLocale));
}

// Every text reads as the reference reads it, bit for bit; the first few
// that do not are named.
void expectAllAsReference(const std::vector<std::string>& texts) {
  int mismatches = 0;
  for (const std::string& text : texts) {
    if (std::bit_cast<uint32_t>(referenceNumber(text)) != std::bit_cast<uint32_t>(leadingNumber(text)) &&
        ++mismatches < 10) {
      ADD_FAILURE() << "text \"" << text << "\"";
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(NumberReaderTest, LeadingNumberTable) {
  struct Case {
    std::string text;
    float expected;
  };
  const std::vector<Case> cases = {
      // Nothing that starts a number.
      {"", 0.0f},
      {"   ", 0.0f},
      {"abc", 0.0f},
      {".", 0.0f},
      {"-", 0.0f},
      {"+", 0.0f},
      {"+.e1", 0.0f},
      {"-.", 0.0f},
      {"e5", 0.0f},
      {"- 5", 0.0f},
      {"+-5", 0.0f},
      {"0x10", 0.0f},
      {"inf", 0.0f},
      {"-infinity", 0.0f},
      {"nan", 0.0f},
      // White space, signs, the mantissa.
      {"7", 7.0f},
      {"   7", 7.0f},
      {"\t7", 7.0f},
      {" \t\n\v\f\r8", 8.0f},
      {"+3", 3.0f},
      {"-3", -3.0f},
      {"3.9", 3.9f},
      {"-0.5", -0.5f},
      {"23,4", 23.0f},
      {".5", 0.5f},
      {"-.5", -0.5f},
      {"5.", 5.0f},
      {"1.2.3", 1.2f},
      {"12abc", 12.0f},
      {"007", 7.0f},
      {"1 2", 1.0f},
      {"0", 0.0f},
      {"-0", -0.0f},
      {"-0.000", -0.0f},
      {"+0", 0.0f},
      {"23.4", 23.4f},
      // The exponent, only with a digit after it.
      {"1e", 1.0f},
      {"1e+", 1.0f},
      {"1e-", 1.0f},
      {"1ex", 1.0f},
      {"1e5", 100000.0f},
      {"1E5", 100000.0f},
      {"1e+5", 100000.0f},
      {"2.5e-1", 0.25f},
      {"5.e2", 500.0f},
      {".5e1", 5.0f},
      {"1e00000000000000000000005", 100000.0f},
      {"1e5e3", 100000.0f},
      // Past the range of single and double precision.
      {"1e39", Inf},
      {"-1e39", -Inf},
      {"1e400", Inf},
      {"-1e400", -Inf},
      {"1e99999999999999999999", Inf},
      {"3.4028235e38", std::numeric_limits<float>::max()},
      {"3.4028236e38", Inf},
      {"1e-50", 0.0f},
      {"-1e-50", -0.0f},
      {"1e-400", 0.0f},
      {"-1e-400", -0.0f},
      {"1e-99999999999999999999", 0.0f},
      {"0e99999999999999999999", 0.0f},
      {"1e-45", std::numeric_limits<float>::denorm_min()},
      {"-1e-45", -std::numeric_limits<float>::denorm_min()},
      // Very long digit strings.
      {"0." + std::string(3000, '0') + "1e3001", 1.0f},
      {"1" + std::string(3000, '0') + "e-3000", 1.0f},
      {std::string(5000, '9'), Inf},
      {"0." + std::string(5000, '0') + "1", 0.0f},
      {std::string(4000, '0') + "42.5", 42.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text \"" + c.text.substr(0, 60) + "\"");
    expectSameFloat(c.expected, leadingNumber(c.text));
  }
}

TEST(NumberReaderTest, LeadingNumberReadsTheDecimalPointWhateverTheLocale) {
  // A locale with a decimal comma must not change how "." is read.
  const char* previous = setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  const char* const commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8",         "de_DE", "de_DE@euro", "fr_FR.UTF-8",
                                      "fr_FR.utf8",  "German_Germany.1252"};
  bool found = false;
  for (const char* name : commaLocales) {
    if (setlocale(LC_NUMERIC, name) != nullptr) {
      found = true;
      break;
    }
  }
  if (!found) GTEST_SKIP() << "no locale with a decimal comma installed";
  const float got = leadingNumber("23.4");
  const float gotComma = leadingNumber("23,4");
  setlocale(LC_NUMERIC, saved.c_str());
  expectSameFloat(23.4f, got);
  expectSameFloat(23.0f, gotComma);
}

TEST(NumberReaderTest, LeadingNumberRoundsToDoubleFirstThenToSingle) {
  // 1 + 2^-24 lies halfway between the floats 1 and 1 + 2^-23. A decimal just
  // above it rounds to that halfway double, which then ties to the even float
  // 1, whereas a direct decimal-to-float conversion would give 1 + 2^-23.
  const std::string justAboveHalfway = "1.000000059604644775390626";
  float direct = 0.0f;
  std::from_chars(justAboveHalfway.data(), justAboveHalfway.data() + justAboveHalfway.size(), direct);
  ASSERT_EQ(direct, std::nextafter(1.0f, 2.0f)) << "the case must show the difference";
  expectSameFloat(1.0f, leadingNumber(justAboveHalfway));

  // Thousands of digits deciding a double's rounding, which the float cast
  // then carries on: 1 + 2^-24 + 2^-53 lies halfway between the doubles
  // 1 + 2^-24 (even) and the next one. Exactly halfway ties to the even one,
  // then to the float 1; the least bit more gives the upper double, which
  // rounds up to the float 1 + 2^-23.
  const std::string doubleHalfway = "1.00000005960464488641292746251565404236316680908203125";
  const double evenDouble = 1.0 + std::ldexp(1.0, -24);
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  ASSERT_EQ(strtod_l(doubleHalfway.c_str(), nullptr, cLocale), evenDouble);
  ASSERT_EQ(strtod_l((doubleHalfway + std::string(3000, '0') + "1").c_str(), nullptr, cLocale),
            std::nextafter(evenDouble, 2.0));
  expectSameFloat(1.0f, leadingNumber(doubleHalfway));
  expectSameFloat(1.0f, leadingNumber(doubleHalfway + std::string(3000, '0')));
  expectSameFloat(std::nextafter(1.0f, 2.0f), leadingNumber(doubleHalfway + std::string(3000, '0') + "1"));
}

// Random texts of the number grammar, with blanks before and other characters
// after, must read exactly as atof of the C locale reads them.
TEST(NumberReaderTest, LeadingNumberMatchesAtofOnRandomTexts) {
  std::mt19937_64 random(20240611);
  auto pick = [&](const std::vector<std::string>& choices) { return choices[random() % choices.size()]; };
  auto digits = [&](size_t count) {
    std::string s;
    for (size_t i = 0; i < count; ++i) s += static_cast<char>('0' + random() % 10);
    return s;
  };
  auto digitCount = [&]() -> size_t {
    switch (random() % 8) {
      case 0:
        return 0;
      case 1:
        return 1 + random() % 400;  // long mantissas
      default:
        return random() % 12;
    }
  };
  const std::vector<std::string> blanks = {"", "", " ", "\t", "  \t ", "\n\v\f\r "};
  const std::vector<std::string> signs = {"", "", "+", "-"};
  const std::vector<std::string> junk = {"", "", ",4", "e", "e+", "E-", ".", " 5", "#", "-1", "/"};

  std::vector<std::string> texts;
  for (int i = 0; i < 4000; ++i) {
    std::string t = pick(blanks) + pick(signs) + digits(digitCount());
    if (random() % 3 != 0) t += "." + digits(digitCount());
    if (random() % 2 == 0) {
      t += pick({"e", "E"}) + pick(signs);
      const size_t exponentDigits = random() % 10 == 0 ? 5 : random() % 4;
      t += digits(exponentDigits);
    }
    texts.push_back(t + pick(junk));
  }
  // Decimals right at and next to the halfway points between floats, where
  // the double rounding step decides the result.
  std::uniform_int_distribution<uint32_t> floatBits(0x00000001u, 0x7f7ffffeu);
  for (int i = 0; i < 1000; ++i) {
    const float low = std::bit_cast<float>(floatBits(random));
    const double midpoint = (static_cast<double>(low) + static_cast<double>(std::nextafter(low, Inf))) / 2;
    char buffer[1200];
    std::snprintf(buffer, sizeof buffer, "%.1100e", midpoint);
    std::string exact = buffer;
    const size_t e = exact.find('e');
    const std::string mantissa = exact.substr(0, e);
    const std::string exponent = exact.substr(e);
    std::string trimmed = mantissa.substr(0, mantissa.find_last_not_of('0') + 1);
    texts.push_back(pick(signs) + trimmed + exponent);
    texts.push_back(pick(signs) + trimmed + "00001" + exponent);
    texts.push_back(pick(signs) + trimmed.substr(0, 2 + random() % 25) + exponent);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE("text \"" + text + "\"");
    expectSameFloat(referenceNumber(text), leadingNumber(text));
  }
}

// The short fixed-point numbers of real tree lists take a fast path of their
// own; it must give exactly what atof followed by a cast gives.
TEST(NumberReaderTest, LeadingNumberFastPathMatchesAtof) {
  std::vector<std::string> texts;
  char buffer[64];
  for (int tenths = 0; tenths <= 99999; ++tenths) {  // every "%5.1f" field from 0.0 to 9999.9
    std::snprintf(buffer, sizeof buffer, "%5.1f", tenths / 10.0);
    texts.push_back(buffer);
  }
  std::mt19937_64 random(5);
  for (int i = 0; i < 200000; ++i) {
    const int intDigits = static_cast<int>(random() % 10), fracDigits = static_cast<int>(random() % 9);
    std::string t = (random() % 4 == 0) ? "-" : "";
    for (int d = 0; d < intDigits; ++d) t += static_cast<char>('0' + random() % 10);
    if (fracDigits > 0 || intDigits == 0) t += ".";
    for (int d = 0; d < fracDigits || (intDigits == 0 && d == 0); ++d) t += static_cast<char>('0' + random() % 10);
    if (random() % 5 == 0) t += "e" + std::to_string(static_cast<int>(random() % 45) - 22);
    texts.push_back(t);
  }
  for (const char* edge : {"999999999999999", "9999999999999999", "0.000000000000000000001", "1e22", "1e23",
                           "123456789012345e-22", "4.9e-324", "0.1", "0.3", "16777217", "16777216.5"}) {
    texts.push_back(edge);
  }
  expectAllAsReference(texts);
}

// Fixed-point texts of 16 and 17 digits right at and next to the midpoints
// between two singles. Their digits are no longer exact as a double, so a
// shortcut that converted them to double and divided by a power of ten would
// round twice and land one double away from the text's nearest: exactly at
// these midpoints that changes the single. This is what bounds the fast path
// to FastPathDigits digits.
TEST(NumberReaderTest, SixteenAndSeventeenDigitsNextToSingleMidpoints) {
  std::mt19937_64 random(1617);
  std::vector<std::string> texts;
  char buffer[64];
  for (int i = 0; i < 20000; ++i) {
    // Singles from 1e-3 to 1e9, the range of fixed-point fields.
    const float low = std::bit_cast<float>(static_cast<uint32_t>(0x3a800000u + random() % (0x4e6e6b28u - 0x3a800000u)));
    const double midpoint = (static_cast<double>(low) + static_cast<double>(std::nextafter(low, Inf))) / 2;
    const int integerDigits = midpoint < 1 ? 1 : static_cast<int>(std::floor(std::log10(midpoint))) + 1;
    for (int digits : {16, 17}) {
      const int fractionDigits = digits - integerDigits;
      if (fractionDigits < 1) continue;
      const double step = std::pow(10.0, -fractionDigits);
      for (int offset = -2; offset <= 2; ++offset) {
        std::snprintf(buffer, sizeof buffer, "%.*f", fractionDigits, midpoint + offset * step);
        texts.push_back(buffer);
      }
    }
  }
  expectAllAsReference(texts);
}

TEST(NumberReaderTest, TruncateToInt32) {
  constexpr int32_t Invalid = std::numeric_limits<int32_t>::min();
  struct Case {
    float value;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {0.0f, 0},
      {-0.0f, 0},
      {3.9f, 3},
      {-3.9f, -3},
      {-0.5f, 0},
      {1.5f, 1},
      {0.99f, 0},
      {2147483520.0f, 2147483520},
      {2147483648.0f, Invalid},
      {-2147483520.0f, -2147483520},
      {-2147483648.0f, -2147483647 - 1},
      {-2147483904.0f, Invalid},
      {1e30f, Invalid},
      {Inf, Invalid},
      {-Inf, Invalid},
      {std::numeric_limits<float>::quiet_NaN(), Invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "value " << c.value);
    EXPECT_EQ(truncateToInt32(c.value), c.expected);
  }
}

}  // namespace
}  // namespace biomasse
