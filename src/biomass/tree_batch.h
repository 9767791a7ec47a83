// Up to Capacity counted trees of one file, computed species by species and
// then added to their periods' totals in file order.
//
// A tree added here ends in exactly the sums BasicPeriodTotals::addTree
// gives it, bit for bit: every sum of a period, group and kind receives its
// terms in the order of the lines, as there. Only the work is ordered
// differently: the equations run over all trees of one species group in a
// row, so that the jump to a group's equations and the flags' branches are
// taken the same way many times over instead of at random, and each kind
// of sum is added in a pass of its own (all trees, then the "Toth" trees,
// then the "Fst" trees).
//
// Use: add() each counted tree (its species code 1 to 9) with its period's
// index and its line number until full(), then addTo(), which computes,
// adds, tells of every tree whose Ag or Bg is not finite, in file order,
// and empties the batch. A batch belongs to one thread (the equations use
// the thread's memo); it allocates nothing and is about 80 KiB, so it lives
// on a thread's stack (a worker's is megabytes) or in the heap.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "biomass/period_totals.h"
#include "biomass/species_group.h"
#include "core/core.h"
#include "input/tree_line.h"

namespace biomasse {

template <typename Arith>
class BasicTreeBatch {
 public:
  static constexpr size_t Capacity = 512;

  bool empty() const { return size_ == 0; }
  bool full() const { return size_ == Capacity; }

  // A tree of species code 1 to SpeciesGroupCount, in period totals[period]
  // of the later addTo.
  void add(const TreeLine& line, size_t period, int64_t lineNumber) {
    const size_t i = size_++;
    fields_[i] = Fields{line.diameter, line.height, line.diameterTenths, line.heightTenths};
    code_[i] = static_cast<uint8_t>(line.speciesGroup);
    lineNumber_[i] = lineNumber;
    const auto code = static_cast<size_t>(line.speciesGroup);
    ofCode_[code][countOfCode_[code]++] = static_cast<uint16_t>(i);
    all_.add(period, i, true);
    toth_.add(period, i, countsAsToth(line));
    fst_.add(period, i, countsAsFst(line));
  }

  template <typename OnNonFinite>
  void addTo(BasicPeriodTotals<Arith>* totals, OnNonFinite&& onNonFinite) {
    compute();
    for (size_t i = 0; i < size_; ++i) {
      if (!finite_[i] && !(std::isfinite(ag_[i]) && std::isfinite(bg_[i]))) [[unlikely]]
        onNonFinite(lineNumber_[i]);
    }
    addKinds(totals, KindTotal, all_);
    addKinds(totals, KindTothTotal, toth_);
    addKinds(totals, KindFstTotal, fst_);
    size_ = 0;
    countOfCode_ = {};
    all_.clear();
    toth_.clear();
    fst_.clear();
  }

 private:
  // Ag, Bg and their total of every tree, one species group after the other.
  void compute() {
    BasicTreeBiomass<Arith> tree;
    for (size_t code = 1; code <= SpeciesGroupCount; ++code) {
      for (size_t n = 0; n < countOfCode_[code]; ++n) {
        const size_t i = ofCode_[code][n];
        tree.diameter = fields_[i].diameter;
        tree.height = fields_[i].height;
        tree.diameterTenths = fields_[i].diameterTenths;
        tree.heightTenths = fields_[i].heightTenths;
        tree.computeSpecies(static_cast<int>(code));
        ag_[i] = tree.aboveGround;
        bg_[i] = tree.belowGround;
      }
    }
    // In a pass of their own, so that the equations of one tree need not
    // wait for the last one's results.
    for (size_t i = 0; i < size_; ++i) {
      total_[i] = treeTotal<Arith>(ag_[i], bg_[i]);
      finite_[i] = std::isfinite(ag_[i]) && std::isfinite(bg_[i]) && std::isfinite(total_[i]);
      agLong_[i] = Arith::isShort(ag_[i]) ? 0 : ~uint64_t{0};
      bgLong_[i] = Arith::isShort(bg_[i]) ? 0 : ~uint64_t{0};
    }
  }

  // The trees of one kind of sum, by period, each period's in file order.
  struct ByPeriod {
    std::array<std::array<uint16_t, Capacity>, PeriodCount> trees;
    std::array<size_t, PeriodCount> count{};

    // Without a branch on whether: the next slot is taken only by a tree that counts.
    void add(size_t period, size_t tree, bool counts) {
      trees[period][count[period]] = static_cast<uint16_t>(tree);
      count[period] += counts ? 1u : 0u;
    }
    void clear() { count = {}; }
  };

  // Adds the trees of one kind of sum: the n-th tree of every period, then
  // the next. Each sum still takes its terms in file order; the sums of
  // different periods are apart, so the processor can work on several at
  // once instead of waiting for each addition's rounding before the next.
  void addKinds(BasicPeriodTotals<Arith>* totals, int firstKind, const ByPeriod& trees) const {
    const size_t longest = *std::max_element(trees.count.begin(), trees.count.end());
    for (size_t n = 0; n < longest; ++n) {
      for (size_t period = 0; period < PeriodCount; ++period) {
        if (n >= trees.count[period]) continue;
        const size_t i = trees.trees[period][n];
        double(&plot)[KindCount] = totals[period].sums[0];
        double(&group)[KindCount] = totals[period].sums[code_[i]];
        if (UseFastPaths && addTwoLanes(plot, group, firstKind, i)) continue;
        detail::addToKinds<Arith, false>(plot, firstKind, total_[i], ag_[i], bg_[i]);
        detail::addToKinds<Arith, false>(group, firstKind, total_[i], ag_[i], bg_[i]);
      }
    }
  }

  // The six additions of tree i two at a time (Arith::accumulateTwo): the
  // plot's and the group's total and Ag, then both Bg. False, adding
  // nothing, where the tree's values need the additions one by one.
  bool addTwoLanes(double (&plot)[KindCount], double (&group)[KindCount], int firstKind, size_t i) const {
#if defined(BIOMASSE_TWO_LANES)
    if (!finite_[i]) return false;
    const size_t k = static_cast<size_t>(firstKind);
    const __m128d totalAndAg = _mm_set_pd(ag_[i], total_[i]);
    const __m128i agLong = _mm_set_epi64x(static_cast<int64_t>(agLong_[i]), 0);
    const __m128i bgLong = _mm_set1_epi64x(static_cast<int64_t>(bgLong_[i]));
    __m128d plotSums, groupSums, bgSums;
    if (!Arith::accumulateTwo(_mm_loadu_pd(&plot[k]), totalAndAg, agLong, &plotSums) ||
        !Arith::accumulateTwo(_mm_loadu_pd(&group[k]), totalAndAg, agLong, &groupSums) ||
        !Arith::accumulateTwo(_mm_loadh_pd(_mm_load_sd(&plot[k + 2]), &group[k + 2]), _mm_set1_pd(bg_[i]), bgLong,
                              &bgSums)) {
      return false;
    }
    _mm_storeu_pd(&plot[k], plotSums);
    _mm_storeu_pd(&group[k], groupSums);
    _mm_storel_pd(&plot[k + 2], bgSums);
    _mm_storeh_pd(&group[k + 2], bgSums);
    return true;
#else
    (void)plot, (void)group, (void)firstKind, (void)i;
    return false;
#endif
  }

  size_t size_ = 0;
  struct Fields {
    double diameter, height;
    int32_t diameterTenths, heightTenths;
  };
  std::array<Fields, Capacity> fields_;
  std::array<uint8_t, Capacity> code_;
  std::array<int64_t, Capacity> lineNumber_;
  std::array<std::array<uint16_t, Capacity>, SpeciesGroupCount + 1> ofCode_;  // the trees of each species code
  std::array<size_t, SpeciesGroupCount + 1> countOfCode_{};
  ByPeriod all_, toth_, fst_;  // every tree, those that count as "Toth", those that count as "Fst"
  std::array<double, Capacity> ag_, bg_, total_;
  std::array<bool, Capacity> finite_;               // Ag, Bg and the total all finite
  std::array<uint64_t, Capacity> agLong_, bgLong_;  // all bits set where Ag or Bg is not short (Arith::isShort)
};

using LegacyTreeBatch = BasicTreeBatch<LegacyArithmetic>;
using DoubleTreeBatch = BasicTreeBatch<DoubleArithmetic>;

}  // namespace biomasse
