// The two arithmetics the biomass figures can be computed in.
//
// LegacyArithmetic reproduces the tables of the earlier program, whose
// floating-point unit rounded every addition, subtraction, multiplication and
// division to a 24-bit significand: each operation's exact result is rounded
// once (ties to even) to 24 significant bits, within the double's exponent
// range, and kept as a double. ln, exp and pow are not rounded.
// DoubleArithmetic is plain IEEE double arithmetic.
// In both, an operation with one NaN operand returns that NaN, its sign kept,
// as the processor's own operation does: no operation is written as another
// on a negated operand.
//
// The equations are written once, as templates over one of these policies.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "core/core.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define BIOMASSE_TWO_LANES 1
#endif

namespace biomasse {

enum class Precision { Legacy, Double };

struct DoubleArithmetic {
  static double add(double a, double b) { return a + b; }
  static double accumulate(double sum, double term) { return sum + term; }
  static bool isShort(double) { return true; }
  static double accumulateShort(double sum, double term) { return sum + term; }
#if defined(BIOMASSE_TWO_LANES)
  static bool accumulateTwo(__m128d sums, __m128d terms, __m128i, __m128d* out) {
    *out = _mm_add_pd(sums, terms);
    return true;
  }
#endif
  static double sub(double a, double b) { return a - b; }
  static double mul(double a, double b) { return a * b; }
  static double div(double a, double b) { return a / b; }
};

// Rounds the exact value x + tail to a 24-bit significand, ties to even, where
// x is the double nearest to that exact value and tail the rest; only the sign
// of tail matters. Below 2^-1022 the 24-bit numbers are the multiples of
// 2^-1045; a result beyond the largest of them rounds to infinity as IEEE
// overflow does. Non-finite x is returned as it is.
double roundTo24Bits(double x, double tail);

// The rest (exact result minus double result) of an operation on finite
// operands with a finite, nonzero double result, needed only when that result
// lies exactly halfway between two 24-bit numbers. Zero exactly when the double
// result is exact; otherwise of the rest's sign. sumTail and productTail give
// the rest itself, or the smallest subnormal of its sign when it is too small
// to be a double; quotientTail gives the residual a - quotient * b, likewise,
// negated when b is negative.
double sumTail(double a, double b, double sum);
double productTail(double a, double b, double product);
double quotientTail(double a, double b, double quotient);

namespace detail {
constexpr uint64_t LowBitsMask = (uint64_t{1} << 29) - 1;  // 53 - 24 = 29 bits dropped
constexpr uint64_t HalfLowBits = uint64_t{1} << 28;
constexpr uint64_t ExponentBits = 0x7ff0000000000000ULL;

inline uint64_t bitsOf(double x) { return std::bit_cast<uint64_t>(x); }

// Rounds x to 24 bits when the result does not depend on the exact rest;
// returns false (leaving out untouched) for the halfway case.
inline bool roundTo24BitsFast(double x, double& out) {
  uint64_t bits = bitsOf(x);
  if ((bits & ExponentBits) == ExponentBits) {  // inf or NaN
    out = x;
    return true;
  }
  if ((bits & LowBitsMask) == HalfLowBits) return false;
  // Round the magnitude to nearest by adding just under half: the exact half is
  // handled above. A carry runs into the exponent (the next binade, or infinity
  // above the largest double) as it should; subnormals round to multiples of
  // 2^-1045 the same way.
  bits = (bits + (HalfLowBits - 1)) & ~LowBitsMask;
  out = std::bit_cast<double>(bits);
  return true;
}

// Why two operands with 24-bit significands need no error term. Let x be the
// exact sum, product or quotient and x' the double nearest to it. Rounding is
// monotonic and every midpoint m between two 24-bit numbers is a double, so x
// and x' lie on the same side of every midpoint: rounding x' to 24 bits gives
// the rounding of x unless x' = m while x != m. With both operands 24-bit that
// cannot happen while x' is a normal double:
// - Sum, |a| >= |b|, exponents ea >= eb: x is a multiple of b's last unit
//   2^(eb-23) below 2^(ea+2), so with ea - eb <= 28 it has at most 53 bits and
//   x' = x. Otherwise |b| < 2^(ea-28), far less than the distance u/4 =
//   2^(ea-25) from a (a 24-bit number) to the nearest midpoint, so x stays more
//   than 2^(ea-26) from every midpoint, which is many double spacings (at
//   most 2^(ea-52)): x' cannot be one. Subnormal sums are exact anyway.
// - Product: 24 x 24 bits are at most 48 bits, so x' = x.
// - Quotient: write a = A 2^p, b = B 2^q and m = M 2^r with integers B < 2^24,
//   M < 2^25, and p <= q + r (A may be large). Then a - m b is an integer
//   multiple of 2^(q+r), nonzero when x != m, so |x - m| = |a - m b| / |b| >=
//   2^(q+r) / (B 2^q) > 2^(r-24) > 2^-49 |m|; but x' = m needs |x - m| <=
//   2^-53 |m|.
// (This is the double rounding of Figueroa, "When is double rounding
// innocuous?", 1995: 53 >= 2 * 24 + 2.) In the subnormal range the double has
// fewer bits, so products and quotients there still take the error term.
inline bool shortSignificands(double a, double b) { return ((bitsOf(a) | bitsOf(b)) & LowBitsMask) == 0; }

// x rounded to 24 bits, halfway cases to even: the correct rounding of the
// operation whenever x is not halfway or the operation was exact. Finite x.
inline double roundHalfEven(double x) {
  const uint64_t bits = bitsOf(x);
  return std::bit_cast<double>((bits + (HalfLowBits - 1) + ((bits >> 29) & 1)) & ~LowBitsMask);
}

// x rounded to 24 bits for x not halfway between two 24-bit numbers: by
// adding just under half of the dropped part and cutting it off. Finite x.
inline double roundOffHalfway(double x) {
  return std::bit_cast<double>((bitsOf(x) + (HalfLowBits - 1)) & ~LowBitsMask);
}

// Whether the result x needs more than roundHalfEven: it is not finite, or it
// lies halfway and the operation is not known to be exact there.
inline bool needsErrorTerm(double x, bool exactWhenHalfway) {
  const uint64_t bits = bitsOf(x);
  const bool nonFinite = (bits & ExponentBits) == ExponentBits;
  const bool halfway = (bits & LowBitsMask) == HalfLowBits;
  return nonFinite | (halfway & !exactWhenHalfway);
}

// The rounding of a result that needsErrorTerm selects: a non-finite result
// as it is; a halfway result of two 24-bit operands (normal, for products and
// quotients) to even, since it is exact; any other with the exact error term.
double roundSum(double a, double b, double sum);
double roundProduct(double a, double b, double product);
double roundQuotient(double a, double b, double quotient);
}  // namespace detail

// Two ways to the same roundings. add, sub, mul and div keep the chains of
// the equations short: the common case is two integer steps, and a result
// exactly halfway (rare there) branches off to be decided. accumulate, for the
// totals, where halfway sums of two 24-bit numbers are frequent and such a
// branch would often go the wrong way, rounds halfway cases to even without a
// branch and branches off only when the error term is needed.
struct LegacyArithmetic {
  static double add(double a, double b) {
    const double s = a + b;
    if (detail::needsErrorTerm(s, false)) [[unlikely]]
      return detail::roundSum(a, b, s);
    return detail::roundOffHalfway(s);
  }
  // A subtraction of its own, never the sum with a negated operand: negating
  // a NaN operand would flip the sign of the NaN the result carries. (The
  // error term, for finite operands only, may use -b: it is exact.)
  static double sub(double a, double b) {
    const double d = a - b;
    if (detail::needsErrorTerm(d, false)) [[unlikely]]
      return detail::roundSum(a, -b, d);
    return detail::roundOffHalfway(d);
  }
  static double mul(double a, double b) {
    const double p = a * b;
    if (detail::needsErrorTerm(p, false)) [[unlikely]]
      return detail::roundProduct(a, b, p);
    return detail::roundOffHalfway(p);
  }
  static double div(double a, double b) {
    const double q = a / b;
    if (detail::needsErrorTerm(q, false)) [[unlikely]]
      return detail::roundQuotient(a, b, q);
    return detail::roundOffHalfway(q);
  }
  static double accumulate(double sum, double term) {
    const double s = sum + term;
    if (detail::needsErrorTerm(s, UseFastPaths && detail::shortSignificands(sum, term))) [[unlikely]] {
      return detail::roundSum(sum, term, s);
    }
    return detail::roundHalfEven(s);
  }
  // Whether x has a 24-bit significand (zero low bits: every finite result
  // of these operations, and the infinities).
  static bool isShort(double x) { return (detail::bitsOf(x) & detail::LowBitsMask) == 0; }
  // accumulate, for a sum that only accumulate has made and a term for which
  // isShort holds, without a branch. Such a sum is short too: accumulate
  // gives 24-bit numbers, infinities, and NaNs that it was given or that
  // the processor made (the default NaN), all short here. So the double sum
  // is exact or far from every midpoint and roundHalfEven is the rounding;
  // an infinity or a short NaN it leaves as it is.
  static double accumulateShort(double sum, double term) {
    if constexpr (!UseFastPaths) return accumulate(sum, term);
    return detail::roundHalfEven(sum + term);
  }
#if defined(BIOMASSE_TWO_LANES)
  // accumulate in both lanes at once, for sums that only accumulate made and
  // finite terms; longTerms has all bits set in the lanes whose term is not
  // short (isShort). Where the term is short this is accumulateShort; where
  // it is long, roundHalfEven is accumulate's rounding unless the double sum
  // lies halfway (the sum of a finite term is finite or an infinity, which
  // roundHalfEven keeps). Returns false, writing nothing, when some lane
  // needs accumulate itself.
  static bool accumulateTwo(__m128d sums, __m128d terms, __m128i longTerms, __m128d* out) {
    const __m128i bits = _mm_castpd_si128(_mm_add_pd(sums, terms));
    const __m128i low = _mm_and_si128(bits, _mm_set1_epi64x(static_cast<int64_t>(detail::LowBitsMask)));
    // Each lane's low 29 bits lie in its lower half: the 32-bit comparison
    // sets that half exactly when the lane is halfway (the upper halves,
    // zeros on both sides, are left out).
    const __m128i halfway = _mm_cmpeq_epi32(low, _mm_set1_epi64x(static_cast<int64_t>(detail::HalfLowBits)));
    const __m128i lowerHalves = _mm_set1_epi64x(0xffffffff);
    if (_mm_movemask_epi8(_mm_and_si128(_mm_and_si128(halfway, lowerHalves), longTerms)) != 0) return false;
    // roundHalfEven, lane by lane.
    const __m128i odd = _mm_and_si128(_mm_srli_epi64(bits, 29), _mm_set1_epi64x(1));
    const __m128i up = _mm_add_epi64(
        _mm_add_epi64(bits, _mm_set1_epi64x(static_cast<int64_t>(detail::HalfLowBits - 1))), odd);
    *out = _mm_castsi128_pd(_mm_andnot_si128(_mm_set1_epi64x(static_cast<int64_t>(detail::LowBitsMask)), up));
    return true;
  }
#endif
};

}  // namespace biomasse
