#include "biomass/elementary_memo.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace biomasse {
namespace {

bool sameBits(double x, double y) { return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y); }

constexpr double PowExponents[] = {0.272, 2.202, 0.736, 1.857, 0.655, 2.12, 2.39, 2.4642, 2.5008};

// Arguments that collide in the tables, special values, and the values of
// real fields, each asked for several times in a shuffled order: every answer
// must be the function's own, whether it came from a slot or was computed.
std::vector<double> arguments() {
  std::vector<double> xs = {0.0,
                            -0.0,
                            1.0,
                            -1.0,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::denorm_min(),
                            1e308,
                            -2.5};
  for (int tenths = -20; tenths <= 1500; ++tenths) xs.push_back(static_cast<double>(static_cast<float>(tenths / 10.0)));
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) xs.push_back(std::bit_cast<double>(random()));
  std::vector<double> asked;
  for (int round = 0; round < 3; ++round) asked.insert(asked.end(), xs.begin(), xs.end());
  std::shuffle(asked.begin(), asked.end(), random);
  return asked;
}

TEST(ElementaryMemoTest, GivesTheFunctionsOwnBitsForEveryArgument) {
  auto memo = std::make_unique<ElementaryMemo>();
  for (double x : arguments()) {
    ASSERT_TRUE(sameBits(memo->ln(x), elementary::ln(x))) << "ln " << x;
    ASSERT_TRUE(sameBits(memo->exp(x / 64), elementary::exp(x / 64))) << "exp " << x / 64;
    for (double y : PowExponents)
      ASSERT_TRUE(sameBits(memo->pow(x, y), elementary::pow(x, y))) << "pow " << x << " " << y;
  }
  // The keys the slots start out with give the functions' results as well.
  EXPECT_TRUE(sameBits(memo->ln(1.0), elementary::ln(1.0)));
  EXPECT_TRUE(sameBits(memo->exp(0.0), elementary::exp(0.0)));
  EXPECT_TRUE(sameBits(memo->pow(1.0, 1.0), elementary::pow(1.0, 1.0)));
  // Same base, other exponent: a different key.
  EXPECT_TRUE(sameBits(memo->pow(2.0, 0.5), elementary::pow(2.0, 0.5)));
  EXPECT_TRUE(sameBits(memo->pow(2.0, 2.0), 4.0));
}

TEST(ElementaryMemoTest, ComputesEachDiameterOnceInARun) {
  // The diameters of a run, read from "%5.1f" fields, fit the tables: after
  // the first pass over them nothing is computed again.
  if constexpr (!UseFastPaths) GTEST_SKIP() << "a build without fast paths remembers nothing";
  auto memo = std::make_unique<ElementaryMemo>();
  auto pass = [&] {
    for (int tenths = 70; tenths <= 999; ++tenths) {
      double d = static_cast<double>(static_cast<float>(tenths / 10.0));
      memo->ln(d);
      memo->pow(d, 2.39);
      memo->pow(d, 2.5008);
    }
  };
  pass();
  const int64_t first = memo->computed();
  EXPECT_GE(first, 3 * 930 - 1);  // only ln(1) could have been there already
  for (int i = 0; i < 3; ++i) pass();
  EXPECT_LE(memo->computed() - first, first / 20) << "at most 5 % of the lookups computed again";
}

TEST(ElementaryMemoTest, ByTenthsComputesEachFunctionOfAValueOnce) {
  auto memo = std::make_unique<ElementaryMemo>();
  int calls = 0;
  auto value = [&](int function, int32_t tenths) {
    return memo->byTenths(function, tenths, [&] {
      ++calls;
      // Results that look like the "unfilled" state of a cell must come back too.
      if (tenths == 0) return function == 0 ? 0.0 : -0.0;
      if (tenths == 1) return std::numeric_limits<double>::quiet_NaN();
      return function * 100000.0 + tenths;
    });
  };
  for (int round = 0; round < 3; ++round) {
    for (int function = 0; function < ElementaryMemo::FunctionCount; ++function) {
      for (int32_t tenths : {0, 1, 2, 70, 999, TenthsCount - 1}) {
        const double got = value(function, tenths);
        if (tenths == 0) {
          EXPECT_TRUE(sameBits(got, function == 0 ? 0.0 : -0.0));
        } else if (tenths == 1) {
          EXPECT_TRUE(std::isnan(got));
        } else {
          EXPECT_EQ(got, function * 100000.0 + tenths);
        }
      }
    }
  }
  EXPECT_EQ(calls, UseFastPaths ? ElementaryMemo::FunctionCount * 6 : ElementaryMemo::FunctionCount * 6 * 3);
}

TEST(ElementaryMemoTest, EachThreadHasItsOwn) {
  ElementaryMemo* mine = &ElementaryMemo::forThisThread();
  EXPECT_EQ(&ElementaryMemo::forThisThread(), mine);
  ElementaryMemo* other = nullptr;
  std::thread([&] { other = &ElementaryMemo::forThisThread(); }).join();
  EXPECT_NE(other, mine);
}

// A thread that ends gives its memo back; the next thread that asks gets it
// with its values, and no two threads alive at once share one.
TEST(ElementaryMemoTest, AMemoGivenBackGoesToTheNextThreadWithItsValues) {
  auto square = [] { return 2.0 * 2.0; };
  ElementaryMemo* first = nullptr;
  int64_t computedBefore = 0;
  std::thread([&] {
    first = &ElementaryMemo::forThisThread();
    first->byTenths(3, 20, square);
    computedBefore = first->computed();
    ElementaryMemo::releaseThisThread();
  }).join();
  ElementaryMemo* second = nullptr;
  int64_t computedAfter = 0;
  std::thread([&] {
    second = &ElementaryMemo::forThisThread();
    // Not computed again (the build without fast paths remembers nothing).
    EXPECT_EQ(second->byTenths(3, 20, [] { return -1.0; }), UseFastPaths ? 4.0 : -1.0);
    computedAfter = second->computed();
    // Two threads at once: the other one gets a memo of its own.
    ElementaryMemo* meanwhile = nullptr;
    std::thread([&] { meanwhile = &ElementaryMemo::forThisThread(); }).join();
    EXPECT_NE(meanwhile, second);
    ElementaryMemo::releaseThisThread();
    ElementaryMemo::releaseThisThread();  // a second time: nothing to give back
  }).join();
  EXPECT_EQ(second, first);
  EXPECT_EQ(computedAfter, computedBefore);
}

}  // namespace
}  // namespace biomasse
