// Test support: the arguments the tests of exp, log and pow share.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace biomasse::math::testing {

// Awkward arguments: zeros, subnormals, the edges of overflow and
// underflow and of exp's first step, numbers next to 1, integers odd and
// even, large and small, infinities and NaNs of both signs (quiet and
// signalling, with payloads).
inline std::vector<double> awkwardValues() {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> positive = {0.0,
                                        std::bit_cast<double>(uint64_t{1}),
                                        std::bit_cast<double>(uint64_t{0x000fffffffffffff}),
                                        0x1p-1022,
                                        0x1p-1000,
                                        1e-300,
                                        0x1p-60,
                                        0x1.fffffffffffffp-55,
                                        0x1p-54,
                                        1e-10,
                                        0.1,
                                        0.25,
                                        0.5,
                                        0.75,
                                        1 - 0x1p-53,
                                        1.0,
                                        1 + 0x1p-52,
                                        1.5,
                                        2.0,
                                        2.5,
                                        3.0,
                                        4.0,
                                        7.0,
                                        10.0,
                                        0.272,
                                        2.202,
                                        2.4642,
                                        2.5008,
                                        100.0,
                                        0x1.617ffffffffffp+9,
                                        707.0,
                                        709.78,
                                        709.8,
                                        710.0,
                                        745.1,
                                        745.2,
                                        746.0,
                                        1023.0,
                                        1024.0,
                                        1074.0,
                                        1075.0,
                                        0x1p52 + 1,
                                        0x1p53 - 1,
                                        0x1p53,
                                        0x1p53 + 2,
                                        0x1p63,
                                        0x1p64,
                                        1e300,
                                        std::numeric_limits<double>::max(),
                                        inf};
  std::vector<double> values;
  for (double v : positive) {
    values.push_back(v);
    values.push_back(-v);
  }
  for (uint64_t nan : {0x7ff8000000000000ULL, 0xfff8000000000123ULL, 0x7ff4000000000456ULL, 0xfff4000000000789ULL}) {
    values.push_back(std::bit_cast<double>(nan));
  }
  return values;
}

inline bool isSpecial(double v) { return v == 0 || v - v != 0; }  // zero, infinite or NaN

// BIOMASSE_MATH_SCALE scales the random sample sizes of the MPFR tests
// (default 1; script/test uses 0.05 for the sanitizer and -O0 builds,
// script/test-math-long 40). Below 1 the exhaustive sweeps take every n-th
// value instead of all of them.
inline double sampleScale() {
  const char* text = std::getenv("BIOMASSE_MATH_SCALE");
  if (text == nullptr || *text == 0) return 1.0;
  return std::strtod(text, nullptr);
}

inline size_t samples(size_t base) {
  const double n = static_cast<double>(base) * sampleScale();
  return n < 100 ? 100 : static_cast<size_t>(n);
}

inline int sweepStride() { return sampleScale() >= 1 ? 1 : static_cast<int>(1 / sampleScale()); }

// Every value a five-column diameter or height field can hold, as the reader
// sees it: each "%5.1f" text (-99.9 to 999.9) and each "%5.0f" text (-9999
// to 99999), read as a decimal number, rounded to single precision and
// widened to double (every sweepStride()-th of them).
inline std::vector<double> fieldValues() {
  std::vector<double> values;
  const int stride = sweepStride();
  char text[32];
  for (int tenths = -999; tenths <= 9999; tenths += stride) {
    std::snprintf(text, sizeof text, "%5.1f", tenths / 10.0);
    values.push_back(static_cast<double>(static_cast<float>(std::strtod(text, nullptr))));
  }
  for (int units = -9999; units <= 99999; units += stride) {
    std::snprintf(text, sizeof text, "%5.0f", static_cast<double>(units));
    values.push_back(static_cast<double>(static_cast<float>(std::strtod(text, nullptr))));
  }
  return values;
}

}  // namespace biomasse::math::testing
