// Constants and tables of the fast paths, generated with MPFR by
// tools/math_tables.cpp into tables.cpp (see there to regenerate).
#pragma once

#include "math/double_double.h"

namespace biomasse::math::detail {

// exp: x = (128 k + j) ln2/128 + r, exp(x) = 2^k 2^(j/128) exp(r).
constexpr int ExpTableBits = 7;
constexpr int ExpTableSize = 1 << ExpTableBits;
extern const DoubleDouble ExpTable[ExpTableSize];  // 2^(j/128), rounded to 106 bits
// 2^(j/128) = hi + lo: hi rounded to 26 bits (a multiple of 2^-25), lo the
// rest rounded to a double (|lo| <= 2^-26, error <= 2^-79).
extern const DoubleDouble ExpTableShort[ExpTableSize];
extern const double InvLn2By128;   // 128/ln2, rounded
extern const double Ln2By128[3];   // ln2/128 = [0] + [1] + [2]; [0], [1] of 35 bits
extern const double Ln2By128Tail;  // ln2/128 - [0], rounded (error < 2^-96)

// log: m in [1, 2) is rounded to m_i = 1 + i/256; c_i is the double nearest
// to 1/m_i (c_0 = 1, c_256 = 1/2) and r = m c_i - 1, |r| <= 2^-9. For
// i >= LogUpperStart the binary exponent is counted one higher and the table
// holds -log(2 c_i) instead of -log(c_i), so that log x never subtracts two
// nearly equal terms for x just below 1.
constexpr int LogTableBits = 8;
constexpr int LogTableSize = (1 << LogTableBits) + 1;
constexpr int LogUpperStart = 107;  // m_107 = 1.418 > sqrt(2)
struct LogEntry {
  double c;
  DoubleDouble cParts;     // split(c), for Dekker's product
  DoubleDouble minusLogC;  // rounded to 106 bits
};
extern const LogEntry LogTable[LogTableSize];
extern const double Ln2[3];       // ln2 = [0] + [1] + [2]; [0], [1] of 42 bits
extern const DoubleDouble Third;  // 1/3, rounded to 106 bits
extern const DoubleDouble Fifth;  // 1/5, rounded to 106 bits

}  // namespace biomasse::math::detail
