// One tree's biomass from its diameter and height, by species group.
//
// The caller writes diameter and height (and, when it knows them, their tenths:
// see TreeLine), calls exactly one compute method and
// reads aboveGround and belowGround (kilograms). The methods read nothing but
// the record and check nothing: inputs outside an equation's domain give the
// IEEE results of ln, exp and pow (infinities, NaN), stored as they are.
// Arith is LegacyArithmetic or DoubleArithmetic (arithmetic.h); ln, exp and pow
// are those of elementary_functions.h, partly remembered in the calling
// thread's memo (elementary_memo.h), which never changes a value.
#pragma once

#include <cmath>
#include <cstdint>

#include "biomass/arithmetic.h"

namespace biomasse {

template <typename Arith>
struct BasicTreeBiomass {
  double diameter = 0.0;
  double height = 0.0;
  double aboveGround = 0.0;
  double belowGround = 0.0;
  int32_t diameterTenths = -1;  // diameter * 10 when it is a "%5.1f" value read as TreeLine reads it, else -1
  int32_t heightTenths = -1;    // likewise

  void clear() {
    diameter = height = aboveGround = belowGround = 0.0;
    diameterTenths = heightTenths = -1;
  }

  void computeFichte();
  void computeTanne();
  void computeKiefer();
  void computeLaerche();
  void computeBuche();
  void computeEiche();
  void computeDouglasie();
  void computeEdellaubholz();
  void computeLaubholz();
  void computeLaubhoelzer();  // the equations Edellaubholz and Laubholz share

  // Calls the method of species code 1 to 9; returns false (and computes
  // nothing) for any other code.
  bool computeSpecies(int code);
};

using LegacyTreeBiomass = BasicTreeBiomass<LegacyArithmetic>;
using DoubleTreeBiomass = BasicTreeBiomass<DoubleArithmetic>;

}  // namespace biomasse

#include "biomass/tree_biomass_impl.h"
