#include "run/file_rows.h"

#include <algorithm>
#include <climits>

#include "biomass/period_totals.h"
#include "input/line_assembler.h"
#include "input/line_splitter.h"
#include "input/tree_line.h"
#include "output/result_table.h"
#include "platform/file_name_encoding.h"
#include "platform/file_reader.h"

namespace biomasse {

namespace {

// The eleven period sums of one file, fed line by line in file order.
template <typename Arith>
struct RowsBuilder {
  std::array<BasicPeriodTotals<Arith>, PeriodCount> totals;
  int32_t highestPeriod = INT32_MIN;  // highest period of the lines before the current one
  int64_t lineCount = 0;
  int64_t passedOver = 0;

  void addLine(std::string_view line) {
    ++lineCount;
    // Nearly every line is a selected tree line, so parse it whole right away.
    TreeLine tree = parseTreeLine(line);
    int32_t period = tree.period;
    if (period >= FirstPeriod && period <= LastPeriod) {
      if (highestPeriod <= period + 1) {
        totals[period - FirstPeriod].addTree(tree);
      } else {
        ++passedOver;
      }
    }
    highestPeriod = std::max(highestPeriod, period);
  }

  void finish(std::string_view plotName, FileRows* rows) const {
    for (int i = 0; i < PeriodCount; ++i) {
      std::string& row = rows->rowStarts[i];
      row.clear();
      appendRowStart<Arith>(row, plotName, FirstPeriod + i, totals[i].sums);
    }
    rows->lineCount = lineCount;
    rows->passedOverLines = passedOver;
  }
};

template <typename Arith>
void computeRows(std::string_view data, std::string_view plotName, FileRows* rows) {
  RowsBuilder<Arith> builder;
  forEachLine(data, [&](std::string_view line) { builder.addLine(line); });
  builder.finish(plotName, rows);
  rows->longLines = 0;
}

template <typename Arith>
bool readRows(const std::string& path, std::string_view plotName, ReadBuffer* buffer, FileRows* rows,
              std::string* error) {
  InputFile file;
  if (!file.open(path, error)) return false;
  RowsBuilder<Arith> builder;
  LineAssembler lines;
  auto addLine = [&](std::string_view line) { builder.addLine(line); };
  for (;;) {
    int64_t n = file.read(buffer->bytes.get(), ReadBuffer::Capacity, error);
    if (n < 0) return false;
    if (n == 0) break;
    lines.feed(std::string_view(buffer->bytes.get(), static_cast<size_t>(n)), addLine);
  }
  lines.finish(addLine);
  builder.finish(plotName, rows);
  rows->longLines = lines.longLines();
  return true;
}

}  // namespace

void computeFileRows(Precision precision, std::string_view data, std::string_view plotName, FileRows* rows) {
  if (precision == Precision::Legacy) {
    computeRows<LegacyArithmetic>(data, plotName, rows);
  } else {
    computeRows<DoubleArithmetic>(data, plotName, rows);
  }
}

bool readFileRows(Precision precision, const std::string& path, std::string_view plotName, ReadBuffer* buffer,
                  FileRows* rows, std::string* error) {
  if (precision == Precision::Legacy) return readRows<LegacyArithmetic>(path, plotName, buffer, rows, error);
  return readRows<DoubleArithmetic>(path, plotName, buffer, rows, error);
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
