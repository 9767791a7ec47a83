#include "run/file_rows.h"

#include <algorithm>
#include <climits>

#include "biomass/period_totals.h"
#include "input/line_splitter.h"
#include "input/tree_line.h"
#include "output/result_table.h"
#include "platform/file_name_encoding.h"

namespace biomasse {

namespace {

template <typename Arith>
void computeRows(std::string_view data, std::string_view plotName, FileRows* rows) {
  std::array<BasicPeriodTotals<Arith>, PeriodCount> totals;
  int32_t highestPeriod = INT32_MIN;  // highest period of the lines before the current one
  int64_t lineCount = 0, passedOver = 0;
  forEachLine(data, [&](std::string_view line) {
    ++lineCount;
    int32_t period = linePeriod(line);
    if (period >= FirstPeriod && period <= LastPeriod) {
      if (highestPeriod <= period + 1) {
        totals[period - FirstPeriod].addTree(parseTreeLine(line));
      } else {
        ++passedOver;
      }
    }
    highestPeriod = std::max(highestPeriod, period);
  });
  for (int i = 0; i < PeriodCount; ++i) {
    std::string& row = rows->rowStarts[i];
    row.clear();
    appendRowStart<Arith>(row, plotName, FirstPeriod + i, totals[i].sums);
  }
  rows->lineCount = lineCount;
  rows->passedOverLines = passedOver;
}

}  // namespace

void computeFileRows(Precision precision, std::string_view data, std::string_view plotName, FileRows* rows) {
  if (precision == Precision::Legacy) {
    computeRows<LegacyArithmetic>(data, plotName, rows);
  } else {
    computeRows<DoubleArithmetic>(data, plotName, rows);
  }
}

void appendRowEnd(Precision precision, std::string& out, double elapsedMs) {
  if (precision == Precision::Legacy) {
    appendRowEnd<LegacyArithmetic>(out, elapsedMs);
  } else {
    appendRowEnd<DoubleArithmetic>(out, elapsedMs);
  }
}

std::string plotNameOf(std::string_view entryName) {
  std::string name = toWindows1252(entryName);
  if (name.size() > 10) name.resize(10);
  return name;
}

}  // namespace biomasse
