// The special cases of exp, log and pow against the C library of the
// machine the tests run on (glibc on x86-64 Linux), bit for bit: every
// argument and pair of a table of awkward values where an argument or the
// result is a zero, an infinity or a NaN. (glibc's finite results are not
// always correctly rounded; math_mpfr_tests checks ours for the same table.)
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "math/elementary.h"
#include "math/test_arguments.h"

namespace {

using biomasse::math::testing::awkwardValues;
using biomasse::math::testing::isSpecial;

std::string hex(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%a [%016llx]", v, static_cast<unsigned long long>(std::bit_cast<uint64_t>(v)));
  return text;
}

TEST(SpecialCases, ExpAndLogAsTheCLibrary) {
  for (double x : awkwardValues()) {
    if (!isSpecial(x) && !isSpecial(std::exp(x)) && !isSpecial(std::log(x))) continue;
    EXPECT_EQ(std::bit_cast<uint64_t>(biomasse::math::exp(x)), std::bit_cast<uint64_t>(std::exp(x)))
        << "exp(" << hex(x) << ") = " << hex(biomasse::math::exp(x)) << ", C library " << hex(std::exp(x));
    EXPECT_EQ(std::bit_cast<uint64_t>(biomasse::math::log(x)), std::bit_cast<uint64_t>(std::log(x)))
        << "log(" << hex(x) << ") = " << hex(biomasse::math::log(x)) << ", C library " << hex(std::log(x));
  }
}

TEST(SpecialCases, PowAsTheCLibrary) {
  const std::vector<double> values = awkwardValues();
  for (double x : values) {
    for (double y : values) {
      const double ours = biomasse::math::pow(x, y);
      const double theirs = std::pow(x, y);
      if (!isSpecial(x) && !isSpecial(y) && !isSpecial(theirs)) continue;
      EXPECT_EQ(std::bit_cast<uint64_t>(ours), std::bit_cast<uint64_t>(theirs))
          << "pow(" << hex(x) << ", " << hex(y) << ") = " << hex(ours) << ", C library " << hex(theirs);
    }
  }
}

TEST(SpecialCases, LogOfNegativeIsTheNegativeDefaultNaN) {
  // The table prints this NaN as "-1.#IND"; its bits must not depend on the
  // processor's default NaN.
  for (double x : {-1.0, -0x1p-1074, -std::numeric_limits<double>::infinity(), -99.9}) {
    EXPECT_EQ(std::bit_cast<uint64_t>(biomasse::math::log(x)), 0xfff8000000000000ULL) << x;
  }
  EXPECT_EQ(std::bit_cast<uint64_t>(biomasse::math::pow(-2.0, 0.5)), 0xfff8000000000000ULL);
}

}  // namespace
