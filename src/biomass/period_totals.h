// The 90 sums of one plot and period, in kilograms: ten groups (the whole plot,
// then the nine species groups in code order) times nine kinds (total, Ag, Bg;
// the same for the "Toth" trees; the same for the "Fst" trees).
//
// addTree ignores a species code outside 1 to 9. A tree counts as "Toth" when
// its dead flag is 1, as "Fst" when its Fst flag is not 0 and its dead flag is
// 0 (countsAsToth, countsAsFst). The tree total is formed once as Ag + Bg
// (treeTotal); each sum gets at most one addition per tree. Many trees at a
// time: tree_batch.h.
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

inline bool countsAsToth(const TreeLine& line) { return line.deadFlag == 1; }
inline bool countsAsFst(const TreeLine& line) { return line.fstFlag != 0 && line.deadFlag == 0; }

// A tree's total, Ag + Bg. (accumulate rounds as add does; it takes the
// frequent halfway sums of two 24-bit values without a branch.)
template <typename Arith>
double treeTotal(double ag, double bg) {
  return Arith::accumulate(ag, bg);
}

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
