// The 90 sums of one plot and period, in kilograms: ten groups (the whole plot,
// then the nine species groups in code order) times nine kinds (total, Ag, Bg;
// the same for the "Toth" trees; the same for the "Fst" trees).
//
// addTree ignores a species code outside 1 to 9. A tree counts as "Toth" when
// its dead flag is 1, as "Fst" when its Fst flag is not 0 and its dead flag is
// 0. The tree total is formed once as Ag + Bg; each sum gets at most one
// addition per tree.
#pragma once

#include "biomass/arithmetic.h"
#include "biomass/species_group.h"
#include "biomass/tree_biomass.h"
#include "input/tree_line.h"

namespace biomasse {

constexpr int GroupCount = SpeciesGroupCount + 1;  // 0 is the whole plot ("Gesamt"), then the species groups
constexpr int KindCount = 9;

enum Kind : int {
  KindTotal = 0,
  KindAg,
  KindBg,
  KindTothTotal,
  KindTothAg,
  KindTothBg,
  KindFstTotal,
  KindFstAg,
  KindFstBg,
};

template <typename Arith>
struct BasicPeriodTotals {
  double sums[GroupCount][KindCount] = {};
  BasicTreeBiomass<Arith> tree;  // the working record of addTree

  void addTree(const TreeLine& line);
  double value(int group, int kind) const { return sums[group][kind]; }
};

using LegacyPeriodTotals = BasicPeriodTotals<LegacyArithmetic>;
using DoublePeriodTotals = BasicPeriodTotals<DoubleArithmetic>;

}  // namespace biomasse

#include "biomass/period_totals_impl.h"
