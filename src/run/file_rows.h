// One tree-list file's bytes in, its eleven finished rows out (everything but
// the run time, which the writer adds as it writes).
//
// The rows are those of eleven passes over the file, pass P reading from the
// first line and stopping after the first line whose period exceeds P, and
// counting the lines of period P - 1. A single read gives the same: a line of
// period p (1 to 11) counts exactly when no earlier line has a period above
// p + 1. Lines of periods 1 to 11 that the rule passes over are counted in
// passedOverLines so the run can warn about them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "biomass/arithmetic.h"

namespace biomasse {

constexpr int FirstPeriod = 1;
constexpr int LastPeriod = 11;
constexpr int PeriodCount = LastPeriod - FirstPeriod + 1;

struct FileRows {
  std::array<std::string, PeriodCount> rowStarts;  // fields 1-103 and the tab after them
  int64_t lineCount = 0;
  int64_t passedOverLines = 0;
};

// Fills *rows (reusing its strings' storage) from the file's bytes.
void computeFileRows(Precision precision, std::string_view data, std::string_view plotName, FileRows* rows);

// The run time, the last tab and the line end of a row, in the run's arithmetic.
void appendRowEnd(Precision precision, std::string& out, double elapsedMs);

// The plot name: the entry's name in Windows-1252, cut to its first 10 characters.
std::string plotNameOf(std::string_view entryName);

}  // namespace biomasse
