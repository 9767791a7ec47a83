// The equations of the nine species groups. Each +, -, * and / goes through
// Arith, in the order in which the legacy tables were computed, so that legacy
// mode reproduces them; ln, exp and pow are those of elementary_functions.h.
// What depends on the diameter or the height alone is remembered in the
// worker's memo (elementary_memo.h), by the field's tenths where the record
// has them and by the argument's bits otherwise; what depends on both is
// computed each time. Included by tree_biomass.h only.
#pragma once

#include <type_traits>

#include "biomass/elementary_memo.h"

namespace biomasse {

namespace detail {

// The exponents of the pow calls, named by their digits; each is one
// remembered function of the value.
enum PowExponent : int { Pow0272, Pow2202, Pow0736, Pow1857, Pow0655, Pow212, Pow239, Pow24642, Pow25008, PowExponentCount };
inline constexpr double PowExponents[PowExponentCount] = {0.272, 2.202, 0.736, 1.857, 0.655,
                                                          2.12,  2.39,  2.4642, 2.5008};

// The shares of the exp arguments that depend on one field value alone: the
// diameter's and the height's share of Fichte's first term, of the conifers'
// below ground and of Eiche's above ground.
enum FieldTerm : int { FichteOfD, FichteOfH, ConiferBgOfD, ConiferBgOfH, EicheOfD, EicheOfH, FieldTermCount };

// The numbers of the remembered functions of one field value (see
// ElementaryMemo::byTenths): ln, pow with each exponent, the two
// diameter-only exp terms of Fichte and the field terms, the last two once
// for each arithmetic.
enum RememberedFunction : int {
  RememberedLn = 0,
  RememberedPow = 1,  // + the exponent's index
  RememberedFichteTerms = RememberedPow + PowExponentCount,  // + 2 * arithmetic + term
  RememberedFieldTerms = RememberedFichteTerms + 4,          // + 2 * field term + arithmetic
  RememberedCount = RememberedFieldTerms + 2 * FieldTermCount,
};
static_assert(RememberedCount <= ElementaryMemo::FunctionCount);

// The field value x (with its tenths, or -1) as the equations look it up.
struct FieldValue {
  double value;
  int32_t tenths;
};

inline double lnOf(ElementaryMemo& memo, FieldValue x) {
  if (x.tenths < 0) return memo.ln(x.value);
  return memo.byTenths(RememberedLn, x.tenths, [v = x.value] { return elementary::ln(v); });
}

template <PowExponent E>
double powOf(ElementaryMemo& memo, FieldValue x) {
  constexpr double y = PowExponents[E];
  if (x.tenths < 0) return memo.pow(x.value, y);
  return memo.byTenths(RememberedPow + static_cast<int>(E), x.tenths, [v = x.value] { return elementary::pow(v, y); });
}

// exp(term()) for a term of the diameter alone: Fichte's term 0 or 1.
template <typename Arith, int Term, typename TermOf>
double expOfDiameterTerm(ElementaryMemo& memo, FieldValue diameter, TermOf term) {
  if (diameter.tenths < 0) return memo.exp(term());
  constexpr int arithmetic = std::is_same_v<Arith, DoubleArithmetic> ? 1 : 0;
  constexpr int function = RememberedFichteTerms + 2 * arithmetic + Term;
  return memo.byTenths(function, diameter.tenths, [&] { return elementary::exp(term()); });
}

// A field term (the Arith operations of compute() on one field value),
// remembered by the value's tenths.
template <typename Arith, FieldTerm T, typename Compute>
double fieldTerm(ElementaryMemo& memo, FieldValue x, Compute compute) {
  if (x.tenths < 0) return compute();
  constexpr int arithmetic = std::is_same_v<Arith, DoubleArithmetic> ? 1 : 0;
  return memo.byTenths(RememberedFieldTerms + 2 * static_cast<int>(T) + arithmetic, x.tenths, compute);
}

// exp of the equations' constants, worked out once.
struct ConstantExps {
  double minus2355, minus24144, minus2317;
};
inline const ConstantExps& constantExps() {
  static const ConstantExps values{elementary::exp(-2.355), elementary::exp(-2.4144), elementary::exp(-2.317)};
  return values;
}

// exp(ln h * 0.834968 + (ln d * 2.32428 - 5.98132)): below ground of Fichte,
// Tanne, Kiefer, Laerche and Douglasie.
template <typename Arith>
double belowGroundConiferOf(ElementaryMemo& memo, FieldValue diameter, FieldValue height) {
  const double ofHeight = fieldTerm<Arith, ConiferBgOfH>(memo, height, [&] { return Arith::mul(lnOf(memo, height), 0.834968); });
  const double ofDiameter = fieldTerm<Arith, ConiferBgOfD>(
      memo, diameter, [&] { return Arith::add(Arith::mul(lnOf(memo, diameter), 2.32428), -5.98132); });
  return elementary::exp(Arith::add(ofHeight, ofDiameter));
}

// d^2.39 * 0.0282: below ground of Buche, Edellaubholz and Laubholz.
template <typename Arith>
double belowGroundBroadleaf(ElementaryMemo& memo, FieldValue diameter) {
  return Arith::mul(powOf<Pow239>(memo, diameter), 0.0282);
}

}  // namespace detail

template <typename Arith>
void BasicTreeBiomass<Arith>::computeFichte() {
  ElementaryMemo& memo = ElementaryMemo::forThisThread();
  const detail::FieldValue d{diameter, diameterTenths}, h{height, heightTenths};
  auto lnd = [&] { return detail::lnOf(memo, d); };
  const double ofD = detail::fieldTerm<Arith, detail::FichteOfD>(memo, d, [&] { return Arith::add(Arith::mul(lnd(), 2.99487), -3.61106); });
  const double ofH = detail::fieldTerm<Arith, detail::FichteOfH>(memo, h, [&] { return Arith::mul(detail::lnOf(memo, h), 0.8759); });
  double e1 = elementary::exp(Arith::sub(ofD, ofH));
  double e2 = detail::expOfDiameterTerm<Arith, 0>(memo, d, [&] { return Arith::add(Arith::mul(lnd(), 1.6732), -3.22406); });
  double e3 = detail::expOfDiameterTerm<Arith, 1>(memo, d, [&] { return Arith::add(Arith::mul(lnd(), 2.44277), -2.50602); });
  aboveGround = Arith::add(e3, Arith::add(e2, e1));
  belowGround = detail::belowGroundConiferOf<Arith>(memo, d, h);
}

// Silver fir uses the spruce equations: German inventory practice files Tanne with Fichte.
template <typename Arith>
void BasicTreeBiomass<Arith>::computeTanne() {
  computeFichte();
}

template <typename Arith>
void BasicTreeBiomass<Arith>::computeKiefer() {
  ElementaryMemo& memo = ElementaryMemo::forThisThread();
  const detail::FieldValue d{diameter, diameterTenths}, h{height, heightTenths};
  aboveGround = Arith::mul(detail::powOf<detail::Pow0272>(memo, h), Arith::mul(detail::powOf<detail::Pow2202>(memo, d), detail::constantExps().minus2355));
  belowGround = detail::belowGroundConiferOf<Arith>(memo, d, h);
}

template <typename Arith>
void BasicTreeBiomass<Arith>::computeLaerche() {
  ElementaryMemo& memo = ElementaryMemo::forThisThread();
  const detail::FieldValue d{diameter, diameterTenths}, h{height, heightTenths};
  aboveGround = Arith::mul(detail::powOf<detail::Pow0736>(memo, h), Arith::mul(detail::powOf<detail::Pow1857>(memo, d), 0.079));
  belowGround = detail::belowGroundConiferOf<Arith>(memo, d, h);
}

template <typename Arith>
void BasicTreeBiomass<Arith>::computeBuche() {
  ElementaryMemo& memo = ElementaryMemo::forThisThread();
  const detail::FieldValue d{diameter, diameterTenths}, h{height, heightTenths};
  aboveGround = Arith::mul(detail::powOf<detail::Pow0655>(memo, h), Arith::mul(detail::powOf<detail::Pow212>(memo, d), 0.0523));
  belowGround = detail::belowGroundBroadleaf<Arith>(memo, d);
}

template <typename Arith>
void BasicTreeBiomass<Arith>::computeEiche() {
  ElementaryMemo& memo = ElementaryMemo::forThisThread();
  const detail::FieldValue d{diameter, diameterTenths}, h{height, heightTenths};
  const double ofH = detail::fieldTerm<Arith, detail::EicheOfH>(memo, h, [&] { return Arith::mul(detail::lnOf(memo, h), 0.661); });
  const double ofD = detail::fieldTerm<Arith, detail::EicheOfD>(
      memo, d, [&] { return Arith::add(Arith::mul(detail::lnOf(memo, d), 2.137), -3.069); });
  aboveGround = elementary::exp(Arith::add(ofH, ofD));
  belowGround = Arith::mul(aboveGround, 0.295);
}

template <typename Arith>
void BasicTreeBiomass<Arith>::computeDouglasie() {
  ElementaryMemo& memo = ElementaryMemo::forThisThread();
  const detail::FieldValue d{diameter, diameterTenths}, h{height, heightTenths};
  aboveGround = Arith::mul(detail::powOf<detail::Pow24642>(memo, d), detail::constantExps().minus24144);
  belowGround = detail::belowGroundConiferOf<Arith>(memo, d, h);
}

template <typename Arith>
void BasicTreeBiomass<Arith>::computeEdellaubholz() {
  ElementaryMemo& memo = ElementaryMemo::forThisThread();
  const detail::FieldValue d{diameter, diameterTenths};
  aboveGround = Arith::mul(detail::powOf<detail::Pow25008>(memo, d), detail::constantExps().minus2317);
  belowGround = detail::belowGroundBroadleaf<Arith>(memo, d);
}

template <typename Arith>
void BasicTreeBiomass<Arith>::computeLaubholz() {
  ElementaryMemo& memo = ElementaryMemo::forThisThread();
  const detail::FieldValue d{diameter, diameterTenths};
  aboveGround = Arith::mul(detail::powOf<detail::Pow25008>(memo, d), detail::constantExps().minus2317);
  belowGround = detail::belowGroundBroadleaf<Arith>(memo, d);
}

template <typename Arith>
bool BasicTreeBiomass<Arith>::computeSpecies(int code) {
  switch (code) {
    case 1: computeFichte(); return true;
    case 2: computeTanne(); return true;
    case 3: computeKiefer(); return true;
    case 4: computeLaerche(); return true;
    case 5: computeBuche(); return true;
    case 6: computeEiche(); return true;
    case 7: computeDouglasie(); return true;
    case 8: computeEdellaubholz(); return true;
    case 9: computeLaubholz(); return true;
    default: return false;
  }
}

}  // namespace biomasse
