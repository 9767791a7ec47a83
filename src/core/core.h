// The few concepts that every layer shares: the periods of the rows, the
// formats of the result table, the kinds of input diagnostics and the switch
// of the hot path's fast paths. Constants and enums only, so that any
// library may include this header without depending on another.
#pragma once

#include <cstddef>

namespace biomasse {

// The periods of the rows: 1 to 11, one row each per file and run.
constexpr int FirstPeriod = 1;
constexpr int LastPeriod = 11;
constexpr int PeriodCount = LastPeriod - FirstPeriod + 1;

// What -o holds: the table of the earlier program (appended), or a CSV
// table written anew, wide (one row per plot and period) or long (one row
// per value).
enum class TableFormat { Legacy, Csv, Long };

// What a tree-list file can tell the user about itself while it is read;
// it never changes the rows.
enum DiagnosticKind : size_t {
  DiagnosticUnknownSpecies = 0,  // counted lines whose species code is outside 1 to 9: they add nothing
  DiagnosticNonFinite,           // counted lines whose Ag or Bg is no finite number (a height or diameter <= 0)
  DiagnosticPassedOver,          // lines of periods 1 to 11 passed over because a later period stands before them
  DiagnosticNoTreeLines,         // not one line of periods 1 to 11 in the file: count 1, no first line
  DiagnosticPeriodGap,           // periods without a counted line between periods with one: count the periods
                                 // missing, first line the first counted one after the first gap
  DiagnosticKindCount
};

// Whether the hot path takes its fast paths: the remembered ln, pow and exp
// results, the fixed-offset reading of the usual fields, the legacy
// arithmetic without an error term for 24-bit operands, and the row text
// reused for rows that repeat. Each gives exactly the bytes of the plain
// way. A build with cmake -DBIOMASSE_NO_FAST_PATHS=ON leaves them all out,
// so that its outputs can be compared with the normal build's.
#if defined(BIOMASSE_NO_FAST_PATHS)
inline constexpr bool UseFastPaths = false;
#else
inline constexpr bool UseFastPaths = true;
#endif

}  // namespace biomasse
