#include "biomass/arithmetic.h"

#include <limits>
#include <utility>

namespace biomasse {

namespace {

// scaledRest * 2^exponent, kept nonzero when scaledRest is nonzero.
double restAsDouble(double scaledRest, int exponent) {
  double rest = std::ldexp(scaledRest, exponent);
  if (rest == 0.0 && scaledRest != 0.0) {
    return std::copysign(std::numeric_limits<double>::denorm_min(), scaledRest);
  }
  return rest;
}

}  // namespace

double roundTo24Bits(double x, double tail) {
  double rounded;
  if (detail::roundTo24BitsFast(x, rounded)) return rounded;
  // x lies exactly halfway between two 24-bit numbers: the rest decides, and
  // without one the even neighbour wins.
  uint64_t bits = std::bit_cast<uint64_t>(x);
  uint64_t towardZero = bits & ~detail::LowBitsMask;
  uint64_t awayFromZero = towardZero + (detail::LowBitsMask + 1);  // may become infinity
  bool away = tail == 0.0 ? ((towardZero >> 29) & 1) != 0 : std::signbit(tail) == std::signbit(x);
  return std::bit_cast<double>(away ? awayFromZero : towardZero);
}

double sumTail(double a, double b, double sum) {
  // Fast2Sum on the operands ordered by magnitude: exact, and no intermediate
  // step can overflow when the sum itself did not.
  if (std::fabs(a) < std::fabs(b)) std::swap(a, b);
  double bPart = sum - a;
  return b - bPart;
}

double productTail(double a, double b, double product) {
  // With both factors scaled into [0.5, 1) the residual cannot underflow, even
  // when the product is subnormal.
  int ea = 0, eb = 0;
  double ma = std::frexp(a, &ea);
  double mb = std::frexp(b, &eb);
  double scaledRest = std::fma(ma, mb, -std::ldexp(product, -(ea + eb)));
  return restAsDouble(scaledRest, ea + eb);
}

double quotientTail(double a, double b, double quotient) {
  // a = ma * 2^ea, b = mb * 2^eb; the scaled quotient is exact and the
  // residual ma - qs * mb has the sign of a - quotient * b.
  int ea = 0, eb = 0;
  double ma = std::frexp(a, &ea);
  double mb = std::frexp(b, &eb);
  double qs = std::ldexp(quotient, eb - ea);
  double residual = restAsDouble(std::fma(-qs, mb, ma), ea);
  // a / b - quotient = residual / b.
  return std::signbit(b) ? -residual : residual;
}

namespace detail {

double roundSum(double a, double b, double sum) {
  if (!std::isfinite(sum)) return sum;
  if (UseFastPaths && shortSignificands(a, b)) return roundHalfEven(sum);
  return roundTo24Bits(sum, sumTail(a, b, sum));
}

double roundProduct(double a, double b, double product) {
  if (!std::isfinite(product) || product == 0.0) return product;
  const bool normal = (bitsOf(product) & ExponentBits) != 0;
  if (UseFastPaths && normal && shortSignificands(a, b)) return roundHalfEven(product);
  return roundTo24Bits(product, productTail(a, b, product));
}

double roundQuotient(double a, double b, double quotient) {
  if (!std::isfinite(quotient) || quotient == 0.0) return quotient;
  const bool normal = (bitsOf(quotient) & ExponentBits) != 0;
  if (UseFastPaths && normal && shortSignificands(a, b)) return roundHalfEven(quotient);
  return roundTo24Bits(quotient, quotientTail(a, b, quotient));
}

}  // namespace detail

}  // namespace biomasse
