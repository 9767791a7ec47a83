// The equations of the nine species groups, each written as it is defined:
// the parentheses give the order of the operations where it is not left to
// right, and each +, - and * is rounded by Arith, in the order in which the
// legacy tables were computed, so that legacy mode reproduces them. ln, exp
// and pow are those of elementary_functions.h; d and h are the diameter and
// the height, and what the equations take of one of them alone is
// remembered (field_terms.h). Included by tree_biomass.h only.
#pragma once

#include "biomass/elementary_memo.h"
#include "biomass/field_terms.h"

namespace biomasse {

namespace equation {

// The diameter and the height of a record, as the equations read them.
template <typename Arith>
struct Fields {
  FieldTerms<Arith> d, h;
};

template <typename Arith>
[[gnu::always_inline]] inline Fields<Arith> fieldsOf(const BasicTreeBiomass<Arith>& tree) {
  ElementaryMemo& memo = ElementaryMemo::forThisThread();
  return {{memo, tree.diameter, tree.diameterTenths}, {memo, tree.height, tree.heightTenths}};
}

// Equation A, below ground of Fichte, Tanne, Kiefer, Laerche and Douglasie:
// exp(ln h * 0.834968 + (ln d * 2.32428 - 5.98132)).
template <typename Arith>
[[gnu::always_inline]] inline Term<Arith> equationA(const FieldTerms<Arith>& d, const FieldTerms<Arith>& h) {
  return exp(h.lnTimes(0.834968) + d.lnTimesPlus({2.32428, -5.98132}));
}

// Equation B, below ground of Buche, Edellaubholz and Laubholz: d^2.39 * 0.0282.
template <typename Arith>
[[gnu::always_inline]] inline Term<Arith> equationB(const FieldTerms<Arith>& d) {
  return d.pow(2.39) * 0.0282;
}

}  // namespace equation

template <typename Arith>
void BasicTreeBiomass<Arith>::computeFichte() {
  using namespace equation;
  const auto [d, h] = fieldsOf(*this);
  const Term<Arith> e1 = exp(d.lnTimesPlus({2.99487, -3.61106}) - h.lnTimes(0.8759));
  const Term<Arith> e2 = d.expOfLnTimesPlus({1.6732, -3.22406});
  const Term<Arith> e3 = d.expOfLnTimesPlus({2.44277, -2.50602});
  aboveGround = e3 + (e2 + e1);
  belowGround = equationA(d, h);
}

// Silver fir uses the spruce equations: German inventory practice files Tanne with Fichte.
template <typename Arith>
void BasicTreeBiomass<Arith>::computeTanne() {
  computeFichte();
}

template <typename Arith>
void BasicTreeBiomass<Arith>::computeKiefer() {
  using namespace equation;
  const auto [d, h] = fieldsOf(*this);
  aboveGround = h.pow(0.272) * (d.pow(2.202) * exp(-2.355));
  belowGround = equationA(d, h);
}

template <typename Arith>
void BasicTreeBiomass<Arith>::computeLaerche() {
  using namespace equation;
  const auto [d, h] = fieldsOf(*this);
  aboveGround = h.pow(0.736) * (d.pow(1.857) * 0.079);
  belowGround = equationA(d, h);
}

template <typename Arith>
void BasicTreeBiomass<Arith>::computeBuche() {
  using namespace equation;
  const auto [d, h] = fieldsOf(*this);
  aboveGround = h.pow(0.655) * (d.pow(2.12) * 0.0523);
  belowGround = equationB(d);
}

template <typename Arith>
void BasicTreeBiomass<Arith>::computeEiche() {
  using namespace equation;
  const auto [d, h] = fieldsOf(*this);
  const Term<Arith> ag = exp(h.lnTimes(0.661) + d.lnTimesPlus({2.137, -3.069}));
  aboveGround = ag;
  belowGround = ag * 0.295;
}

template <typename Arith>
void BasicTreeBiomass<Arith>::computeDouglasie() {
  using namespace equation;
  const auto [d, h] = fieldsOf(*this);
  aboveGround = d.pow(2.4642) * exp(-2.4144);
  belowGround = equationA(d, h);
}

template <typename Arith>
void BasicTreeBiomass<Arith>::computeEdellaubholz() {
  computeLaubhoelzer();
}

template <typename Arith>
void BasicTreeBiomass<Arith>::computeLaubholz() {
  computeLaubhoelzer();
}

// Edellaubholz and Laubholz: the same two equations, feeding two sets of columns.
template <typename Arith>
void BasicTreeBiomass<Arith>::computeLaubhoelzer() {
  using namespace equation;
  const auto [d, h] = fieldsOf(*this);
  aboveGround = d.pow(2.5008) * exp(-2.317);
  belowGround = equationB(d);
}

template <typename Arith>
bool BasicTreeBiomass<Arith>::computeSpecies(int code) {
  switch (code) {
    case 1:
      computeFichte();
      return true;
    case 2:
      computeTanne();
      return true;
    case 3:
      computeKiefer();
      return true;
    case 4:
      computeLaerche();
      return true;
    case 5:
      computeBuche();
      return true;
    case 6:
      computeEiche();
      return true;
    case 7:
      computeDouglasie();
      return true;
    case 8:
      computeEdellaubholz();
      return true;
    case 9:
      computeLaubholz();
      return true;
    default:
      return false;
  }
}

}  // namespace biomasse
