#include "tree_arrays.h"

#include <cmath>
#include <limits>

#include "biomass/species_group.h"
#include "biomass/tree_biomass.h"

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
                                  const double* height, int64_t n, double* aboveGround, double* belowGround) {
  if (precision == Precision::Double) {
    return compute<DoubleArithmetic>(species, diameter, height, n, aboveGround, belowGround);
  }
  return compute<LegacyArithmetic>(species, diameter, height, n, aboveGround, belowGround);
}

}  // namespace biomasse::python
