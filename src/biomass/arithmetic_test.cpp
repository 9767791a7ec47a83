#include "biomass/arithmetic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace biomasse {
namespace {

using U128 = unsigned __int128;

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double DoubleMax = std::numeric_limits<double>::max();

double p2(int e) { return std::ldexp(1.0, e); }

// Bit-for-bit equality, except that +0 and -0 count as equal when signedZero
// is false (the sign of an exact zero sum is not what these tests are about).
bool sameDouble(double x, double y, bool signedZero = true) {
  if (x == 0.0 && y == 0.0 && !signedZero) return true;
  return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y) || (std::isnan(x) && std::isnan(y));
}

std::string show(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", x);
  return text;
}

// ---------------------------------------------------------------------------
// Reference: the exact result held as an integer times a power of two, rounded
// to 24 bits with integer arithmetic only.

struct Exact {
  bool negative = false;
  U128 magnitude = 0;
  int exponent = 0;  // value = magnitude * 2^exponent
};

struct Parts {
  bool negative;
  uint64_t significand;  // below 2^53
  int exponent;          // value = significand * 2^exponent
};

Parts partsOf(double x) {
  uint64_t bits = std::bit_cast<uint64_t>(x);
  int biased = static_cast<int>((bits >> 52) & 0x7ff);
  uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0) return {(bits >> 63) != 0, fraction, -1074};
  return {(bits >> 63) != 0, fraction | (uint64_t{1} << 52), biased - 1075};
}

int bitLength(U128 x) {
  int length = 0;
  while (x != 0) {
    ++length;
    x >>= 1;
  }
  return length;
}

double roundExact(const Exact& v) {
  double magnitude = 0.0;
  if (v.magnitude != 0) {
    int top = v.exponent + bitLength(v.magnitude) - 1;
    int quantum = std::max(top - 23, -1045);  // 24 bits; fixed spacing below 2^-1022
    U128 kept = 0;
    if (quantum <= v.exponent) {
      kept = v.magnitude << (v.exponent - quantum);
    } else if (quantum - v.exponent < 128) {
      int shift = quantum - v.exponent;
      kept = v.magnitude >> shift;
      U128 rest = v.magnitude - (kept << shift);
      U128 half = U128{1} << (shift - 1);
      if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
    }
    magnitude = std::ldexp(static_cast<double>(static_cast<uint64_t>(kept)), quantum);
  }
  return v.negative ? -magnitude : magnitude;
}

double referenceAdd(double a, double b) {
  Parts x = partsOf(a), y = partsOf(b);
  if (x.exponent < y.exponent) std::swap(x, y);
  int distance = x.exponent - y.exponent;
  U128 big, small;
  int exponent;
  if (distance <= 64) {
    big = U128{x.significand} << distance;
    small = y.significand;
    exponent = y.exponent;
  } else {
    // y is below a quarter of x's last bit: only its sign can matter.
    big = U128{x.significand} << 2;
    small = y.significand != 0 ? 1 : 0;
    exponent = x.exponent - 2;
  }
  Exact v;
  v.exponent = exponent;
  if (x.negative == y.negative) {
    v.negative = x.negative;
    v.magnitude = big + small;
  } else if (big >= small) {
    v.negative = x.negative;
    v.magnitude = big - small;
  } else {
    v.negative = y.negative;
    v.magnitude = small - big;
  }
  return roundExact(v);
}

double referenceMul(double a, double b) {
  Parts x = partsOf(a), y = partsOf(b);
  return roundExact({x.negative != y.negative, U128{x.significand} * y.significand, x.exponent + y.exponent});
}

double referenceDiv(double a, double b) {  // b finite and nonzero
  Parts x = partsOf(a), y = partsOf(b);
  if (x.significand == 0) return roundExact({x.negative != y.negative, 0, 0});
  int shift = 116 - bitLength(x.significand);
  U128 numerator = U128{x.significand} << shift;
  U128 quotient = numerator / y.significand;
  bool inexact = numerator % y.significand != 0;
  // At least 63 quotient bits plus a sticky bit: rounding to 24 bits is exact.
  return roundExact(
      {x.negative != y.negative, (quotient << 1) | (inexact ? 1 : 0), x.exponent - y.exponent - shift - 1});
}

// ---------------------------------------------------------------------------

TEST(RoundTo24BitsTest, RoundsAsTheTableSays) {
  const double tie = 1 + p2(-24);         // halfway between 1 and 1 + 2^-23
  const double oddTie = 1 + 3 * p2(-24);  // halfway between 1 + 2^-23 and 1 + 2^-22
  const double max24 = (2 - p2(-23)) * p2(1023);
  const double overflowTie = (2 - p2(-24)) * p2(1023);
  const double tiny = p2(-80);
  struct Case {
    const char* name;
    double x, tail, expected;
  };
  const std::vector<Case> cases = {
      {"tie, no tail: even below", tie, 0.0, 1.0},
      {"tie, no tail: even above", oddTie, 0.0, 1 + p2(-22)},
      {"tie, rest above", tie, tiny, 1 + p2(-23)},
      {"tie, rest below", oddTie, -tiny, 1 + p2(-23)},
      {"negative tie, no tail", -tie, 0.0, -1.0},
      {"negative tie, rest beyond", -tie, -tiny, -(1 + p2(-23))},
      {"negative tie, rest toward zero", -oddTie, tiny, -(1 + p2(-23))},
      {"just above a tie, tail ignored", tie + p2(-52), -tiny, 1 + p2(-23)},
      {"just below a tie, tail ignored", tie - p2(-52), tiny, 1.0},
      {"24-bit value unchanged", 1.5, tiny, 1.5},
      {"float value unchanged", static_cast<double>(0.1f), 0.0, static_cast<double>(0.1f)},
      {"carry into the next binade", 2 - p2(-25), 0.0, 2.0},
      {"tie below a power of two goes to the even power", 2 - p2(-24), 0.0, 2.0},
      {"tie below a power of two, rest below", 2 - p2(-24), -tiny, 2 - p2(-23)},
      {"largest 24-bit number", max24, 0.0, max24},
      {"largest double overflows", DoubleMax, 0.0, Inf},
      {"negative overflow", -DoubleMax, 0.0, -Inf},
      {"overflow tie goes to infinity", overflowTie, 0.0, Inf},
      {"overflow tie, rest above", overflowTie, p2(900), Inf},
      {"overflow tie, rest below", overflowTie, -p2(900), max24},
      {"smallest subnormal rounds to zero", p2(-1074), 0.0, 0.0},
      {"subnormal tie, no tail: even zero", p2(-1046), 0.0, 0.0},
      {"subnormal tie, rest above", p2(-1046), p2(-1074), p2(-1045)},
      {"subnormal tie, no tail: even above", 3 * p2(-1046), 0.0, p2(-1044)},
      {"smallest 24-bit subnormal unchanged", p2(-1045), 0.0, p2(-1045)},
      {"largest subnormal carries into the normal range", p2(-1022) - p2(-1074), 0.0, p2(-1022)},
      {"zero", 0.0, 0.0, 0.0},
      {"negative zero", -0.0, 0.0, -0.0},
      {"infinity", Inf, 0.0, Inf},
      {"negative infinity", -Inf, 0.0, -Inf},
      {"NaN", std::nan(""), 0.0, std::nan("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double rounded = roundTo24Bits(c.x, c.tail);
    EXPECT_TRUE(sameDouble(rounded, c.expected)) << show(rounded) << " != " << show(c.expected);
  }
}

TEST(RoundTo24BitsTest, NaNWithHalfwayPayloadPassesThrough) {
  double nan = std::bit_cast<double>(0x7ff0000010000000ULL);  // low 29 bits exactly the half
  ASSERT_TRUE(std::isnan(nan));
  EXPECT_TRUE(std::isnan(LegacyArithmetic::add(nan, 1.0)));
  EXPECT_TRUE(std::isnan(LegacyArithmetic::mul(nan, 1.0)));
}

TEST(LegacyArithmeticTest, OperationsRoundTheExactResultOnce) {
  const double tie = 1 + p2(-24);
  const double tiny = p2(-60);
  struct Case {
    const char* name;
    double result, expected;
  };
  const std::vector<Case> cases = {
      {"exact sum on a tie: even below", LegacyArithmetic::add(1.0, p2(-24)), 1.0},
      {"exact sum on a tie: even above", LegacyArithmetic::add(1 + p2(-23), p2(-24)), 1 + p2(-22)},
      {"double sum on a tie, exact above", LegacyArithmetic::add(tie, tiny), 1 + p2(-23)},
      {"double sum on a tie, exact below", LegacyArithmetic::add(tie, -tiny), 1.0},
      {"difference on a tie, exact below", LegacyArithmetic::sub(tie, tiny), 1.0},
      {"negative sum on a tie, exact beyond", LegacyArithmetic::add(-tie, -tiny), -(1 + p2(-23))},
      {"sum far from a tie", LegacyArithmetic::add(1.0, 0.1), static_cast<double>(1.1f)},
      // (1 + 2^-52)(1 + 2^-24 - 2^-52) = 1 + 2^-24 + 2^-76 - 2^-104: the double
      // product is the tie, whose even neighbour would be 1.
      {"double product on a tie, exact above", LegacyArithmetic::mul(1 + p2(-52), tie - p2(-52)), 1 + p2(-23)},
      {"negative product on a tie", LegacyArithmetic::mul(-(1 + p2(-52)), tie - p2(-52)), -(1 + p2(-23))},
      {"exact product on a tie", LegacyArithmetic::mul(tie, 1.0), 1.0},
      {"exact quotient on a tie", LegacyArithmetic::div(3 * (1 + 3 * p2(-24)), 3.0), 1 + p2(-22)},
      // Rests far below the smallest subnormal still decide.
      {"subnormal product on a tie, exact above", LegacyArithmetic::mul(1 + p2(-52), p2(-1046)), p2(-1045)},
      {"subnormal quotient on a tie, exact above", LegacyArithmetic::div(p2(-1046), 1 - p2(-53)), p2(-1045)},
      {"negative subnormal quotient", LegacyArithmetic::div(-p2(-1046), 1 - p2(-53)), -p2(-1045)},
      {"subnormal quotient on a tie, exact below", LegacyArithmetic::div(p2(-1046), 1 + p2(-52)), 0.0},
      {"product overflows", LegacyArithmetic::mul(p2(1000), p2(100)), Inf},
      {"negative sum overflows", LegacyArithmetic::add(-DoubleMax, -DoubleMax), -Inf},
      {"product rounds up to infinity", LegacyArithmetic::mul(DoubleMax, 1.0), Inf},
      {"quotient by zero", LegacyArithmetic::div(1.0, 0.0), Inf},
      {"infinity passes through", LegacyArithmetic::add(Inf, 1.0), Inf},
      {"zero times infinity", LegacyArithmetic::mul(0.0, Inf), std::nan("")},
      {"zero", LegacyArithmetic::mul(0.0, 3.0), 0.0},
      {"negative zero", LegacyArithmetic::mul(-0.0, 3.0), -0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(sameDouble(c.result, c.expected)) << show(c.result) << " != " << show(c.expected);
  }
}

// An operation with one NaN operand returns that NaN bit for bit, its sign
// included, in either position and in both arithmetics: a subtraction written
// as the sum with the negated operand would flip the sign of a NaN subtrahend
// (and does so in an unoptimised build, where nothing folds it back).
template <typename Arith>
void expectNaNOperandsKept() {
  const double nans[] = {std::bit_cast<double>(0x7ff8000000000000ULL), std::bit_cast<double>(0xfff8000000000000ULL),
                         std::bit_cast<double>(0x7ff8000000012345ULL), std::bit_cast<double>(0xfff8000000054321ULL)};
  const double others[] = {0.0, -0.0, 1.5, -2.5, p2(-1060), Inf, -Inf};
  using Operation = double (*)(double, double);
  const struct {
    const char* name;
    Operation op;
  } operations[] = {{"add", &Arith::add}, {"sub", &Arith::sub}, {"mul", &Arith::mul}, {"div", &Arith::div}};
  for (const auto& operation : operations) {
    for (double nan : nans) {
      for (double other : others) {
        SCOPED_TRACE(std::string(operation.name) + " " + show(nan) + ", " + show(other));
        EXPECT_EQ(std::bit_cast<uint64_t>(operation.op(nan, other)), std::bit_cast<uint64_t>(nan));
        EXPECT_EQ(std::bit_cast<uint64_t>(operation.op(other, nan)), std::bit_cast<uint64_t>(nan));
      }
    }
  }
}

TEST(LegacyArithmeticTest, NaNOperandKeepsItsSign) { expectNaNOperandsKept<LegacyArithmetic>(); }
TEST(DoubleArithmeticTest, NaNOperandKeepsItsSign) { expectNaNOperandsKept<DoubleArithmetic>(); }

TEST(LegacyArithmeticTest, ReferenceAgreesWithHandWorkedCases) {
  // Guards the reference the randomized tests rely on.
  EXPECT_EQ(referenceAdd(1 + p2(-24), p2(-60)), 1 + p2(-23));
  EXPECT_EQ(referenceAdd(1 + p2(-24), -p2(-200)), 1.0);
  EXPECT_EQ(referenceAdd(1.0, p2(-24)), 1.0);
  EXPECT_EQ(referenceMul(1 + p2(-52), 1 + p2(-24) - p2(-52)), 1 + p2(-23));
  EXPECT_EQ(referenceDiv(1.0, 3.0), static_cast<double>(1.0f / 3.0f));
  EXPECT_EQ(referenceDiv(p2(-1046), 1 + p2(-52)), 0.0);
  EXPECT_EQ(referenceMul(p2(1000), p2(100)), Inf);
}

// ---------------------------------------------------------------------------
// Randomized comparison with the reference.

class Operands {
 public:
  explicit Operands(uint64_t seed) : random_(seed) {}

  double bits24(int minExponent, int maxExponent) {
    return withSign(
        std::ldexp(static_cast<double>(between(1u << 23, (1u << 24) - 1)), between(minExponent, maxExponent) - 23));
  }
  double full(int minExponent, int maxExponent) {
    return withSign(std::ldexp(static_cast<double>(between(uint64_t{1} << 52, (uint64_t{1} << 53) - 1)),
                               between(minExponent, maxExponent) - 52));
  }
  double anyFinite() {
    double x;
    do {
      x = std::bit_cast<double>(random_());
    } while (!std::isfinite(x));
    return x;
  }
  // A number halfway between two 24-bit numbers: normal, subnormal or at the
  // overflow threshold.
  double tie() {
    switch (between(0, 5)) {
      case 0:
        return withSign(static_cast<double>(2 * between(1u, (1u << 23) - 1) + 1) * p2(-1046));
      case 1:
        return withSign((2 - p2(-24)) * p2(1023));
      default:
        return withSign(
            std::ldexp(static_cast<double>(2 * between(1u << 23, (1u << 24) - 1) + 1), between(-60, 60) - 24));
    }
  }
  template <typename T>
  T between(T low, T high) {
    return std::uniform_int_distribution<T>(low, high)(random_);
  }

 private:
  double withSign(double x) { return between(0, 1) ? -x : x; }
  std::mt19937_64 random_;
};

using BinaryOp = double (*)(double, double);

struct OpUnderTest {
  const char* name;
  BinaryOp legacy;
  BinaryOp plain;
  BinaryOp reference;
};

const OpUnderTest Ops[] = {
    {"add", &LegacyArithmetic::add, &DoubleArithmetic::add, &referenceAdd},
    {"mul", &LegacyArithmetic::mul, &DoubleArithmetic::mul, &referenceMul},
    {"div", &LegacyArithmetic::div, &DoubleArithmetic::div, &referenceDiv},
    {"accumulate", &LegacyArithmetic::accumulate, &DoubleArithmetic::accumulate, &referenceAdd},
};

void expectAgreement(const OpUnderTest& op, double a, double b) {
  double got = op.legacy(a, b);
  double want = op.reference(a, b);
  // The sign of an exact zero sum (+0) is IEEE's, not a rounding question.
  ASSERT_TRUE(sameDouble(got, want, false))
      << op.name << "(" << show(a) << ", " << show(b) << ") = " << show(got) << ", want " << show(want);
}

TEST(LegacyArithmeticTest, RandomOperandsMatchExactReference) {
  Operands gen(20240611);
  for (const OpUnderTest& op : Ops) {
    SCOPED_TRACE(op.name);
    for (int i = 0; i < 100000; ++i) {
      double a, b;
      switch (i % 4) {
        case 0:
          a = gen.bits24(-30, 30);
          b = gen.bits24(-30, 30);
          break;
        case 1:
          a = gen.bits24(-30, 30);
          b = gen.full(-30, 30);
          break;
        case 2:
          a = gen.full(-30, 30);
          b = gen.full(-30, 30);
          break;
        default:
          a = gen.anyFinite();
          b = gen.anyFinite();
          break;
      }
      if (b == 0.0) continue;
      expectAgreement(op, a, b);
      if (HasFatalFailure()) return;
    }
  }
}

// Operand pairs whose double result is exactly a tie, found by stepping one
// operand through the doubles next to tie / other (or tie * other).
struct TieCases {
  std::vector<std::pair<double, double>> sums, products, quotients;
};

TieCases findTieCases() {
  Operands gen(77);
  TieCases found;
  for (int i = 0; i < 4000; ++i) {
    double t = gen.tie();
    double other = gen.full(0, 0);
    // Sums: the tie split into two exact parts, or the tie plus a rest too
    // small for the double sum.
    double part = std::bit_cast<double>(std::bit_cast<uint64_t>(t * 0.3) & ~uint64_t{0x3fffffff});
    if (t - part + part == t) found.sums.push_back({t - part, part});
    double rest = std::ldexp(gen.full(0, 0), std::ilogb(t) - 60);
    if (t + rest == t) found.sums.push_back({t, rest});
    // Products and quotients on a tie, mostly with a nonzero rest.
    double divisor = other / 2;  // below 1, so that t * divisor cannot overflow
    double nearProduct = t / other, nearQuotient = t * divisor;
    for (int step = 0; step < 4; ++step) {
      nearProduct = std::nextafter(nearProduct, 0.0);
      nearQuotient = std::nextafter(nearQuotient, 0.0);
    }
    for (int step = 0; step < 8; ++step) {
      if (other * nearProduct == t) found.products.push_back({other, nearProduct});
      if (nearQuotient / divisor == t) found.quotients.push_back({nearQuotient, divisor});
      nearProduct = std::nextafter(nearProduct, 2 * nearProduct);
      nearQuotient = std::nextafter(nearQuotient, 2 * nearQuotient);
    }
    found.products.push_back({t, 1.0});                               // exact
    if (t / 4 / 0.25 == t) found.quotients.push_back({t / 4, 0.25});  // exact
  }
  return found;
}

TEST(LegacyArithmeticTest, DoubleResultsOnATieMatchExactReference) {
  TieCases cases = findTieCases();
  struct Group {
    const OpUnderTest& op;
    const std::vector<std::pair<double, double>>& pairs;
  };
  for (const Group& group : {Group{Ops[0], cases.sums}, Group{Ops[1], cases.products}, Group{Ops[2], cases.quotients},
                             Group{Ops[3], cases.sums}}) {
    SCOPED_TRACE(group.op.name);
    int decidedByRest = 0, roundedUp = 0, roundedDown = 0;
    for (auto [a, b] : group.pairs) {
      expectAgreement(group.op, a, b);
      if (HasFatalFailure()) return;
      double onTie = group.op.plain(a, b);
      double result = group.op.legacy(a, b);
      if (!sameDouble(result, roundTo24Bits(onTie, 0.0))) ++decidedByRest;
      (std::fabs(result) > std::fabs(onTie) ? roundedUp : roundedDown)++;
    }
    // The search must have produced both kinds of rest and both directions.
    EXPECT_GT(decidedByRest, 100);
    EXPECT_GT(roundedUp, 100);
    EXPECT_GT(roundedDown, 100);
  }
}

// Operations on two 24-bit operands round the double result without an error
// term (see arithmetic.h). Against the exact implementation (the double
// result and its exact rest) and the integer reference, on operands whose
// sums cover every exponent gap, and on products and quotients that land in
// the subnormal range or at the overflow threshold, where the fast path must
// not apply.
TEST(LegacyArithmeticTest, ShortOperandsRoundWithoutErrorTermExactly) {
  Operands gen(2412);
  auto withTail = [](const OpUnderTest& op, double a, double b) {
    const double x = op.plain(a, b);
    if (!std::isfinite(x) || x == 0.0) return roundTo24Bits(x, 0.0);
    double tail = 0.0;
    if (op.legacy == &LegacyArithmetic::add || op.legacy == &LegacyArithmetic::accumulate) tail = sumTail(a, b, x);
    if (op.legacy == &LegacyArithmetic::mul) tail = productTail(a, b, x);
    if (op.legacy == &LegacyArithmetic::div) tail = quotientTail(a, b, x);
    return roundTo24Bits(x, tail);
  };
  int halfway = 0;
  for (const OpUnderTest& op : Ops) {
    SCOPED_TRACE(op.name);
    for (int i = 0; i < 200000; ++i) {
      double a, b;
      switch (i % 5) {
        case 0: {  // every gap between the exponents, both signs
          const int e = gen.between(-100, 100);
          a = gen.bits24(e, e);
          b = gen.bits24(e - gen.between(0, 60), e);
          break;
        }
        case 1:  // results in and around the subnormal range
          a = gen.bits24(-1022, -900);
          b = op.legacy == &LegacyArithmetic::div ? gen.bits24(0, 120) : gen.bits24(-140, 10);
          break;
        case 2:  // results around the overflow threshold
          a = gen.bits24(1000, 1023);
          b = op.legacy == &LegacyArithmetic::div ? gen.bits24(-30, 1) : gen.bits24(-1, 30);
          break;
        case 3:  // few significant bits, as the tenths of the fields
          a = static_cast<double>(static_cast<float>(gen.between(1, 9999) / 10.0));
          b = static_cast<double>(static_cast<float>(gen.between(-9999, 9999) / 10.0));
          break;
        default:
          a = gen.bits24(-30, 30);
          b = gen.bits24(-30, 30);
          break;
      }
      if (b == 0.0) continue;
      ASSERT_TRUE(detail::shortSignificands(a, b));
      const double got = op.legacy(a, b);
      const double exact = withTail(op, a, b);
      ASSERT_TRUE(sameDouble(got, exact, false))
          << op.name << "(" << show(a) << ", " << show(b) << ") = " << show(got) << ", exact " << show(exact);
      expectAgreement(op, a, b);
      if (HasFatalFailure()) return;
      const double onDouble = op.plain(a, b);
      if ((std::bit_cast<uint64_t>(onDouble) & detail::LowBitsMask) == detail::HalfLowBits) ++halfway;
    }
  }
  // Sums of 24-bit numbers often fall exactly halfway: the case the fast path is for.
  EXPECT_GT(halfway, 10000);
  // In the subnormal range a product or a quotient of 24-bit numbers can come
  // out exactly halfway without being exact: there the error term decides.
  int inexactHalfway = 0;
  auto round24 = [](double x) {
    const int e = std::ilogb(x);
    return std::ldexp(static_cast<double>(static_cast<float>(std::ldexp(x, -e))), e);
  };
  for (int i = 0; i < 50000; ++i) {
    // Small midpoints: the 48-bit product then often rounds onto one.
    const double midpoint = static_cast<double>(2 * gen.between(0, 3) + 1) * p2(-1046);
    const double smallDivisor = gen.bits24(-30, -1), largeDivisor = gen.bits24(1, 30);
    const double factor = round24(midpoint / smallDivisor);    // factor * smallDivisor near the midpoint
    const double dividend = round24(midpoint * largeDivisor);  // dividend / largeDivisor near it
    for (auto [op, x, y] : {std::tuple{Ops[1], factor, smallDivisor}, std::tuple{Ops[2], dividend, largeDivisor}}) {
      if (op.plain(x, y) != midpoint || op.reference(x, y) == roundTo24Bits(midpoint, 0.0)) continue;
      ++inexactHalfway;
      ASSERT_TRUE(sameDouble(op.legacy(x, y), op.reference(x, y)))
          << op.name << "(" << show(x) << ", " << show(y) << ")";
    }
  }
  EXPECT_GT(inexactHalfway, 100);
  // Subtraction is its own operation, with the same rounding.
  for (int i = 0; i < 100000; ++i) {
    const int e = gen.between(-60, 60);
    const double a = gen.bits24(e, e), b = gen.bits24(e - gen.between(0, 40), e);
    ASSERT_TRUE(sameDouble(LegacyArithmetic::sub(a, b), referenceAdd(a, -b), false)) << show(a) << " - " << show(b);
  }
}

// The totals' fast path: along chains of sums that only accumulate made, with
// terms that are short (24-bit, the infinities, NaNs whose payload lies in
// the kept bits), accumulateShort gives accumulate's bits at every step:
// halfway sums, sums into and out of the subnormal range, overflow to
// infinity, infinities of both signs meeting, and NaNs keeping sign and
// payload.
TEST(LegacyArithmeticTest, AccumulateShortEqualsAccumulateAlongChainsOfSums) {
  Operands gen(977);
  // Infinities in some chains, one kind of NaN in others: which of two
  // different NaNs a sum keeps is the compiler's choice of operand order.
  const double specials[4][2] = {{HUGE_VAL, -HUGE_VAL},
                                 {std::bit_cast<double>(0xfff8000000000000ULL), 1.0},
                                 {HUGE_VAL, 0x1p1000},
                                 {std::bit_cast<double>(0x7ffc000020000000ULL), -0x1p-1000}};
  int halfway = 0, nonFinite = 0;
  for (int chain = 0; chain < 4000; ++chain) {
    double sum = 0.0, viaShort = 0.0;
    const int kind = chain % 4;
    for (int step = 0; step < 64; ++step) {
      double term;
      switch (kind) {
        case 0:  // the tonnes of trees: a few significant bits, near one another
          term = static_cast<double>(static_cast<float>(gen.between(1, 99999) / 1000.0));
          break;
        case 1:  // around the subnormal range (where 24-bit means multiples of 2^-1045), both signs
          term = roundTo24Bits(gen.bits24(-1040, -1000), 0.0) * (gen.between(0, 1) ? 1.0 : -1.0);
          break;
        case 2:  // near overflow
          term = gen.bits24(1015, 1023) * (gen.between(0, 3) ? 1.0 : -1.0);
          break;
        default:  // any exponent gap, now and then a special value
          term = gen.between(0, 30) == 0 ? specials[(chain / 4) % 4][gen.between(0, 1)] : gen.bits24(-40, 40);
          break;
      }
      ASSERT_TRUE(LegacyArithmetic::isShort(term)) << show(term);
      if ((std::bit_cast<uint64_t>(sum + term) & detail::LowBitsMask) == detail::HalfLowBits) ++halfway;
      sum = LegacyArithmetic::accumulate(sum, term);
      viaShort = LegacyArithmetic::accumulateShort(viaShort, term);
      ASSERT_EQ(std::bit_cast<uint64_t>(viaShort), std::bit_cast<uint64_t>(sum))
          << "chain " << chain << " step " << step << ": + " << show(term) << " gives " << show(viaShort)
          << ", accumulate " << show(sum);
    }
    if (!std::isfinite(sum)) ++nonFinite;
  }
  EXPECT_GT(halfway, 1000);
  EXPECT_GT(nonFinite, 100);
}

#if defined(BIOMASSE_TWO_LANES)
// The totals' two-lane path: along two chains of sums that only accumulate
// made, with finite terms short and long (an Ag straight from exp), every
// step accumulateTwo takes gives accumulate's bits in both lanes, and it
// declines exactly where a long term's double sum lies halfway, whose
// rounding only the exact rest decides.
TEST(LegacyArithmeticTest, AccumulateTwoEqualsAccumulateOrDeclines) {
  Operands gen(4242);
  auto lane = [](__m128d v, int i) {
    double parts[2];
    _mm_storeu_pd(parts, v);
    return parts[i];
  };
  int taken = 0, declined = 0, halfwayShort = 0;
  for (int chain = 0; chain < 2000; ++chain) {
    double sums[2] = {0.0, 0.0};
    for (int step = 0; step < 64; ++step) {
      double terms[2];
      bool longTerm[2];
      for (int i = 0; i < 2; ++i) {
        switch (gen.between(0, 31)) {
          case 0:
          case 1:
          case 2:
          case 3:  // long: a full significand
            terms[i] = gen.full(-3, 12);
            break;
          case 4:  // long, and the double sum halfway: a 24-bit step of the sum's half-unit
                   // with a rest far below the double's last place
            terms[i] = sums[i] == 0.0 || !std::isfinite(sums[i])
                           ? gen.full(-3, 12)
                           : std::ldexp(1.0, std::ilogb(sums[i]) - 24) * (1 + 0x1p-52);
            break;
          case 5:  // near overflow, so that some sums become infinite
            terms[i] = chain % 16 == 0 ? gen.bits24(1020, 1023) : gen.bits24(-3, 12);
            break;
          default:  // the tonnes of trees: 24-bit
            terms[i] = gen.bits24(-3, 12);
            break;
        }
        longTerm[i] = !LegacyArithmetic::isShort(terms[i]);
      }
      const __m128i longTerms = _mm_set_epi64x(longTerm[1] ? -1 : 0, longTerm[0] ? -1 : 0);
      __m128d out = _mm_setzero_pd();
      const bool took = LegacyArithmetic::accumulateTwo(_mm_loadu_pd(sums), _mm_loadu_pd(terms), longTerms, &out);
      bool halfwayLong = false;
      for (int i = 0; i < 2; ++i) {
        const bool halfway = (std::bit_cast<uint64_t>(sums[i] + terms[i]) & detail::LowBitsMask) == detail::HalfLowBits;
        halfwayLong = halfwayLong || (halfway && longTerm[i]);
        if (halfway && !longTerm[i]) ++halfwayShort;
      }
      EXPECT_EQ(took, !halfwayLong) << "chain " << chain << " step " << step;
      for (int i = 0; i < 2; ++i) {
        const double expected = LegacyArithmetic::accumulate(sums[i], terms[i]);
        if (took) {
          ASSERT_EQ(std::bit_cast<uint64_t>(lane(out, i)), std::bit_cast<uint64_t>(expected))
              << "chain " << chain << " step " << step << ", lane " << i << ": " << show(sums[i]) << " + "
              << show(terms[i]) << " gives " << show(lane(out, i)) << ", accumulate " << show(expected);
        }
        sums[i] = expected;
      }
      ++(took ? taken : declined);
    }
  }
  EXPECT_GT(declined, 1000);
  EXPECT_GT(taken, 10 * declined);
  EXPECT_GT(halfwayShort, 1000);
}
#endif

}  // namespace
}  // namespace biomasse
