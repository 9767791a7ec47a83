// Single trees' biomass over arrays, for the module's tree_biomass: the
// program's own equations (biomass/tree_biomass.h) in the run's arithmetic,
// each diameter and height first rounded to single precision as the program
// reads its fields, so that a tree's values are those of its line in the
// per-tree file.
//
// A tree gets NaN for both values when its species is no whole number 1 to
// 9 (invalidSpecies) or any of its three inputs is NaN (missing); the
// equations are not asked. Every other tree gets what the equations give,
// infinities and NaN included (nonFinite counts those): a diameter or
// height of 0 or less gives what ln and pow give there, as in the program.
// Computed on up to `threads` threads (the calling one among them), in pieces;
// the values do not depend on their number. Over the caller's memory; safe
// on any thread.
#pragma once

#include <cstdint>

#include "biomass/arithmetic.h"

namespace biomasse::python {

struct TreeArrayCounts {
  int64_t invalidSpecies = 0;
  int64_t missing = 0;
  int64_t nonFinite = 0;
  int64_t firstWithout = -1;    // the index of the first tree of the two kinds above
  int64_t firstNonFinite = -1;  // the index of the first non-finite one
};

// n trees: species, diameter (cm) and height (m) in, above- and
// below-ground biomass (kg) out.
TreeArrayCounts computeTreeArrays(Precision precision, const double* species, const double* diameter,
                                  const double* height, int64_t n, double* aboveGround, double* belowGround,
                                  int threads);

}  // namespace biomasse::python
