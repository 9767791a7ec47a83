#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "math/elementary.h"
#include "math/kernels.h"

namespace {

using biomasse::math::detail::exactPower;

struct PowCase {
  double x;
  double y;
  double expected;
};

// Exact results and exact midpoints (ties to even), where only the exact
// case detection can decide.
TEST(ExactPower, ExactResultsAndMidpoints) {
  const PowCase cases[] = {
      {3.0, 2.0, 9.0},
      {81.0, 0.25, 3.0},
      {0.0625, 0.5, 0.25},
      {0.0625, -0.5, 4.0},
      {9.0, 1.5, 27.0},
      {2.0, -1074.0, 0x1p-1074},
      {2.0, -1075.0, 0.0},  // exactly half the smallest subnormal: even zero
      {0.5, 1075.0, 0.0},
      {3 * 0x1p-215, 5.0, 0x1p-1074 * 122},  // 243 2^-1075 = 121.5 subnormal units: even 122
      {0x1p-537, 2.0, 0x1p-1074},
      {134217727.0, 2.0, 18014398241046528.0},  // (2^27 - 1)^2 = 2^54 - 2^28 + 1, a midpoint: to even
      {94906267.0, 2.0, 9007199515875288.0},    // 94906267^2 = 9007199515875289, odd 54 bits: midpoint
      {0x1p512, 2.0, std::numeric_limits<double>::infinity()},
      {4.0, 0.5, 2.0},
      {0x1p-1074, 0.5, 0x1p-537},
      {0x1p-1074, -0.5, 0x1p537},
  };
  for (const PowCase& c : cases) {
    EXPECT_EQ(biomasse::math::pow(c.x, c.y), c.expected) << c.x << " ^ " << c.y;
  }
}

TEST(ExactPower, RejectsInexactPowers) {
  uint64_t mantissa;
  int exponent;
  EXPECT_FALSE(exactPower(2.0, 0.5, mantissa, exponent));   // sqrt 2
  EXPECT_FALSE(exactPower(3.0, -1.0, mantissa, exponent));  // 1/3
  EXPECT_FALSE(exactPower(3.0, 35.0, mantissa, exponent));  // 3^35 has 56 bits
  EXPECT_FALSE(exactPower(2.5, 0.272, mantissa, exponent));
  ASSERT_TRUE(exactPower(3.0, 34.0, mantissa, exponent));  // 3^34 < 2^54
  EXPECT_EQ(mantissa, 16677181699666569ULL);
  EXPECT_EQ(exponent, 0);
  ASSERT_TRUE(exactPower(0x1p-1000, 1e10, mantissa, exponent));
  EXPECT_EQ(exponent, -4000);  // saturated
}

}  // namespace
