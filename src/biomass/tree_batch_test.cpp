#include "biomass/tree_batch.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

namespace biomasse {
namespace {

template <typename Arith>
class TreeBatchTest : public ::testing::Test {};
using Modes = ::testing::Types<LegacyArithmetic, DoubleArithmetic>;
TYPED_TEST_SUITE(TreeBatchTest, Modes);

// A line as the reader gives it: the usual fields known by their tenths,
// now and then an unusual one without, a few that make Ag or Bg infinite
// or NaN, and every kind of flag.
TreeLine randomLine(std::mt19937& random) {
  TreeLine line;
  line.speciesGroup = 1 + static_cast<int>(random() % SpeciesGroupCount);
  line.diameterTenths = 50 + static_cast<int32_t>(random() % 750);
  line.heightTenths = 30 + static_cast<int32_t>(random() % 420);
  line.diameter = static_cast<float>(line.diameterTenths / 10.0);
  line.height = static_cast<float>(line.heightTenths / 10.0);
  switch (random() % 200) {
    case 0:
      line.diameter = -line.diameter;  // NaN
      line.diameterTenths = -1;
      break;
    case 1:
      line.height = 0.0;  // Fichte and Eiche: an infinity or a NaN
      line.heightTenths = -1;
      break;
    case 2:
      line.diameter = static_cast<float>(line.diameter * 1.0001);  // no tenths
      line.diameterTenths = -1;
      break;
    default:
      break;
  }
  line.deadFlag = static_cast<int>(random() % 3);
  line.fstFlag = static_cast<int>(random() % 3) - 1;
  return line;
}

// Trees of every group and flag, of the periods mixed as a file may mix
// them, give through batches of every fill the very bits that addTree gives
// one tree after the other, and each tree that is not finite is told, in
// file order.
TYPED_TEST(TreeBatchTest, GivesTheSumsOfAddTreeInFileOrder) {
  using Arith = TypeParam;
  std::mt19937 random(31337);
  for (size_t treeCount : {size_t{1}, size_t{7}, BasicTreeBatch<Arith>::Capacity, size_t{5000}}) {
    SCOPED_TRACE(treeCount);
    std::array<BasicPeriodTotals<Arith>, PeriodCount> expected, batched;
    std::vector<int64_t> expectedNonFinite, toldNonFinite;
    BasicTreeBatch<Arith> batch;
    auto tell = [&](int64_t line) { toldNonFinite.push_back(line); };
    for (size_t n = 0; n < treeCount; ++n) {
      const TreeLine line = randomLine(random);
      // Runs of one period, as the simulator writes them, with strays.
      const size_t period = random() % 8 == 0 ? random() % PeriodCount : (n / 300) % PeriodCount;
      const auto lineNumber = static_cast<int64_t>(n + 2);
      BasicPeriodTotals<Arith>& one = expected[period];
      one.addTree(line);
      if (!std::isfinite(one.tree.aboveGround) || !std::isfinite(one.tree.belowGround)) {
        expectedNonFinite.push_back(lineNumber);
      }
      batch.add(line, period, lineNumber);
      if (batch.full()) batch.addTo(batched.data(), tell);
    }
    if (!batch.empty()) batch.addTo(batched.data(), tell);
    EXPECT_EQ(toldNonFinite, expectedNonFinite);
    for (size_t period = 0; period < PeriodCount; ++period) {
      for (int group = 0; group < GroupCount; ++group) {
        for (int kind = 0; kind < KindCount; ++kind) {
          ASSERT_EQ(std::bit_cast<uint64_t>(batched[period].value(group, kind)),
                    std::bit_cast<uint64_t>(expected[period].value(group, kind)))
              << "period " << period << ", group " << group << ", kind " << kind << ": "
              << batched[period].value(group, kind) << " instead of " << expected[period].value(group, kind);
        }
      }
    }
  }
}

}  // namespace
}  // namespace biomasse
