#include "biomass/period_totals.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace biomasse {
namespace {

TreeLine treeLine(int code, double diameter, double height, int deadFlag = 0, int fstFlag = 0) {
  return TreeLine{.period = 1,
                  .speciesGroup = code,
                  .diameter = diameter,
                  .height = height,
                  .deadFlag = deadFlag,
                  .fstFlag = fstFlag};
}

struct TreeValues {
  double total, ag, bg;
};

// One tree's three values, computed apart from the totals.
template <typename Arith>
TreeValues treeValues(int code, double diameter, double height) {
  BasicTreeBiomass<Arith> tree{diameter, height, 0.0, 0.0};
  tree.computeSpecies(code);
  return {Arith::add(tree.aboveGround, tree.belowGround), tree.aboveGround, tree.belowGround};
}

template <typename Arith>
void expectAllZero(const BasicPeriodTotals<Arith>& totals) {
  for (int group = 0; group < GroupCount; ++group) {
    for (int kind = 0; kind < KindCount; ++kind) {
      EXPECT_EQ(totals.value(group, kind), 0.0) << "group " << group << ", kind " << kind;
    }
  }
}

template <typename Arith>
class PeriodTotalsTest : public ::testing::Test {};
using Modes = ::testing::Types<LegacyArithmetic, DoubleArithmetic>;
TYPED_TEST_SUITE(PeriodTotalsTest, Modes);

TYPED_TEST(PeriodTotalsTest, StartsAtZero) {
  BasicPeriodTotals<TypeParam> totals;
  expectAllZero(totals);
}

TYPED_TEST(PeriodTotalsTest, FlagsChooseTheCategories) {
  struct Case {
    int deadFlag, fstFlag;
    bool toth, fst;
  };
  const std::vector<Case> cases = {
      {0, 0, false, false}, {1, 0, true, false},  {1, 1, true, false},  {0, 1, false, true},
      {0, -1, false, true}, {2, 0, false, false}, {2, 1, false, false}, {-1, 1, false, false},
  };
  const int code = 5;
  const TreeValues tree = treeValues<TypeParam>(code, 30.0, 25.0);
  for (const Case& c : cases) {
    SCOPED_TRACE("dead " + std::to_string(c.deadFlag) + ", fst " + std::to_string(c.fstFlag));
    BasicPeriodTotals<TypeParam> totals;
    totals.addTree(treeLine(code, 30.0, 25.0, c.deadFlag, c.fstFlag));
    for (int group = 0; group < GroupCount; ++group) {
      for (int kind = 0; kind < KindCount; ++kind) {
        bool counts = (group == 0 || group == code) && (kind < KindTothTotal || (kind < KindFstTotal ? c.toth : c.fst));
        const double values[3] = {tree.total, tree.ag, tree.bg};
        EXPECT_EQ(totals.value(group, kind), counts ? values[kind % 3] : 0.0) << "group " << group << ", kind " << kind;
      }
    }
  }
}

TYPED_TEST(PeriodTotalsTest, OtherSpeciesCodesChangeNothing) {
  for (int code : {0, 10, -1}) {
    SCOPED_TRACE("code " + std::to_string(code));
    BasicPeriodTotals<TypeParam> totals;
    totals.addTree(treeLine(code, 30.0, 25.0, 1, 0));
    expectAllZero(totals);
  }
}

// The two trees are chosen so that, in legacy mode, forming the tree total in
// plain double or the total sum from the Ag and Bg sums gives another result.
TYPED_TEST(PeriodTotalsTest, TreesAreAddedInTheirOrder) {
  using A = TypeParam;
  const int code = 3;
  BasicPeriodTotals<A> totals;
  totals.addTree(treeLine(code, 30.0, 25.0));
  totals.addTree(treeLine(code, 41.7f, 31.5f));
  TreeValues first = treeValues<A>(code, 30.0, 25.0);
  TreeValues second = treeValues<A>(code, 41.7f, 31.5f);
  for (int group : {0, code}) {
    SCOPED_TRACE("group " + std::to_string(group));
    EXPECT_EQ(totals.value(group, KindTotal),
              A::add(A::add(0.0, A::add(first.ag, first.bg)), A::add(second.ag, second.bg)));
    EXPECT_EQ(totals.value(group, KindAg), A::add(A::add(0.0, first.ag), second.ag));
    EXPECT_EQ(totals.value(group, KindBg), A::add(A::add(0.0, first.bg), second.bg));
  }
}

// Every sum is its trees' values accumulated one by one in their order, bit
// for bit, whichever way addTree takes: many trees of all groups, flags of
// every kind, values with short and with full significands (an Ag straight
// from exp), and now and then one that is not finite.
TYPED_TEST(PeriodTotalsTest, EverySumIsItsTreesAccumulatedInOrder) {
  using A = TypeParam;
  BasicPeriodTotals<A> totals;
  double expected[GroupCount][KindCount] = {};
  std::mt19937 random(1234);
  for (int i = 0; i < 5000; ++i) {
    const int code = 1 + static_cast<int>(random() % SpeciesGroupCount);
    double diameter = static_cast<float>(5.0 + static_cast<double>(random() % 7500) / 100.0);
    double height = static_cast<float>(3.0 + static_cast<double>(random() % 4200) / 100.0);
    if (random() % 400 == 0) diameter = -diameter;  // NaN
    if (random() % 400 == 0) height = 0.0;          // Fichte and Eiche: an infinity or a NaN
    const int deadFlag = static_cast<int>(random() % 3), fstFlag = static_cast<int>(random() % 3) - 1;
    totals.addTree(treeLine(code, diameter, height, deadFlag, fstFlag));
    const TreeValues values = treeValues<A>(code, diameter, height);
    auto add = [&](int firstKind) {
      for (int group : {0, code}) {
        expected[group][firstKind] = A::accumulate(expected[group][firstKind], values.total);
        expected[group][firstKind + 1] = A::accumulate(expected[group][firstKind + 1], values.ag);
        expected[group][firstKind + 2] = A::accumulate(expected[group][firstKind + 2], values.bg);
      }
    };
    add(KindTotal);
    if (deadFlag == 1) add(KindTothTotal);
    if (fstFlag != 0 && deadFlag == 0) add(KindFstTotal);
  }
  for (int group = 0; group < GroupCount; ++group) {
    for (int kind = 0; kind < KindCount; ++kind) {
      EXPECT_EQ(std::bit_cast<uint64_t>(totals.value(group, kind)), std::bit_cast<uint64_t>(expected[group][kind]))
          << "group " << group << ", kind " << kind << ": " << totals.value(group, kind) << " instead of "
          << expected[group][kind];
    }
  }
}

TYPED_TEST(PeriodTotalsTest, PlotGroupIsTheSumOfTheSpeciesGroups) {
  BasicPeriodTotals<TypeParam> totals;
  std::mt19937 random(4711);
  std::uniform_real_distribution<float> diameter(5.0f, 80.0f), height(5.0f, 45.0f);
  for (int i = 0; i < 300; ++i) {
    int code = 1 + i % SpeciesGroupCount;
    totals.addTree(treeLine(code, diameter(random), height(random), (i / 9) % 3, (i / 27) % 3 - 1));
  }
  // Legacy rounds each of the 300 additions to 24 bits; double only in the last place.
  const double tolerance = std::is_same_v<TypeParam, LegacyArithmetic> ? 1e-5 : 1e-12;
  for (int kind = 0; kind < KindCount; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    double speciesSum = 0.0;
    for (int group = 1; group < GroupCount; ++group) {
      EXPECT_GT(totals.value(group, kind), 0.0) << "group " << group;
      speciesSum += totals.value(group, kind);
    }
    EXPECT_NEAR(totals.value(0, kind), speciesSum, tolerance * speciesSum);
  }
}

TYPED_TEST(PeriodTotalsTest, NonFiniteTreesSpoilOnlyTheirSums) {
  BasicPeriodTotals<TypeParam> totals;
  totals.addTree(treeLine(1, 30.0, 0.0));          // Fichte: Ag +inf, Bg 0
  totals.addTree(treeLine(5, 30.0, 25.0, 1, 0));   // Buche, Toth: finite
  totals.addTree(treeLine(6, -30.0, 25.0, 0, 1));  // Eiche, Fst: NaN
  const double inf = std::numeric_limits<double>::infinity();

  EXPECT_TRUE(std::isnan(totals.value(0, KindTotal)));
  EXPECT_TRUE(std::isnan(totals.value(0, KindBg)));
  EXPECT_TRUE(std::isfinite(totals.value(0, KindTothTotal)));
  EXPECT_TRUE(std::isnan(totals.value(0, KindFstAg)));
  EXPECT_EQ(totals.value(1, KindTotal), inf);
  EXPECT_EQ(totals.value(1, KindAg), inf);
  EXPECT_EQ(totals.value(1, KindBg), 0.0);
  EXPECT_EQ(totals.value(1, KindFstTotal), 0.0);
  for (int kind = 0; kind < KindCount; ++kind) {
    EXPECT_TRUE(std::isfinite(totals.value(5, kind))) << "kind " << kind;
    EXPECT_EQ(std::isnan(totals.value(6, kind)), kind < KindTothTotal || kind >= KindFstTotal) << "kind " << kind;
    EXPECT_EQ(totals.value(2, kind), 0.0) << "kind " << kind;
  }
}

}  // namespace
}  // namespace biomasse
