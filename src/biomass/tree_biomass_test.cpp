#include "biomass/tree_biomass.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "biomass/species_group.h"

namespace biomasse {
namespace {

struct Input {
  double diameter, height;
};

// Two trees: round numbers, and values as they come from a tree line (single
// precision, widened).
const Input Inputs[] = {{30.0, 25.0}, {12.3f, 14.7f}};

struct Result {
  double aboveGround, belowGround;
};

template <typename Arith>
Result compute(int code, double diameter, double height) {
  BasicTreeBiomass<Arith> tree;
  tree.clear();
  tree.diameter = diameter;
  tree.height = height;
  tree.computeSpecies(code);
  return {tree.aboveGround, tree.belowGround};
}

bool sameBits(double x, double y) { return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y); }

bool is24Bit(double x) { return static_cast<double>(static_cast<float>(x)) == x; }

// The equations as the tables of the earlier program state them, written
// independently of the order of operations used by the methods.
double equationF(double d, double h) {
  return std::exp(-3.61106 + 2.99487 * std::log(d) - 0.8759 * std::log(h)) + std::exp(-3.22406 + 1.6732 * std::log(d)) +
         std::exp(-2.50602 + 2.44277 * std::log(d));
}
double equationA(double d, double h) { return std::exp(-5.98132 + 2.32428 * std::log(d) + 0.834968 * std::log(h)); }
double equationB(double d, double) { return 0.0282 * std::pow(d, 2.39); }
double eicheAboveGround(double d, double h) { return std::exp(-3.069 + 2.137 * std::log(d) + 0.661 * std::log(h)); }

struct Equations {
  int code;
  double (*aboveGround)(double d, double h);
  double (*belowGround)(double d, double h);
  bool aboveEndsInArithmetic, belowEndsInArithmetic;  // rather than in exp
};

const Equations EquationTable[] = {
    {1, equationF, equationA, true, false},
    {2, equationF, equationA, true, false},
    {3, [](double d, double h) { return std::exp(-2.355) * std::pow(d, 2.202) * std::pow(h, 0.272); }, equationA, true,
     false},
    {4, [](double d, double h) { return 0.079 * std::pow(d, 1.857) * std::pow(h, 0.736); }, equationA, true, false},
    {5, [](double d, double h) { return 0.0523 * std::pow(d, 2.12) * std::pow(h, 0.655); }, equationB, true, true},
    {6, eicheAboveGround, [](double d, double h) { return 0.295 * eicheAboveGround(d, h); }, false, true},
    {7, [](double d, double) { return std::exp(-2.4144) * std::pow(d, 2.4642); }, equationA, true, false},
    {8, [](double d, double) { return std::exp(-2.317) * std::pow(d, 2.5008); }, equationB, true, true},
    {9, [](double d, double) { return std::exp(-2.317) * std::pow(d, 2.5008); }, equationB, true, true},
};

TEST(TreeBiomassTest, DoubleModeFollowsTheEquations) {
  for (const Equations& eq : EquationTable) {
    for (const Input& in : Inputs) {
      SCOPED_TRACE("code " + std::to_string(eq.code) + ", d " + std::to_string(in.diameter));
      Result r = compute<DoubleArithmetic>(eq.code, in.diameter, in.height);
      double ag = eq.aboveGround(in.diameter, in.height);
      double bg = eq.belowGround(in.diameter, in.height);
      EXPECT_NEAR(r.aboveGround, ag, 1e-12 * ag);
      EXPECT_NEAR(r.belowGround, bg, 1e-12 * bg);
    }
  }
}

TEST(TreeBiomassTest, LegacyModeIsCloseAndRoundedTo24Bits) {
  for (const Equations& eq : EquationTable) {
    for (const Input& in : Inputs) {
      SCOPED_TRACE("code " + std::to_string(eq.code) + ", d " + std::to_string(in.diameter));
      Result legacy = compute<LegacyArithmetic>(eq.code, in.diameter, in.height);
      Result plain = compute<DoubleArithmetic>(eq.code, in.diameter, in.height);
      EXPECT_NEAR(legacy.aboveGround, plain.aboveGround, 1e-6 * plain.aboveGround);
      EXPECT_NEAR(legacy.belowGround, plain.belowGround, 1e-6 * plain.belowGround);
      EXPECT_TRUE(!eq.aboveEndsInArithmetic || is24Bit(legacy.aboveGround)) << legacy.aboveGround;
      EXPECT_TRUE(!eq.belowEndsInArithmetic || is24Bit(legacy.belowGround)) << legacy.belowGround;
    }
  }
}

// Catches any change in the order of operations of legacy mode.
TEST(TreeBiomassTest, LegacyValuesArePinned) {
  struct Case {
    int code;
    Input in;
    Result expected;
  };
  const std::vector<Case> cases = {
      {1, {30, 25}, {385.61550903320312, 100.65243606311466}},
      {3, {30, 25}, {407.471435546875, 100.65243606311466}},
      {4, {30, 25}, {467.22393798828125, 100.65243606311466}},
      {5, {30, 25}, {582.974365234375, 95.624443054199219}},
      {6, {30, 25}, {559.49573448823355, 165.05123901367188}},
      {7, {30, 25}, {390.26678466796875, 100.65243606311466}},
      {8, {30, 25}, {487.21932983398438, 95.624443054199219}},
      {1, {12.3f, 14.7f}, {44.865848541259766, 8.1332327056488278}},
      {5, {12.3f, 14.7f}, {62.186107635498047, 11.353305816650391}},
      {6, {12.3f, 14.7f}, {58.5968590386438, 17.286073684692383}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + ", d " + std::to_string(c.in.diameter));
    Result r = compute<LegacyArithmetic>(c.code, c.in.diameter, c.in.height);
    EXPECT_EQ(r.aboveGround, c.expected.aboveGround);
    EXPECT_EQ(r.belowGround, c.expected.belowGround);
  }
}

template <typename Arith>
class TreeBiomassModeTest : public ::testing::Test {};
using Modes = ::testing::Types<LegacyArithmetic, DoubleArithmetic>;
TYPED_TEST_SUITE(TreeBiomassModeTest, Modes);

// Per species code 1 to 9, two letters (aboveGround, belowGround): '0' zero,
// 'i' +infinity, 'n' NaN, 'v' the value the same diameter gives at height 25
// (the equation ignores the height).
TYPED_TEST(TreeBiomassModeTest, InputsOutsideTheDomainGiveIeeeResults) {
  struct Case {
    const char* name;
    Input in;
    const char* expected[SpeciesGroupCount];
  };
  const std::vector<Case> cases = {
      {"diameter 0", {0, 25}, {"00", "00", "00", "00", "00", "00", "00", "00", "00"}},
      {"height 0", {30, 0}, {"i0", "i0", "00", "00", "0v", "00", "v0", "vv", "vv"}},
      {"both 0", {0, 0}, {"n0", "n0", "00", "00", "00", "00", "00", "00", "00"}},
      {"negative diameter", {-30, 25}, {"nn", "nn", "nn", "nn", "nn", "nn", "nn", "nn", "nn"}},
      {"negative height", {30, -25}, {"nn", "nn", "nn", "nn", "nv", "nn", "vn", "vv", "vv"}},
  };
  // The processor's default NaN (negative on x86), as an invalid operation
  // gives it. Not the C library's log(-1): Windows' returns a positive NaN.
  volatile double zero = 0.0;  // not folded at compile time
  const double indefinite = zero / zero;
  for (const Case& c : cases) {
    for (int code = 1; code <= SpeciesGroupCount; ++code) {
      SCOPED_TRACE(std::string(c.name) + ", code " + std::to_string(code));
      Result r = compute<TypeParam>(code, c.in.diameter, c.in.height);
      Result normal = compute<TypeParam>(code, c.in.diameter, 25.0);
      const double got[2] = {r.aboveGround, r.belowGround};
      const double usual[2] = {normal.aboveGround, normal.belowGround};
      for (int field = 0; field < 2; ++field) {
        SCOPED_TRACE(field == 0 ? "aboveGround" : "belowGround");
        switch (c.expected[code - 1][field]) {
          case '0':
            EXPECT_EQ(got[field], 0.0);
            break;
          case 'i':
            EXPECT_EQ(got[field], std::numeric_limits<double>::infinity());
            break;
          case 'n':
            // The indefinite NaN that invalid operations give, its sign kept
            // through every later operation.
            EXPECT_TRUE(std::isnan(got[field])) << got[field];
            EXPECT_EQ(std::signbit(got[field]), std::signbit(indefinite)) << got[field];
            break;
          default:
            EXPECT_TRUE(std::isfinite(usual[field]) && usual[field] > 0.0);
            EXPECT_EQ(got[field], usual[field]);
            break;
        }
      }
    }
  }
}

TYPED_TEST(TreeBiomassModeTest, SisterGroupsAgreeAsDocumented) {
  const Input inputs[] = {{30, 25}, {12.3f, 14.7f}, {7.1f, 6.2f}, {83.4f, 41.9f}};
  for (const Input& in : inputs) {
    SCOPED_TRACE("d " + std::to_string(in.diameter));
    Result fichte = compute<TypeParam>(1, in.diameter, in.height);
    Result tanne = compute<TypeParam>(2, in.diameter, in.height);
    EXPECT_TRUE(sameBits(tanne.aboveGround, fichte.aboveGround) && sameBits(tanne.belowGround, fichte.belowGround));
    Result edel = compute<TypeParam>(8, in.diameter, in.height);
    Result laub = compute<TypeParam>(9, in.diameter, in.height);
    EXPECT_TRUE(sameBits(edel.aboveGround, laub.aboveGround) && sameBits(edel.belowGround, laub.belowGround));
    Result eiche = compute<TypeParam>(6, in.diameter, in.height);
    EXPECT_TRUE(sameBits(eiche.belowGround, TypeParam::mul(eiche.aboveGround, 0.295)));
  }
}

// Codes 1 to 9 reach their methods in the tests above.
TYPED_TEST(TreeBiomassModeTest, ComputeSpeciesIgnoresOtherCodes) {
  for (int code : {0, 10, -1}) {
    SCOPED_TRACE("code " + std::to_string(code));
    BasicTreeBiomass<TypeParam> tree{30.0, 25.0, -1.0, -2.0};
    EXPECT_FALSE(tree.computeSpecies(code));
    EXPECT_EQ(tree.aboveGround, -1.0);
    EXPECT_EQ(tree.belowGround, -2.0);
  }
}

// A record that knows its field values' tenths looks results up by them: the
// figures must be the very bits of a record without them, for every species,
// both arithmetics, every diameter and height of the usual range, and in any
// order (the lookups fill up as they go).
template <typename Arith>
void expectSameWithTenths() {
  std::mt19937 random(14);
  for (int i = 0; i < 60000; ++i) {
    const int code = 1 + static_cast<int>(random() % 9);
    const int32_t dTenths = static_cast<int32_t>(random() % 1500), hTenths = static_cast<int32_t>(random() % 700);
    BasicTreeBiomass<Arith> known, plain;
    known.clear();
    plain.clear();
    known.diameter = plain.diameter = static_cast<double>(static_cast<float>(dTenths / 10.0));
    known.height = plain.height = static_cast<double>(static_cast<float>(hTenths / 10.0));
    known.diameterTenths = dTenths;
    known.heightTenths = hTenths;
    known.computeSpecies(code);
    plain.computeSpecies(code);
    ASSERT_TRUE(sameBits(known.aboveGround, plain.aboveGround) && sameBits(known.belowGround, plain.belowGround))
        << "code " << code << ", d " << plain.diameter << ", h " << plain.height;
  }
}

TEST(TreeBiomassTest, RecordsWithTenthsGiveTheSameBits) {
  expectSameWithTenths<LegacyArithmetic>();
  expectSameWithTenths<DoubleArithmetic>();
  expectSameWithTenths<LegacyArithmetic>();  // the other arithmetic's results must not be taken
}

}  // namespace
}  // namespace biomasse
