// addTree of BasicPeriodTotals. Included by period_totals.h only.
#pragma once

#include "biomass/species_group.h"

namespace biomasse {

namespace detail {

// Adds total, Ag and Bg to the three kinds starting at firstKind of one
// group; ShortTerms when all three have short significands (Arith::isShort).
template <typename Arith, bool ShortTerms>
[[gnu::always_inline]] inline void addToKinds(double (&group)[KindCount], int firstKind, double total, double ag,
                                              double bg) {
  auto add = [](double sum, double term) {
    return ShortTerms ? Arith::accumulateShort(sum, term) : Arith::accumulate(sum, term);
  };
  group[firstKind] = add(group[firstKind], total);
  group[firstKind + 1] = add(group[firstKind + 1], ag);
  group[firstKind + 2] = add(group[firstKind + 2], bg);
}

// Adds a tree's three values to the plot's and its group's kinds: all, and
// "Toth" or "Fst" as its flags say.
template <typename Arith, bool ShortTerms>
[[gnu::always_inline]] inline void addToPlotAndGroup(double (&plot)[KindCount], double (&group)[KindCount],
                                                     const TreeLine& line, double total, double ag, double bg) {
  addToKinds<Arith, ShortTerms>(plot, KindTotal, total, ag, bg);
  addToKinds<Arith, ShortTerms>(group, KindTotal, total, ag, bg);
  if (countsAsToth(line)) {
    addToKinds<Arith, ShortTerms>(plot, KindTothTotal, total, ag, bg);
    addToKinds<Arith, ShortTerms>(group, KindTothTotal, total, ag, bg);
  }
  if (countsAsFst(line)) {
    addToKinds<Arith, ShortTerms>(plot, KindFstTotal, total, ag, bg);
    addToKinds<Arith, ShortTerms>(group, KindFstTotal, total, ag, bg);
  }
}

}  // namespace detail

template <typename Arith>
void BasicPeriodTotals<Arith>::addTree(const TreeLine& line) {
  int code = line.speciesGroup;
  if (!isSpeciesGroupCode(code)) return;
  tree.diameter = line.diameter;
  tree.height = line.height;
  tree.diameterTenths = line.diameterTenths;
  tree.heightTenths = line.heightTenths;
  tree.computeSpecies(code);
  double ag = tree.aboveGround;
  double bg = tree.belowGround;
  double total = treeTotal<Arith>(ag, bg);

  // The sums only ever come from accumulating, so when the tree's values are
  // short (always in legacy arithmetic but for an Ag straight from exp or
  // pow) the cheaper accumulateShort gives the same sums.
  if (Arith::isShort(total) && Arith::isShort(ag) && Arith::isShort(bg)) {
    detail::addToPlotAndGroup<Arith, true>(sums[0], sums[code], line, total, ag, bg);
  } else {
    detail::addToPlotAndGroup<Arith, false>(sums[0], sums[code], line, total, ag, bg);
  }
}

}  // namespace biomasse
