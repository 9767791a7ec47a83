// Template part of result_table.h: the divisions in the run's arithmetic. The
// text itself is laid out by the functions in detail, which take the values
// already in tonnes and seconds.
#pragma once

#include <string>
#include <string_view>

#include "biomass/period_totals.h"

namespace biomasse {

namespace detail {

// Field 104, the empty field 105 (a tab) and CR LF.
void appendRowTail(std::string& out, double seconds);

}  // namespace detail

constexpr double KilogramsPerTonne = 1000.0;

template <typename Arith>
RowTonnes rowTonnesOf(const double (&sums)[GroupCount][KindCount]) {
  RowTonnes tonnes;
  for (int group = 0; group < GroupCount; ++group) {
    for (int kind = 0; kind < KindCount; ++kind) {
      tonnes.values[group][kind] = Arith::div(sums[group][kind], KilogramsPerTonne);
    }
  }
  return tonnes;
}

template <typename Arith>
void appendRowEnd(std::string& out, double elapsedMs) {
  detail::appendRowTail(out, Arith::div(elapsedMs, 1000.0));
}

}  // namespace biomasse
