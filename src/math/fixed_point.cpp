#include "math/fixed_point.h"

#include <bit>
#include <cstddef>

#include "math/rounding.h"

namespace biomasse::math::detail {

namespace {

std::size_t wordCount(int frac) { return static_cast<std::size_t>(frac + IntegerWords); }

// Magnitudes: a <=> b.
int compareMagnitude(const Fixed& a, const Fixed& b) {
  for (std::size_t i = a.words.size(); i-- > 0;) {
    if (a.words[i] != b.words[i]) return a.words[i] < b.words[i] ? -1 : 1;
  }
  return 0;
}

// |a| + |b| with a's sign.
Fixed addMagnitudes(const Fixed& a, const Fixed& b) {
  Fixed r = a;
  uint64_t carry = 0;
  for (std::size_t i = 0; i < r.words.size(); ++i) {
    carry += static_cast<uint64_t>(a.words[i]) + b.words[i];
    r.words[i] = static_cast<uint32_t>(carry);
    carry >>= 32;
  }
  return r;
}

// |a| - |b| for |a| >= |b|, with a's sign.
Fixed subtractMagnitudes(const Fixed& a, const Fixed& b) {
  Fixed r = a;
  uint64_t borrow = 0;
  for (std::size_t i = 0; i < r.words.size(); ++i) {
    uint64_t d = static_cast<uint64_t>(a.words[i]) - b.words[i] - borrow;
    r.words[i] = static_cast<uint32_t>(d);
    borrow = (d >> 63) & 1;
  }
  return r;
}

// Keeps zero positive, so that the sign of a result never depends on how
// it was reached.
Fixed normalised(Fixed a) {
  if (isZero(a)) a.negative = false;
  return a;
}

}  // namespace

Fixed fixedZero(int frac) {
  Fixed r;
  r.words.assign(wordCount(frac), 0);
  r.frac = frac;
  return r;
}

Fixed fixedFromInteger(uint64_t n, int frac) {
  Fixed r = fixedZero(frac);
  r.words[static_cast<std::size_t>(frac)] = static_cast<uint32_t>(n);
  r.words[static_cast<std::size_t>(frac) + 1] = static_cast<uint32_t>(n >> 32);
  return r;
}

Fixed fixedFromDouble(double x, int frac) {
  Fixed r = fixedZero(frac);
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased == 0) return r;  // zero or subnormal: below any unit used here
  const uint64_t mantissa = (bits & MantissaBits) | (uint64_t{1} << 52);
  r = fixedFromInteger(mantissa, frac);
  const int exponent = biased - 1075;  // x = mantissa 2^exponent
  r = exponent >= 0 ? shiftLeft(r, exponent) : shiftRight(r, -exponent);
  r.negative = (bits & SignBit) != 0;
  return normalised(r);
}

Fixed fixedFromUnits(double units, int frac) {
  Fixed r = fixedZero(frac);
  const uint64_t bits = std::bit_cast<uint64_t>(units);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased != 0) {
    const uint64_t mantissa = (bits & MantissaBits) | (uint64_t{1} << 52);
    const int exponent = biased - 1075;
    // One unit is the integer 1 shifted right by 32 frac bits.
    Fixed m = fixedFromInteger(mantissa, frac);
    const int shift = exponent - 32 * frac;
    r = shift >= 0 ? shiftLeft(m, shift) : shiftRight(m, -shift);
  }
  Fixed unit = fixedZero(frac);
  unit.words[0] = 1;
  return add(r, unit);
}

bool isZero(const Fixed& a) {
  for (uint32_t w : a.words) {
    if (w != 0) return false;
  }
  return true;
}

Fixed negated(Fixed a) {
  a.negative = !a.negative;
  return normalised(a);
}

Fixed add(const Fixed& a, const Fixed& b) {
  if (a.negative == b.negative) return addMagnitudes(a, b);
  if (compareMagnitude(a, b) >= 0) return normalised(subtractMagnitudes(a, b));
  return normalised(subtractMagnitudes(b, a));
}

Fixed sub(const Fixed& a, const Fixed& b) { return add(a, negated(b)); }

Fixed mul(const Fixed& a, const Fixed& b) {
  const std::size_t n = a.words.size();
  std::vector<uint64_t> columns(2 * n + 1, 0);
  // Schoolbook product, carried column by column: each column sum of 32-bit
  // halves stays far below 2^64 for n < 2^30.
  for (std::size_t i = 0; i < n; ++i) {
    if (a.words[i] == 0) continue;
    for (std::size_t j = 0; j < n; ++j) {
      const uint64_t p = static_cast<uint64_t>(a.words[i]) * b.words[j];
      columns[i + j] += p & 0xffffffffULL;
      columns[i + j + 1] += p >> 32;
    }
  }
  Fixed r = fixedZero(a.frac);
  uint64_t carry = 0;
  const std::size_t low = static_cast<std::size_t>(a.frac);
  for (std::size_t k = 0; k < low + n; ++k) {
    carry += columns[k];
    if (k >= low) r.words[k - low] = static_cast<uint32_t>(carry);
    carry >>= 32;
  }
  r.negative = a.negative != b.negative;
  return normalised(r);
}

Fixed mulInteger(const Fixed& a, uint64_t n) {
  Fixed r = a;
  const uint64_t low = n & 0xffffffffULL;
  const uint64_t high = n >> 32;
  uint64_t carryLow = 0;
  uint64_t carryHigh = 0;
  Fixed highPart = fixedZero(a.frac);
  for (std::size_t i = 0; i < a.words.size(); ++i) {
    carryLow += static_cast<uint64_t>(a.words[i]) * low;
    r.words[i] = static_cast<uint32_t>(carryLow);
    carryLow >>= 32;
    if (high != 0 && i + 1 < a.words.size()) {
      carryHigh += static_cast<uint64_t>(a.words[i]) * high;
      highPart.words[i + 1] = static_cast<uint32_t>(carryHigh);
      carryHigh >>= 32;
    }
  }
  highPart.negative = a.negative;
  return normalised(high != 0 ? add(r, highPart) : r);
}

Fixed divSmall(const Fixed& a, uint32_t n) {
  Fixed r = a;
  uint64_t remainder = 0;
  for (std::size_t i = r.words.size(); i-- > 0;) {
    const uint64_t current = (remainder << 32) | r.words[i];
    r.words[i] = static_cast<uint32_t>(current / n);
    remainder = current % n;
  }
  return normalised(r);
}

Fixed shiftLeft(const Fixed& a, int bits) {
  Fixed r = fixedZero(a.frac);
  r.negative = a.negative;
  const std::size_t n = a.words.size();
  const std::size_t wordShift = static_cast<std::size_t>(bits / 32);
  const int bitShift = bits % 32;
  for (std::size_t i = n; i-- > wordShift;) {
    uint64_t w = static_cast<uint64_t>(a.words[i - wordShift]) << bitShift;
    if (bitShift != 0 && i - wordShift >= 1) w |= static_cast<uint64_t>(a.words[i - wordShift - 1]) >> (32 - bitShift);
    r.words[i] = static_cast<uint32_t>(w);
  }
  return normalised(r);
}

Fixed shiftRight(const Fixed& a, int bits) {
  Fixed r = fixedZero(a.frac);
  r.negative = a.negative;
  const std::size_t n = a.words.size();
  const std::size_t wordShift = static_cast<std::size_t>(bits / 32);
  const int bitShift = bits % 32;
  for (std::size_t i = 0; i + wordShift < n; ++i) {
    uint64_t w = static_cast<uint64_t>(a.words[i + wordShift]) >> bitShift;
    if (bitShift != 0 && i + wordShift + 1 < n)
      w |= static_cast<uint64_t>(a.words[i + wordShift + 1]) << (32 - bitShift);
    r.words[i] = static_cast<uint32_t>(w);
  }
  return normalised(r);
}

namespace {

// The top 64 bits of |a| (bit 63 set), whether any bit below them is set,
// and the binary exponent: |a| in [2^exponent, 2^(exponent+1)). False for 0.
bool leadingBits(const Fixed& a, uint64_t& top, bool& sticky, int& exponent) {
  std::size_t i = a.words.size();
  while (i > 0 && a.words[i - 1] == 0) --i;
  if (i == 0) return false;
  const std::size_t lead = i - 1;
  const int leadBit = 31 - std::countl_zero(a.words[lead]);
  const int position = static_cast<int>(lead) * 32 + leadBit;  // bit index of the leading one
  exponent = position - 32 * a.frac;
  top = 0;
  sticky = false;
  // Gather bits position .. position - 63 into top.
  for (int bit = position, taken = 0; bit >= 0; --bit, ++taken) {
    const bool set = ((a.words[static_cast<std::size_t>(bit / 32)] >> (bit % 32)) & 1) != 0;
    if (taken < 64) {
      if (set) top |= uint64_t{1} << (63 - taken);
    } else if (set) {
      sticky = true;
      break;
    }
  }
  return true;
}

}  // namespace

double approximate(const Fixed& a) {
  uint64_t top;
  bool sticky;
  int exponent;
  if (!leadingBits(a, top, sticky, exponent)) return 0.0;
  // top 2^(exponent - 63); |exponent| stays far inside the double range here.
  double v = static_cast<double>(top);
  int e = exponent - 63;
  while (e > 0) {
    const int step = e > 1000 ? 1000 : e;
    v *= powerOfTwo(step);
    e -= step;
  }
  while (e < 0) {
    const int step = e < -1000 ? 1000 : -e;
    v *= powerOfTwo(-step);
    e += step;
  }
  return a.negative ? -v : v;
}

double roundFixed(const Fixed& a, int scale) {
  uint64_t top;
  bool sticky;
  int exponent;
  if (!leadingBits(a, top, sticky, exponent)) return a.negative ? -0.0 : 0.0;
  return roundToDouble(a.negative, top, sticky, exponent + scale);
}

}  // namespace biomasse::math::detail
