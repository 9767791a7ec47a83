// One tree-list line, cut into its fixed-column fields.
//
// A line is the bytes between two line ends (see line_splitter.h). Fields placed
// from the start of the line: period (columns 1-6), species group (column 17
// only), diameter (columns 20-24). Fields placed from the end, so they move with
// the line's length L: height (L-53 .. L-49), Fst flag (L-23 .. L-18) and dead
// flag (L-18 .. L-13); the two flags share column L-18. A cut that runs off
// either end of the line is shortened; an empty cut reads as 0. Each cut is
// read with leadingNumber; integer fields then go through truncateToInt32, so
// a value outside the 32-bit range gives INT32_MIN (see number_reader.h).
// Lines may have any length. Neither operation allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace biomasse {

// Where the fields are cut: widths, and positions counted from the line's
// start (first column) or end (characters taken from the end).
inline constexpr int64_t PeriodWidth = 6;     // columns 1-6
inline constexpr int64_t SpeciesColumn = 17;  // one column
inline constexpr int64_t DiameterLastColumn = 24;
inline constexpr int64_t DiameterWidth = 5;  // columns 20-24
inline constexpr int64_t HeightFromEnd = 54;
inline constexpr int64_t HeightWidth = 5;  // L-53 .. L-49
inline constexpr int64_t FstFromEnd = 24;
inline constexpr int64_t FstWidth = 6;  // L-23 .. L-18
inline constexpr int64_t DeadFromEnd = 19;
inline constexpr int64_t DeadWidth = 6;  // L-18 .. L-13

// Every field lies within the first FieldsFromStart or the last FieldsFromEnd
// characters of a line: a line shortened to those parses as the whole line.
inline constexpr size_t FieldsFromStart = static_cast<size_t>(DiameterLastColumn);
inline constexpr size_t FieldsFromEnd = static_cast<size_t>(HeightFromEnd);

// The "%5.1f" values 0.0 to 999.9 as tenths: 0 to TenthsCount - 1.
inline constexpr int32_t TenthsCount = 10000;

struct TreeLine {
  int32_t period = 0;
  int32_t speciesGroup = 0;
  double diameter = 0.0;  // the single-precision value read, widened exactly
  double height = 0.0;    // likewise
  int32_t deadFlag = 0;
  int32_t fstFlag = 0;
  // Where the field held a usual "%5.1f" value: the value in tenths (the value
  // read is then exactly what the number reader gives for tenths / 10);
  // otherwise -1. Lets later steps remember results per field value.
  int32_t diameterTenths = -1;
  int32_t heightTenths = -1;
};

// All fields of the line. Pure; keeps no state.
inline TreeLine parseTreeLine(std::string_view line);

// parseTreeLine for the lines of one file, one after the other: what read()
// returns is parseTreeLine(line), bit for bit. The lines of a file mostly
// repeat the period and the flags of the lines before them, so each of these
// fields remembers the values of two texts it had: a field whose bytes are
// one of those takes its value without being read. A reader belongs to one
// thread; it allocates nothing.
class TreeLineReader {
 public:
  inline TreeLine read(std::string_view line);

 private:
  // The two texts (the field's bytes as one number) last read in one field,
  // and their values.
  struct Remembered {
    uint64_t texts[2] = {~uint64_t{0}, ~uint64_t{0}};  // no field's text: those have their top bytes zero
    int32_t values[2] = {0, 0};
  };
  Remembered period_, fst_, dead_;
};

}  // namespace biomasse

#include "input/tree_line_impl.h"
