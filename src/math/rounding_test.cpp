#include "math/rounding.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace {

using namespace biomasse::math::detail;

struct RoundCase {
  uint64_t top;
  bool sticky;
  int exponent;
  double expected;
};

TEST(RoundToDouble, NormalSubnormalOverflowAndTies) {
  constexpr uint64_t One = uint64_t{1} << 63;
  constexpr uint64_t HalfUlp = uint64_t{1} << 10;  // bit 10 is the first dropped bit for 53 kept
  const double inf = std::numeric_limits<double>::infinity();
  const RoundCase cases[] = {
      {One, false, 0, 1.0},
      {One | HalfUlp, false, 0, 1.0},                             // tie, even stays
      {One | HalfUlp, true, 0, 1.0 + 0x1p-52},                    // just above the tie
      {One | (HalfUlp << 1) | HalfUlp, false, 0, 1.0 + 0x1p-51},  // tie, odd rounds up to even
      {~uint64_t{0}, false, 0, 2.0},                              // carry into the next binade
      {One, false, 1023, 0x1p1023},
      {~uint64_t{0}, false, 1023, inf},  // rounds up to 2^1024
      {One, false, 1024, inf},
      {One, false, -1022, 0x1p-1022},
      {One, false, -1074, 0x1p-1074},
      {One, false, -1075, 0.0},  // exactly half the smallest: even zero
      {One, true, -1075, 0x1p-1074},
      {One | (One >> 1), false, -1075, 0x1p-1074},  // 0.75 of the smallest
      {One, false, -1076, 0.0},
      {One | (One >> 1), false, -1074, 0x1p-1073},  // 1.5 smallest: tie to even (2)
      {One | (One >> 2), false, -1073, 0x1p-1073},  // 2.5 smallest: tie to even (2)
      {~uint64_t{0}, false, -1023, 0x1p-1022},      // subnormal carries into the normal range
  };
  for (const RoundCase& c : cases) {
    EXPECT_EQ(roundToDouble(false, c.top, c.sticky, c.exponent), c.expected)
        << std::hex << c.top << " " << c.sticky << " " << std::dec << c.exponent;
    EXPECT_EQ(std::bit_cast<uint64_t>(roundToDouble(true, c.top, c.sticky, c.exponent)),
              std::bit_cast<uint64_t>(-c.expected));
  }
}

TEST(RoundFast, DecidesOnlyWhenTheWholeIntervalRoundsAlike) {
  double out = 0;
  EXPECT_TRUE(roundFast({1.5, 0x1p-60}, 0x1p-70, out));
  EXPECT_EQ(out, 1.5);
  // Exactly halfway between 1 and 1 + 2^-52: undecidable at any error.
  EXPECT_FALSE(roundFast({1.0, 0x1p-53}, 0x1p-90, out));
  // Near the midpoint, but the bound keeps off it.
  EXPECT_TRUE(roundFast({1.0, 0x1p-53 - 0x1p-70}, 0x1p-75, out));
  EXPECT_EQ(out, 1.0);
  EXPECT_FALSE(roundFast({1.0, 0x1p-53 - 0x1p-70}, 0x1p-69, out));
}

}  // namespace
