// The exact cases of pow. Write x = a 2^e and y = b 2^-k with odd a and b.
// x^y is rational only when x is a 2^k-th power of a binary fraction
// (x^y = (x^(1/2^k))^b; if it is rational, so is x^(1/2^k), as b and 2^k are
// coprime), and then it is the binary fraction z^b 2^(e b / 2^k) with
// z = a^(1/2^k). A double, or the midpoint between two doubles, has an odd
// part below 2^54; so the candidates are z = 1 (a power of two, any b), or
// b > 0 with z^b < 2^54 (b <= 34, as z >= 3). z >= 3 needs a = z^(2^k) < 2^53,
// so k <= 5. Every other x^y is irrational, or a binary fraction with an odd
// part of 54 bits or more: never a double, never a midpoint.
#include <bit>

#include "math/kernels.h"
#include "math/rounding.h"

namespace biomasse::math::detail {

namespace {

constexpr int SaturatedExponent = 4000;

struct OddTimesPowerOfTwo {
  int64_t odd = 0;  // signed for y
  int exponent = 0;
};

// x = odd 2^exponent for finite x != 0.
OddTimesPowerOfTwo decompose(double x) {
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  uint64_t mantissa = bits & MantissaBits;
  int exponent = -1074;
  if (biased != 0) {
    mantissa |= uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  const int zeros = std::countr_zero(mantissa);
  OddTimesPowerOfTwo result;
  result.odd = static_cast<int64_t>(mantissa >> zeros);
  if ((bits & SignBit) != 0) result.odd = -result.odd;
  result.exponent = exponent + zeros;
  return result;
}

// The square root of n < 2^53 when n is a perfect square, else 0: Newton's
// iteration on integers, started above the root, falls to floor(sqrt(n)).
uint64_t exactSquareRoot(uint64_t n) {
  if (n < 2) return n;
  uint64_t s = uint64_t{1} << ((64 - std::countl_zero(n)) / 2 + 1);
  for (;;) {
    const uint64_t next = (s + n / s) / 2;
    if (next >= s) break;
    s = next;
  }
  return s * s == n ? s : 0;
}

int saturate(int64_t exponent) {
  if (exponent > SaturatedExponent) return SaturatedExponent;
  if (exponent < -SaturatedExponent) return -SaturatedExponent;
  return static_cast<int>(exponent);
}

}  // namespace

bool exactPower(double x, double y, uint64_t& mantissa, int& exponent) {
  const OddTimesPowerOfTwo base = decompose(x);
  const OddTimesPowerOfTwo power = decompose(y);
  uint64_t z = static_cast<uint64_t>(base.odd);
  int64_t baseExponent = base.exponent;
  if (power.exponent < 0) {
    const int k = -power.exponent;
    if (k > 11 && base.exponent != 0) return false;  // |e| < 2^11 is no multiple of 2^k
    if (k <= 11 && base.exponent % (1 << k) != 0) return false;
    if (k > 5 && z != 1) return false;
    for (int i = 0; i < k && z != 1; ++i) {
      z = exactSquareRoot(z);
      if (z == 0) return false;
    }
    baseExponent = k <= 11 ? base.exponent / (1 << k) : 0;
  }
  // x^y = z^b 2^(baseExponent b), b = power.odd 2^max(power.exponent, 0).
  // |y| < 2^64 here (pow decides larger ones before), so with z = 1 the
  // exponent is computed in double: exact below 2^53, saturated above.
  if (z == 1) {
    const double e = static_cast<double>(baseExponent) * (power.exponent >= 0 ? y : static_cast<double>(power.odd));
    mantissa = 1;
    exponent = e > SaturatedExponent    ? SaturatedExponent
               : e < -SaturatedExponent ? -SaturatedExponent
                                        : static_cast<int>(e);
    return true;
  }
  if (y < 0 || y > 34) return false;
  const int b = static_cast<int>(power.exponent >= 0 ? y : static_cast<double>(power.odd));
  uint64_t result = 1;
  for (int i = 0; i < b; ++i) {
    if (result > ((uint64_t{1} << 54) - 1) / z) return false;  // z^b >= 2^54
    result *= z;
  }
  mantissa = result;
  exponent = saturate(baseExponent * b);
  return true;
}

}  // namespace biomasse::math::detail
