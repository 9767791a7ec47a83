// exp, log and pow against MPFR's correctly rounded results: the values the
// tree-list fields can hold, random arguments over the whole domains and the
// realistic ranges, the hardest cases known, exact and halfway powers; and
// the error bounds of the fast paths and the slow path by itself.
// The sample sizes scale with BIOMASSE_MATH_SCALE (test_arguments.h).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "math/elementary.h"
#include "math/exp_first_step.h"
#include "math/kernels.h"
#include "math/mpfr_reference.h"
#include "math/test_arguments.h"

namespace {

namespace math = biomasse::math;
namespace reference = biomasse::math::reference;
using biomasse::math::testing::awkwardValues;
using biomasse::math::testing::fieldValues;
using biomasse::math::testing::samples;

std::string hex(double v) {
  char text[48];
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

bool sameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// MPFR has no NaN sign or payload; where it gives NaN, the bits come from
// the C library (whose special cases exceptional_values_test pins down).
double expectedExp(double x) {
  const double r = reference::exp(x);
  return std::isnan(r) ? std::exp(x) : r;
}
double expectedLog(double x) {
  const double r = reference::log(x);
  return std::isnan(r) ? std::log(x) : r;
}
double expectedPow(double x, double y) {
  // MPFR's pow(1, NaN) and pow(NaN, 0) are 1 even for signalling NaNs.
  if (std::isnan(x) || std::isnan(y)) return std::pow(x, y);
  const double r = reference::pow(x, y);
  return std::isnan(r) ? std::pow(x, y) : r;
}

// Counts mismatches and reports the first few.
class Checker {
 public:
  explicit Checker(std::string name) : name_(std::move(name)) {}
  ~Checker() { EXPECT_EQ(failures_, 0u) << name_ << ": " << failures_ << " of " << checked_ << " differ from MPFR"; }
  void exp(double x) { check(math::exp(x), expectedExp(x), "exp(" + hex(x) + ")"); }
  void log(double x) { check(math::log(x), expectedLog(x), "log(" + hex(x) + ")"); }
  void pow(double x, double y) { check(math::pow(x, y), expectedPow(x, y), "pow(" + hex(x) + ", " + hex(y) + ")"); }
  size_t checked() const { return checked_; }

 private:
  void check(double ours, double expected, const std::string& call) {
    ++checked_;
    if (sameBits(ours, expected)) return;
    if (++failures_ <= 10) ADD_FAILURE() << name_ << ": " << call << " = " << hex(ours) << ", MPFR " << hex(expected);
  }
  std::string name_;
  size_t checked_ = 0;
  size_t failures_ = 0;
};

constexpr double Exponents[] = {0.272, 2.202, 0.736, 1.857, 0.655, 2.12, 2.39, 2.4642, 2.5008};

TEST(AgainstMpfr, EveryFieldValueLogAndPow) {
  Checker log("log of field values");
  Checker pow("pow of field values");
  for (double v : fieldValues()) {
    log.log(v);
    for (double y : Exponents) pow.pow(v, y);
  }
}

TEST(AgainstMpfr, AwkwardValuesAndPairs) {
  Checker check("awkward values");
  const std::vector<double> values = awkwardValues();
  for (double x : values) {
    check.exp(x);
    check.log(x);
    for (double y : values) check.pow(x, y);
  }
}

double randomBits(std::mt19937_64& rng) { return std::bit_cast<double>(rng()); }

// Sign, exponent in [low, high] and mantissa uniform.
double uniformExponent(std::mt19937_64& rng, int low, int high, bool bothSigns) {
  std::uniform_int_distribution<int> exponent(low, high);
  const double m = 1.0 + static_cast<double>(rng() >> 12) * 0x1p-52;
  double v = std::ldexp(m, exponent(rng));
  return bothSigns && (rng() & 1) ? -v : v;
}

TEST(AgainstMpfr, RandomBitPatterns) {
  std::mt19937_64 rng(13);
  Checker check("random bit patterns");
  for (size_t i = 0; i < samples(300000); ++i) {
    const double x = randomBits(rng);
    check.exp(x);
    check.log(x);
    check.pow(x, randomBits(rng));
  }
}

TEST(AgainstMpfr, RandomOverEachDomain) {
  std::mt19937_64 rng(14);
  Checker exp("exp over its domain");
  Checker log("log over its domain");
  Checker pow("pow over its domain");
  std::uniform_real_distribution<double> expArgument(-745.2, 709.8);
  std::uniform_real_distribution<double> powExponent(-745.0, 709.0);
  for (size_t i = 0; i < samples(300000); ++i) {
    exp.exp(uniformExponent(rng, -60, 9, true));
    exp.exp(expArgument(rng));
    log.log(uniformExponent(rng, -1074, 1023, false));
    log.log(1.0 + uniformExponent(rng, -52, -1, true));  // next to 1
    // pow with |y log x| in range: y from a target exponent, and random pairs.
    const double x = uniformExponent(rng, -1074, 1023, false);
    if (x != 1) pow.pow(x, powExponent(rng) / std::log(x));
    pow.pow(uniformExponent(rng, -20, 20, true), std::floor(uniformExponent(rng, -3, 8, true)));
    pow.pow(uniformExponent(rng, -8, 8, false), uniformExponent(rng, -10, 6, true));
  }
}

TEST(AgainstMpfr, RandomRealisticArguments) {
  std::mt19937_64 rng(15);
  Checker check("realistic arguments");
  std::uniform_real_distribution<double> diameter(0.1, 150.0);
  std::uniform_real_distribution<double> height(0.1, 60.0);
  std::uniform_real_distribution<double> expArgument(-10.0, 10.0);
  std::uniform_real_distribution<double> exponent(-4.0, 4.0);
  for (size_t i = 0; i < samples(200000); ++i) {
    const double d = diameter(rng);
    const double h = height(rng);
    check.exp(expArgument(rng));
    check.log(d);
    check.log(h);
    check.pow(d, Exponents[i % 9]);
    check.pow(h, Exponents[(i + 4) % 9]);
    check.pow(d, exponent(rng));
  }
}

// Lefevre and Muller, "Worst cases for correct rounding of the elementary
// functions in double precision" (ARITH 15, 2001; tables at
// perso.ens-lyon.fr/jean-michel.muller/TMD.html): exp(x) and log(x) here lie
// within about 2^-(53+53) of a double or of a midpoint between two.
TEST(AgainstMpfr, HardestCasesKnown) {
  Checker check("worst cases");
  // Binary mantissas from the tables, as integers times powers of two.
  const double expCases[] = {
      -std::ldexp(static_cast<double>(0b11110100010111101101111111100110110010001010001001110LL), 3 - 52),
      -std::ldexp(static_cast<double>(0b10111000111100000101110000110100110110101111001111001LL), 2 - 52),
      -std::ldexp(static_cast<double>(0b10000001000111001001111010101100101110110011101101001LL), 1 - 52),
  };
  for (double x : expCases) {
    check.exp(x);
    EXPECT_LT(reference::expHardness(x), 0x1p-50) << hex(x);
  }
  const double logCase = 3767500756895095.0 / 8796093022208.0;
  check.log(logCase);
  EXPECT_LT(reference::logHardness(logCase), 0x1p-58);
  // Tiny arguments: exp(x) = 1 + x + x^2/2 and log(1 + x) = x - x^2/2 lie
  // within x^2 of 1 + x and x, which are doubles or midpoints when x has
  // few bits: the classic hard cases next to 0 and 1.
  std::mt19937_64 rng(16);
  for (size_t i = 0; i < samples(20000); ++i) {
    const double tiny = static_cast<double>(rng() >> 11) * 0x1p-113;
    check.exp(tiny);
    check.exp(-tiny);
    check.log(1 + tiny * 0x1p60);
    check.log(1 - tiny * 0x1p59);
  }
}

// x^2 and x^3 of integers just above the 53-bit range are midpoints; x^(1/2)
// and x^(1/4) of squares are exact; powers of two fall through the subnormal
// range onto midpoints.
TEST(AgainstMpfr, ExactAndHalfwayPowers) {
  std::mt19937_64 rng(17);
  Checker check("exact and halfway powers");
  for (size_t i = 0; i < samples(20000); ++i) {
    const uint64_t m27 = ((uint64_t{1} << 26) + (rng() >> 38)) | 1;  // odd, 27 bits
    const double x = static_cast<double>(m27);
    check.pow(x, 2.0);
    check.pow(std::nextafter(x, 0.0), 2.0);
    check.pow(x * x, 0.5);
    check.pow(x * x, 1.5);
    check.pow(x * x, -0.5);
    const uint64_t m18 = ((uint64_t{1} << 17) + (rng() >> 47)) | 1;  // odd, 18 bits: cube of 54 bits
    check.pow(static_cast<double>(m18), 3.0);
    check.pow(static_cast<double>(m18) * 0x1p-400, 3.0);
    const double fourth = static_cast<double>((rng() >> 51) | 1);  // odd, 13 bits
    check.pow(fourth * fourth * fourth * fourth, 0.25);
    check.pow(fourth * fourth * fourth * fourth, 0.75);
    const int e = static_cast<int>(rng() % 2100) - 1100;
    check.pow(2.0, static_cast<double>(e));
    check.pow(0.5, static_cast<double>(e) + 0.5);
    check.pow(3.0 * std::ldexp(1.0, -215), 5.0);
    check.pow(static_cast<double>(m18) * std::ldexp(1.0, -(int)(rng() % 400)), 3.0);
  }
}

// Dekker's product and Knuth's sum are exact only if the compiler keeps
// every operation as written (no fused multiply-add, no reassociation).
TEST(DoubleDouble, ErrorFreeTransformationsAreExact) {
  std::mt19937_64 rng(20);
  size_t failures = 0;
  for (size_t i = 0; i < samples(100000); ++i) {
    const double a = uniformExponent(rng, -400, 400, true);
    const double b = uniformExponent(rng, -400, 400, true);
    const auto p = math::detail::twoProduct(a, b);
    const auto s = math::detail::twoSum(a, b);
    if (!reference::isExactProduct(a, b, p.hi, p.lo) && ++failures <= 5) ADD_FAILURE() << hex(a) << " * " << hex(b);
    if (!reference::isExactSum(a, b, s.hi, s.lo) && ++failures <= 5) ADD_FAILURE() << hex(a) << " + " << hex(b);
  }
  EXPECT_EQ(failures, 0u);
}

// The fast paths' error bounds, measured: the largest error seen must stay
// below the proven bound (and is printed, to show the margin).
TEST(FastPathBounds, ExpAndLogKernelsStayWithinTheirBounds) {
  std::mt19937_64 rng(18);
  double worstExpFirst = 0;
  double worstExpFast = 0;
  double worstExp = 0;
  double worstLogFast = 0;
  double worstLog = 0;
  std::uniform_real_distribution<double> expArgument(-745.0, 709.0);
  std::uniform_real_distribution<double> realistic(-10.0, 10.0);
  for (size_t i = 0; i < samples(100000); ++i) {
    for (double x : {expArgument(rng), realistic(rng), uniformExponent(rng, -54, 9, true)}) {
      if (std::fabs(x) >= 0x1p-54 && std::fabs(x) < 707) {
        const auto first = math::detail::expFirstStep(x);
        // The bound is relative to z.hi and counts the rounding test's own
        // rounding of z.lo: compare the error alone with it.
        const double error = reference::expError(x, 0.0, first.z, first.scale) *
                             std::fabs((first.z.hi + first.z.lo) / first.z.hi);
        worstExpFirst = std::max(worstExpFirst, error);
      }
      const auto fast = math::detail::expFast(x, 0.0);
      worstExpFast = std::max(worstExpFast, reference::expError(x, 0.0, fast.z, fast.scale));
      const auto e = math::detail::expAccurate(x, 0.0);
      worstExp = std::max(worstExp, reference::expError(x, 0.0, e.z, e.scale));
    }
    for (double x : {uniformExponent(rng, -1074, 1023, false), 1.0 + uniformExponent(rng, -52, -1, true),
                     0.1 + static_cast<double>(rng() >> 11) * 0x1p-53 * 150}) {
      if (x == 1) continue;
      worstLogFast = std::max(worstLogFast, reference::logError(x, math::detail::logFast(x)));
      worstLog = std::max(worstLog, reference::logError(x, math::detail::logAccurate(x)));
    }
  }
  std::printf(
      "largest relative error seen: first step of exp 2^%.2f (bound 2^-67), fast exp 2^%.2f (bound 2^-68), accurate "
      "exp 2^%.2f (bound 2^-77), fast log "
      "2^%.2f (bound 2^-67), accurate log 2^%.2f (bound 2^-90)\n",
      std::log2(worstExpFirst), std::log2(worstExpFast), std::log2(worstExp), std::log2(worstLogFast),
      std::log2(worstLog));
  EXPECT_LE(worstExpFirst, math::detail::ExpFirstError);
  EXPECT_LE(worstExpFast, math::detail::ExpFastError);
  EXPECT_LE(worstExp, math::detail::ExpAccurateError);
  EXPECT_LE(worstLogFast, math::detail::LogFastError);
  EXPECT_LE(worstLog, math::detail::LogAccurateError);
}

// The slow path is rarely reached through the fast one; here it works alone.
TEST(SlowPath, CorrectlyRoundedByItself) {
  std::mt19937_64 rng(19);
  size_t failures = 0;
  std::uniform_real_distribution<double> expArgument(-745.2, 709.8);
  std::uniform_real_distribution<double> target(-745.0, 709.0);
  auto expect = [&](double ours, double expected, const char* what, double x, double y) {
    if (sameBits(ours, expected)) return;
    if (++failures <= 10)
      ADD_FAILURE() << what << "(" << hex(x) << ", " << hex(y) << ") = " << hex(ours) << ", MPFR " << hex(expected);
  };
  for (size_t i = 0; i < samples(2000); ++i) {
    double x = expArgument(rng);
    if (std::fabs(x) >= 0x1p-54) expect(math::detail::expSlow(x), reference::exp(x), "expSlow", x, 0);
    x = uniformExponent(rng, -60, 9, true);
    if (std::fabs(x) >= 0x1p-54 && x <= 709.8 && x >= -745.2)
      expect(math::detail::expSlow(x), reference::exp(x), "expSlow", x, 0);
    x = uniformExponent(rng, -1074, 1023, false);
    if (x != 1) expect(math::detail::logSlow(x), reference::log(x), "logSlow", x, 0);
    x = 1.0 + uniformExponent(rng, -52, -1, true);
    expect(math::detail::logSlow(x), reference::log(x), "logSlow", x, 0);
    x = uniformExponent(rng, -1074, 1023, false);
    const double y = target(rng) / std::log(x);
    if (x != 1 && std::fabs(y) >= 0x1p-100 && std::fabs(y) <= 0x1p64) {
      uint64_t mantissa;
      int exponent;
      if (!math::detail::exactPower(x, y, mantissa, exponent)) {
        expect(math::detail::powSlow(x, y), reference::pow(x, y), "powSlow", x, y);
      }
    }
    x = 0.1 + static_cast<double>(rng() >> 11) * 0x1p-53 * 150;
    expect(math::detail::powSlow(x, Exponents[i % 9]), reference::pow(x, Exponents[i % 9]), "powSlow", x,
           Exponents[i % 9]);
  }
  EXPECT_EQ(failures, 0u);
}

}  // namespace
