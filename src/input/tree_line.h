// One tree-list line, cut into its fixed-column fields.
//
// A line is the bytes between two line ends (see line_splitter.h). Fields placed
// from the start of the line: period (columns 1-6), species group (column 17
// only), diameter (columns 20-24). Fields placed from the end, so they move with
// the line's length L: height (L-53 .. L-49), Fst flag (L-23 .. L-18) and dead
// flag (L-18 .. L-13); the two flags share column L-18. A cut that runs off
// either end of the line is shortened; an empty cut reads as 0. Each cut is
// read with leadingNumber; integer fields then go through truncateToInt32, so
// a value outside the 32-bit range gives INT32_MIN (see kit_strings.h).
// Lines may have any length. Neither operation allocates.
#pragma once

#include <cstdint>
#include <string_view>

namespace biomasse {

struct TreeLine {
  int32_t period = 0;
  int32_t speciesGroup = 0;
  double diameter = 0.0;  // the single-precision value read, widened exactly
  double height = 0.0;    // likewise
  int32_t deadFlag = 0;
  int32_t fstFlag = 0;
};

// The period field alone: columns 1 to 6, truncated toward zero.
int32_t linePeriod(std::string_view line);

// All fields of the line. Pure; keeps no state.
TreeLine parseTreeLine(std::string_view line);

}  // namespace biomasse
