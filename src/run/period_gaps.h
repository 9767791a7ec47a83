// The gaps of a plot's periods: a period without a counted tree line while
// an earlier and a later period have one (periods 1-4 and 6-11: period 5).
// The periods before the first and after the last with a counted line are
// no gap: a plot may start late or end early. A line counts for a period as
// file_rows.h says (no earlier line with a period above p + 1), whatever its
// species code; a line passed over fills no gap. Pure functions.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/core.h"

namespace biomasse {

struct PeriodGaps {
  uint32_t missing = 0;              // bit i: period FirstPeriod + i is a gap
  int64_t lineAfter = 0;             // the first counted line of the period after the first gap; 0 without a gap
  int count() const;                 // the periods missing
  std::vector<int> periods() const;  // the periods missing, ascending
};

// firstCountedLine[i]: the 1-based number of the first counted line of
// period FirstPeriod + i, 0 when none counted.
PeriodGaps findPeriodGaps(const std::array<int64_t, PeriodCount>& firstCountedLine);

}  // namespace biomasse
