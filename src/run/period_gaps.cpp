/*
 * Keeps the gaps as a bit mask, filled between the outermost counted periods and decoded by count
 * and periods.
 */
#include "run/period_gaps.h"

#include <bit>

namespace biomasse {

int PeriodGaps::count() const { return std::popcount(missing); }

std::vector<int> PeriodGaps::periods() const {
  std::vector<int> out;
  for (int i = 0; i < PeriodCount; ++i) {
    if (missing & (uint32_t{1} << i)) out.push_back(FirstPeriod + i);
  }
  return out;
}

PeriodGaps findPeriodGaps(const std::array<int64_t, PeriodCount>& firstCountedLine) {
  PeriodGaps gaps;
  int first = -1, last = -1;
  for (int i = 0; i < PeriodCount; ++i) {
    if (firstCountedLine[static_cast<size_t>(i)] == 0) continue;
    if (first < 0) first = i;
    last = i;
  }
  // Lines at indexes 0, 1 and 3 set only bit 2. Without any line first stays -1 and the loop never
  // starts.
  for (int i = first + 1; first >= 0 && i < last; ++i) {
    if (firstCountedLine[static_cast<size_t>(i)] != 0) continue;
    // Still zero only at the first gap, so later gaps leave lineAfter alone.
    if (gaps.missing == 0) {
      int after = i + 1;
      while (firstCountedLine[static_cast<size_t>(after)] == 0) ++after;  // last has one
      gaps.lineAfter = firstCountedLine[static_cast<size_t>(after)];
    }
    gaps.missing |= uint32_t{1} << i;
  }
  return gaps;
}

}  // namespace biomasse
