// Rounding to double: the rounding test of the fast paths and the correct
// rounding of an exactly known binary value (slow path, exact powers).
#pragma once

#include <bit>
#include <cstdint>

#include "math/double_double.h"
#include "math/ieee_bits.h"

namespace biomasse::math::detail {

// v * 2^k for a normal v in [0.5, 2) and -1022 <= k <= 1025: exact, or
// infinity when the product is beyond the largest double.
inline double scaleNormal(double v, int k) {
  if (k > 1023) return v * powerOfTwo(1023) * powerOfTwo(k - 1023);
  return v * powerOfTwo(k);
}

// The fast paths' rounding test (Ziv). z approximates a real value v with
// |z.hi + z.lo - v| <= eps |z.hi|, z normalised (|z.lo| <= ulp(z.hi)), z.hi
// normal. An unnormalised z (|z.lo| up to |z.hi| / 4) is allowed when eps
// also covers 2^-53 |z.lo| / |z.hi|, the rounding of z.lo +- e. If every real number within that bound rounds to the
// same double, stores that double, the correctly rounded v, in out and returns true. The endpoints are widened by
// 2^-100 |z.hi| to cover the roundings of the test itself; rounding to nearest is monotonic, so equal rounded endpoints
// decide every value between them.
inline bool roundFast(DoubleDouble z, double eps, double& out) {
  double mag = magnitude(z.hi);
  double e = (eps * 1.0001 + 0x1p-100) * mag;
  double above = z.hi + (z.lo + e);
  double below = z.hi + (z.lo - e);
  if (above != below) return false;
  out = above;
  return true;
}

// The double nearest to (-1)^negative (top + tail) 2^(exponent - 63), where
// bit 63 of top is set and the tail, 0 <= tail < 1, is nonzero exactly when
// sticky is set. Ties go to even; results below 2^-1022 are rounded to a
// multiple of 2^-1074 and results from 2^1024 (1 - 2^-54) on are infinite.
double roundToDouble(bool negative, uint64_t top, bool sticky, int exponent);

}  // namespace biomasse::math::detail
