#include "tree_arrays.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "biomass/elementary_memo.h"
#include "biomass/species_group.h"
#include "biomass/tree_biomass.h"
#include "run/parallel_for.h"

namespace biomasse::python {

namespace {

// A value rounded to single precision, as the program reads its fields. Not
// inlined: GCC 12 at -O2 pairs the two conversions of a diameter and a
// height for its SLP vectorizer and then drops the pair as if it did nothing.
[[gnu::noinline]] double singlePrecision(double x) { return static_cast<double>(static_cast<float>(x)); }

// The species group code of a value, or 0 when it is none.
int speciesCode(double value) {
  if (!(value >= 1 && value <= SpeciesGroupCount) || value != std::floor(value)) return 0;
  return static_cast<int>(value);
}

template <typename Arith>
TreeArrayCounts compute(const double* species, const double* diameter, const double* height, int64_t n,
                        double* aboveGround, double* belowGround) {
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  TreeArrayCounts counts;
  BasicTreeBiomass<Arith> tree;
  for (int64_t i = 0; i < n; ++i) {
    const double d = diameter[i], h = height[i];
    int code = speciesCode(species[i]);
    bool missing = std::isnan(species[i]) || std::isnan(d) || std::isnan(h);
    if (missing || code == 0) {
      aboveGround[i] = belowGround[i] = NaN;
      ++(missing ? counts.missing : counts.invalidSpecies);
      if (counts.firstWithout < 0) counts.firstWithout = i;
      continue;
    }
    tree.clear();
    tree.diameter = singlePrecision(d);
    tree.height = singlePrecision(h);
    tree.computeSpecies(code);
    aboveGround[i] = tree.aboveGround;
    belowGround[i] = tree.belowGround;
    if (!std::isfinite(tree.aboveGround) || !std::isfinite(tree.belowGround)) {
      ++counts.nonFinite;
      if (counts.firstNonFinite < 0) counts.firstNonFinite = i;
    }
  }
  return counts;
}

}  // namespace

TreeArrayCounts computeTreeArrays(Precision precision, const double* species, const double* diameter,
                                  const double* height, int64_t n, double* aboveGround, double* belowGround,
                                  int threads) {
  // Pieces of trees on the threads; each tree's values depend on nothing but
  // its inputs, so the pieces may go in any order.
  constexpr int64_t Piece = 16384;
  const int64_t pieces = (n + Piece - 1) / Piece;
  std::vector<TreeArrayCounts> counts(static_cast<size_t>(pieces));
  // Threads of this call, no more than there are pieces, which give their
  // memos back as they end, so that a session calling this again and again
  // keeps as many as it had threads. One piece is computed on the calling
  // thread: starting a thread would cost ten times what a few trees do.
  const int64_t useful = std::min<int64_t>(pieces, std::max(1, threads));
  WorkerThreads workers(useful > 1 ? static_cast<int>(useful) : 0, &ElementaryMemo::releaseThisThread);
  forEachInParallel(
      workers, pieces, threads,
      [&](int64_t piece) {
        const int64_t first = piece * Piece, count = std::min(Piece, n - first);
        TreeArrayCounts& found = counts[static_cast<size_t>(piece)];
        found = precision == Precision::Double
                    ? compute<DoubleArithmetic>(species + first, diameter + first, height + first, count,
                                                aboveGround + first, belowGround + first)
                    : compute<LegacyArithmetic>(species + first, diameter + first, height + first, count,
                                                aboveGround + first, belowGround + first);
        if (found.firstWithout >= 0) found.firstWithout += first;
        if (found.firstNonFinite >= 0) found.firstNonFinite += first;
      },
      1);
  TreeArrayCounts all;
  for (const TreeArrayCounts& found : counts) {  // in index order: the first of each kind comes first
    all.invalidSpecies += found.invalidSpecies;
    all.missing += found.missing;
    all.nonFinite += found.nonFinite;
    if (all.firstWithout < 0) all.firstWithout = found.firstWithout;
    if (all.firstNonFinite < 0) all.firstNonFinite = found.firstNonFinite;
  }
  return all;
}

}  // namespace biomasse::python
