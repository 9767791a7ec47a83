// The first step of exp: plain double arithmetic, no error-free
// transformation, a result good to 2^-67 that decides the rounding of all
// but about one argument in ten thousand (the others go on to the
// double-double kernels of kernels.h).
//
//   x = (128 k + j) ln2/128 + r, exp(x) = 2^k 2^(j/128) exp(r), as in
//   exp_kernel.cpp, with 2^(j/128) = T = Th + Tl, Th of 26 bits
//   (ExpTableShort), and r split as r = a + c, a a multiple of 2^-27:
//   exp(x) 2^-k = Th + Th a + [Th (c + q) + Tl (r + q) + Tl],
//   q = exp(r) - 1 - r.
// Th a is exact (26 + 19 bits) and so is hi = Th + Th a (a multiple of
// 2^-52 in (0.99, 1.995)); only the bracket, lo, below 2^-17.98 Th, is
// rounded, so every rounding costs at most 2^-71 relative.
//
// Error bound, relative to Th (u = 2^-53; Th >= 1, T <= Th (1 + 2^-26)):
// - n = round(x 128/ln2) as in exp_kernel.cpp; rh = x - n C0 exact (same
//   argument), |rh| <= 0.0027078 = 2^-8.528. For 2^-54 <= |x| < 707,
//   |n| < 2^17.
// - delta = -(n Tail), Tail = ln2/128 - C0 rounded (error 2^-97): |delta|
//   < 2^-26.17, its rounding 2^-79.2, the tail's error times n 2^-80.
// - a = (rh + 1.5 2^25) - 1.5 2^25 rounds rh to a multiple of 2^-27 (the
//   sum lies in [2^25, 2^26)), exactly; |a| <= 2^-8.52, 19 bits; b = rh - a
//   exact, |b| <= 2^-28. c = b + delta, |c| < 2^-25.9: rounding 2^-78.9.
//   r = rh + delta rounded: |r - r*| < u 2^-8.52 + 2^-78 < 2^-61.5, so
//   q(r) - q(r*) < |exp(r) - 1| 2^-61.5 < 2^-70.04 (the true r* = x - n
//   ln2/128 enters through a + c elsewhere, with c's rounding).
// - q = r^2 (1/2 + r ((1/6 + r/24) + r^2 (1/120 + r/720))) (a shorter
//   chain than Horner's): the Taylor rest r^7/5040 e^|r| < 2^-71.99; the
//   evaluation, 1.006u for the sum (the last addition's u; the r term is
//   below 2^-11.1 of 1/2, its few roundings add 0.006u) and u each for r^2
//   and the product, 3.01u |q| with |q| < 2^-18.05: 2^-69.46.
// - c + q, below 2^-18.03: 2^-71.03; Th (c + q): 2^-71.03; Tl (r + q),
//   below 2^-34.5, with r + q's rounding: 2^-87; their sum and the sum with
//   Tl, each below 2^-17.98 Th: 2^-71.0 each.
// - Tl rounded: 2^-79.
// Total: (0.97 + 0.25 + 1.45 + 0.49 + 0.49 + 0.50 + 0.50 + 0.02) 2^-70 <
// 2^-67.77 Th, that is 2^-67.766 |hi| (hi >= Th (1 - 2^-8.52)). The rounding
// test (roundFast) rounds lo +- e, |lo| < 2^-17.98 Th: u |lo| < 2^-70.97
// |hi|, which the claim must also cover: 2^-67.766 + 2^-70.97 < 2^-67.62.
// Claimed: ExpFirstError = 2^-67.
#pragma once

#include <bit>
#include <cstdint>

#include "math/kernels.h"
#include "math/tables.h"

namespace biomasse::math::detail {

constexpr double ExpFirstError = 0x1p-67;

// exp(x) = 2^scale (z.hi + z.lo) (1 + d), |d| (z.hi + z.lo) <= ExpFirstError
// |z.hi| with the rounding of z.lo in roundFast counted, for 2^-54 <= |x| <
// 707 (so -1021 <= scale <= 1020); z.hi in (0.99, 1.995), |z.lo| < 2^-17.9.
inline ScaledDoubleDouble expFirstStep(double x) {
  constexpr double Shifter = 0x1.8p52;       // rounds |t| < 2^51 to an integer
  constexpr double ShortShifter = 0x1.8p25;  // rounds |v| < 2^24 to a multiple of 2^-27
  const double shifted = x * InvLn2By128 + Shifter;
  const double n = shifted - Shifter;
  // shifted = 1.5 2^52 + n, so its bits minus the shifter's are n.
  const auto index = static_cast<int64_t>(std::bit_cast<uint64_t>(shifted) - std::bit_cast<uint64_t>(Shifter));
  const DoubleDouble table = ExpTableShort[index & (ExpTableSize - 1)];
  const double rh = x - n * Ln2By128[0];
  const double delta = -(n * Ln2By128Tail);
  const double a = (rh + ShortShifter) - ShortShifter;
  const double c = (rh - a) + delta;
  const double r = rh + delta;
  const double square = r * r;
  const double sum = 0.5 + r * ((1.0 / 6 + r * (1.0 / 24)) + square * (1.0 / 120 + r * (1.0 / 720)));
  const double q = square * sum;
  ScaledDoubleDouble result;
  result.z.hi = table.hi + table.hi * a;
  result.z.lo = table.lo + (table.hi * (c + q) + table.lo * (r + q));
  result.scale = static_cast<int>(index >> ExpTableBits);  // floor division
  return result;
}

}  // namespace biomasse::math::detail
