/*
 * Keeps the rows of a run in memory and later writes them into column arrays the caller provides.
 * The constructor fixes the columns and the levels of their texts; take then adds each file's
 * values in blocks of about 1 MiB, and commit or abandon ends the run. moveInto empties the blocks
 * one by one into the targets, so it works once per table. Texts are held as indexes into the
 * levels, which ties the order in which names are added to the order in which rows are kept.
 */
#include "embed/value_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "output/long_csv.h"
#include "output/wide_csv.h"
#include "platform/page_memory.h"
#include "run/messages.h"

namespace biomasse {

namespace {

// Rows are kept in blocks of pages of their own (platform/page_memory.h), so
// that moveInto gives each back to the system as soon as it is copied: the
// caller's columns and the kept rows then never both hold the whole table,
// however small it is. A block's pages count only once they are written.
constexpr size_t BlockBytes = size_t{1} << 20;
using PlotValues = std::array<RowTonnes, PeriodCount>;
// Rounded down, so a block reserved for this many entries stays within BlockBytes.
constexpr size_t PlotsPerBlock = BlockBytes / sizeof(PlotValues);
template <class T>
using Block = std::vector<T, PageAllocator<T>>;

// A per-tree row as kept: what its columns need, packed (the diameter and
// height are single-precision values as read).
struct KeptTree {
  double ag = 0, bg = 0;
  int64_t lineNumber = 0;
  int32_t file = 0;  // index into the kept files
  int32_t period = 0, species = 0, fst = 0, dead = 0;
  float diameter = 0, height = 0;
  // -1 for a tree that counts, otherwise the number of its DiagnosticKind.
  int8_t notCounted = -1;

  KeptTree(int32_t fileIndex, const TreeRow& row)
      : ag(row.ag),
        bg(row.bg),
        lineNumber(row.lineNumber),
        file(fileIndex),
        period(row.line.period),
        species(row.line.speciesGroup),
        fst(row.line.fstFlag),
        dead(row.line.deadFlag),
        diameter(static_cast<float>(row.line.diameter)),
        height(static_cast<float>(row.line.height)),
        notCounted(static_cast<int8_t>(row.notCounted)) {}
};
// With 8-byte alignment a KeptTree usually takes 56 bytes, 53 of them data, which makes 18724
// trees per block.
constexpr size_t TreesPerBlock = BlockBytes / sizeof(KeptTree);

// A value as a reader of its CSV text gets it: every NaN is the quiet NaN.
double asWritten(double value) { return std::isnan(value) ? std::numeric_limits<double>::quiet_NaN() : value; }

// A type other than the three named here is treated as a number.
ColumnType typeOf(const CsvColumn& column) {
  if (column.type == "string") return ColumnType::Text;
  if (column.type == "integer") return ColumnType::Integer;
  if (column.type == "boolean") return ColumnType::Boolean;
  return ColumnType::Number;
}

// The last member is true only for columns whose categories are fixed in advance, not for those
// whose levels the sink collects during the run.
std::vector<TableColumn> tableColumnsOf(const std::vector<CsvColumn>& csv) {
  std::vector<TableColumn> columns;
  for (const CsvColumn& column : csv)
    columns.push_back(TableColumn{column, typeOf(column), !column.categories.empty()});
  return columns;
}

const std::vector<CsvColumn>& csvColumnsOf(MemoryTable table, bool perHectare) {
  switch (table) {
    case MemoryTable::Long:
      return longCsvColumns(perHectare);
    case MemoryTable::Trees:
      return treeCsvColumns();
    case MemoryTable::Wide:
      break;
  }
  return wideCsvColumns(perHectare);
}

// A name that is not found gives columns.size(), one past the last index. moveInto relies on this
// to treat an absent column as one nobody wants.
size_t columnIndex(const std::vector<TableColumn>& columns, std::string_view name) {
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].csv.name == name) return i;
  }
  return columns.size();
}

// A null target means the caller does not want the column, so nothing is written. Otherwise the
// rows from first up to, but not including, first + count are set.
void fillNumbers(double* target, int64_t first, int64_t count, double value) {
  if (target) std::fill(target + first, target + first + count, value);
}

void fillIntegers(int32_t* target, int64_t first, int64_t count, int32_t value) {
  if (target) std::fill(target + first, target + first + count, value);
}

// A Text column's run of rows, into whichever target it has.
void fillText(const ColumnTarget& target, int64_t first, int64_t count, int32_t level,
              const FillConventions& conventions) {
  // The texts target gets the plain level, counted from 0 and negative when missing. The integers
  // target gets a code instead: level 2 with codeBase 1 becomes 3, and a negative level becomes
  // missingInteger.
  if (target.texts) target.texts->fill(first, count, level);
  if (target.integers) {
    fillIntegers(target.integers, first, count, level < 0 ? conventions.missingInteger : level + conventions.codeBase);
  }
}

}  // namespace

// For the wide and long tables, entry i across the plot blocks, level i of the file and plot
// columns and areas[i] belong to the same file. Whatever adds to one of them must add to the
// others.
struct MemoryTableSink::Kept {
  std::vector<TableColumn> columns;
  std::vector<std::vector<std::string>> levels;  // per column; empty for other than Text columns
  std::vector<Block<PlotValues>> plots;          // wide and long: the values as the CSV rows show them
  std::vector<Block<KeptTree>> trees;
  std::vector<double> areas;  // per kept file, with perHectare
  // Rows of the finished table, not files: one kept plot adds rowsPerFile() to it.
  int64_t rows = 0;
  // Counts files without rows too, so it can exceed the number of file names in the levels.
  int64_t filesTaken = 0;
  size_t fileColumn = 0, plotColumn = 1;  // the columns whose levels are the kept files' names
};

// The table of trees has no values per hectare, so the flag is dropped for it. The columns below
// are chosen by the member perHectare_, not by the parameter.
MemoryTableSink::MemoryTableSink(MemoryTable table, bool perHectare)
    : table_(table), perHectare_(perHectare && table != MemoryTable::Trees), kept_(std::make_unique<Kept>()) {
  kept_->columns = tableColumnsOf(csvColumnsOf(table_, perHectare_));
  kept_->levels.resize(kept_->columns.size());
  for (size_t i = 0; i < kept_->columns.size(); ++i) kept_->levels[i] = kept_->columns[i].csv.categories;
  kept_->fileColumn = columnIndex(kept_->columns, "Datei");
  // The table of trees has no plot column; the index past the end marks that.
  kept_->plotColumn = table_ == MemoryTable::Trees ? kept_->columns.size() : columnIndex(kept_->columns, "Plot_Name");
  if (table_ == MemoryTable::Long) {
    // The names are added group by group and kind by kind, so a name's level is group * KindCount
    // + kind. moveInto computes the same number for "Spalte", and the two must stay in step.
    std::vector<std::string>& names = kept_->levels[columnIndex(kept_->columns, "Spalte")];
    for (int group = 0; group < GroupCount; ++group) {
      for (int kind = 0; kind < KindCount; ++kind) names.push_back(valueColumn(group, kind, perHectare_).name);
    }
  }
  if (table_ == MemoryTable::Trees) {
    // Level 0 is the empty reason, so every kind sits one higher than its own number: kind 0 has
    // level 1.
    std::vector<std::string>& reasons = kept_->levels[columnIndex(kept_->columns, "Grund")];
    reasons.push_back("");  // the line counts
    for (size_t kind = 0; kind < DiagnosticKindCount; ++kind) {
      reasons.push_back(messages::diagnosticKindName(static_cast<DiagnosticKind>(kind)));
    }
  }
}

MemoryTableSink::~MemoryTableSink() = default;

// Asks for values alone, without the text of the table, and for single trees only when they are
// the rows.
FileRowOptions MemoryTableSink::rowOptions() const {
  FileRowOptions options;
  options.format = table_ == MemoryTable::Long ? TableFormat::Long : TableFormat::Csv;
  options.tableText = false;
  options.treeValues = table_ == MemoryTable::Trees;
  return options;
}

RunStatus MemoryTableSink::open(SinkContext& context) {
  // Kept as a pointer for interrupted(), so the context has to live until the run has ended.
  context_ = &context;
  return RunStatus{};
}

std::string MemoryTableSink::pathShown() const { return messages::inMemoryTableName(); }

int64_t MemoryTableSink::rowsPerFile() const {
  // The long table has one row for each period, group and kind, the other form one per period. The
  // first factor is widened so that the product is computed in 64 bits.
  return table_ == MemoryTable::Long ? int64_t{PeriodCount} * GroupCount * KindCount : PeriodCount;
}

// Adds one file and returns true in every case, as nothing here asks the run to stop. Counting and
// diagnostics come before the early returns, so a file without rows is still counted and its
// problems are still reported.
bool MemoryTableSink::take(const SinkFile& file) {
  Kept& kept = *kept_;
  ++kept.filesTaken;
  const std::string fileName = csvFileName(file.name);
  for (size_t kind = 0; kind < DiagnosticKindCount; ++kind) {
    const Diagnostic& diagnostic = file.rows.diagnostics[kind];
    // Kinds that did not occur leave no entry.
    if (diagnostic.count == 0) continue;
    diagnostics_.push_back(
        FileDiagnostic{fileName, static_cast<DiagnosticKind>(kind), diagnostic.firstLine, diagnostic.count});
  }
  if (table_ == MemoryTable::Trees) {
    if (file.rows.treeRows.empty()) return true;
    // The index is read before the name is added, so the first file with trees gets 0. Files
    // without trees got no level above and leave no gap.
    const auto index = static_cast<int32_t>(kept.levels[kept.fileColumn].size());
    kept.levels[kept.fileColumn].push_back(fileName);
    for (const TreeRow& row : file.rows.treeRows) {
      // A full block is never enlarged; a new one is reserved at its whole size. Growth would copy
      // the rows and for a moment hold them twice.
      if (kept.trees.empty() || kept.trees.back().size() == TreesPerBlock) {
        kept.trees.emplace_back().reserve(TreesPerBlock);
      }
      kept.trees.back().emplace_back(index, row);
    }
    kept.rows += static_cast<int64_t>(file.rows.treeRows.size());
    return true;
  }
  // A file without rows must leave before anything is appended, or the indexes of plots, names and
  // areas would drift apart.
  if (!hasTableRows(rowOptions().format, file.rows)) return true;
  // Without perHectare the form carries area 0, whatever area the file has.
  const CsvRowForm form{CsvDialect::Standard, perHectare_ ? file.areaHa : 0};
  if (kept.plots.empty() || kept.plots.back().size() == PlotsPerBlock) kept.plots.emplace_back().reserve(PlotsPerBlock);
  PlotValues& values = kept.plots.back().emplace_back();
  for (size_t period = 0; period < values.size(); ++period) {
    // The conversion to the values of a CSV row happens here, so moveInto only has to copy them.
    values[period] = csvRowValues(file.rows.tonnes[period], form);
  }
  kept.levels[kept.fileColumn].push_back(fileName);
  kept.levels[kept.plotColumn].push_back(csvPlotName(plotNameOf(file.name)));
  // areas serves the area column, while areas_ pairs the same number with the file's name.
  if (perHectare_) {
    kept.areas.push_back(file.areaHa);
    areas_.push_back(FileArea{fileName, file.areaHa});
  }
  kept.rows += rowsPerFile();
  return true;
}

RunStatus MemoryTableSink::drain(int64_t* filesWritten) {
  *filesWritten = kept_->filesTaken;  // every file taken is kept
  return RunStatus{};
}

RunStatus MemoryTableSink::commit(const RunFacts& facts) {
  facts_ = facts;
  // The count of rows kept here replaces the one that came with the facts.
  facts_.rowsWritten = kept_->rows;
  committed_ = true;
  return RunStatus{};
}

// The kept rows are dropped first, since an interrupted run has no table. The name and exit status
// come from the context, so open must have been called before.
RunStatus MemoryTableSink::interrupted(int interrupt, int64_t filesProcessed, int64_t fileCount) {
  abandon();
  Interrupts& interrupts = context_->interrupts;
  return RunStatus::interrupted(
      interrupts.exitStatus(interrupt),
      messages::inMemoryRunInterrupted(interrupts.name(interrupt), filesProcessed, fileCount));
}

// Clearing the outer vectors destroys their blocks and frees the pages. Columns, levels, areas and
// diagnostics stay, so they can still be read, while rowCount becomes 0.
void MemoryTableSink::abandon() {
  kept_->plots.clear();
  kept_->trees.clear();
  kept_->rows = 0;
}

const std::vector<TableColumn>& MemoryTableSink::columns() const { return kept_->columns; }

const std::vector<std::string>& MemoryTableSink::levels(size_t column) const { return kept_->levels[column]; }

int64_t MemoryTableSink::rowCount() const { return kept_->rows; }

// Writes all rows into the targets and gives up the kept ones on the way. A target array needs
// room for rowCount() rows, read before the call because it is 0 afterwards. The result is false
// when stop asked to end; the targets are then filled only in part and the remaining rows are
// gone.
bool MemoryTableSink::moveInto(const std::vector<ColumnTarget>& targets, const FillConventions& conventions,
                               const std::function<bool()>& stop) {
  Kept& kept = *kept_;
  // Asked once before each block, so the wait for a stop is at most the copying of one block. An
  // empty stop never ends the copying.
  auto stopped = [&] {
    if (!stop || !stop()) return false;
    abandon();
    return true;
  };
  std::vector<ColumnTarget> to = targets;
  // A list shorter than the columns is filled up with empty targets, which count as not wanted.
  to.resize(kept.columns.size());
  static const ColumnTarget none;
  auto column = [&](std::string_view name) -> const ColumnTarget& {
    size_t i = columnIndex(kept.columns, name);
    return i < to.size() ? to[i] : none;
  };
  int64_t row = 0;
  if (table_ == MemoryTable::Trees) {
    const ColumnTarget &file = column("Datei"), &line = column("Zeile"), &period = column("Periode"),
                       &species = column("Baumart"), &group = column("Gruppe"), &diameter = column("Durchmesser_cm"),
                       &height = column("Hoehe_m"), &fst = column("Fst"), &dead = column("Toth"),
                       &counts = column("zaehlt"), &reason = column("Grund"), &ag = column("Ag_kg"),
                       &bg = column("Bg_kg");
    for (Block<KeptTree>& block : kept.trees) {
      if (stopped()) return false;
      for (const KeptTree& r : block) {
        const bool counted = r.notCounted < 0;
        fillText(file, row, 1, r.file, conventions);
        if (line.integers) {
          // Line numbers are kept in 64 bits but the column has 32, so one above 2147483647 is
          // shown as missing instead of wrapping round.
          line.integers[row] = r.lineNumber <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(r.lineNumber)
                                                                                   : conventions.missingInteger;
        }
        if (period.integers) period.integers[row] = r.period;
        if (species.integers) species.integers[row] = r.species;
        // Species count from 1 and levels from 0: species 1 is level 0. A species without a group
        // name gets -1, which fillText writes as missing.
        fillText(group, row, 1, treeCsvGroupName(r.species).empty() ? -1 : r.species - 1, conventions);
        if (diameter.numbers) diameter.numbers[row] = csvSingleValue(r.diameter);
        if (height.numbers) height.numbers[row] = csvSingleValue(r.height);
        if (fst.integers) fst.integers[row] = r.fst;
        if (dead.integers) dead.integers[row] = r.dead;
        if (counts.integers) counts.integers[row] = counted ? 1 : 0;
        // Level 0 is the empty reason of a counted tree, and the others follow one above their
        // kind, as the constructor laid them out.
        fillText(reason, row, 1, counted ? 0 : r.notCounted + 1, conventions);
        // A tree that does not count gets the caller's missing value; a NaN computed for a counted
        // tree stays a NaN.
        if (ag.numbers) ag.numbers[row] = counted ? asWritten(r.ag) : conventions.missingNumber;
        if (bg.numbers) bg.numbers[row] = counted ? asWritten(r.bg) : conventions.missingNumber;
        ++row;
      }
      // Swapping with an empty block frees the memory, whereas clear() would keep the capacity
      // until the end.
      Block<KeptTree>().swap(block);  // given back at once
    }
    kept.trees.clear();
    kept.rows = 0;
    return true;
  }

  const ColumnTarget &file = column("Datei"), &plot = column("Plot_Name"), &period = column("Periode"),
                     &area = column("Flaeche_ha");
  // Runs on across the blocks, because levels and areas are numbered over the whole table and not
  // per block.
  int32_t index = 0;
  if (table_ == MemoryTable::Wide) {
    // The targets are looked up by name once, before the rows, at the place group * KindCount +
    // kind. A null pointer stays for a column not wanted.
    std::array<double*, GroupCount * KindCount> values{};
    for (int group = 0; group < GroupCount; ++group) {
      for (int kind = 0; kind < KindCount; ++kind) {
        values[static_cast<size_t>(group * KindCount + kind)] =
            column(valueColumn(group, kind, perHectare_).name).numbers;
      }
    }
    for (Block<PlotValues>& block : kept.plots) {
      if (stopped()) return false;
      for (const PlotValues& plotValues : block) {
        fillText(file, row, PeriodCount, index, conventions);
        fillText(plot, row, PeriodCount, index, conventions);
        // The test is needed because areas is empty without perHectare, so reading it would go out
        // of range.
        if (perHectare_) fillNumbers(area.numbers, row, PeriodCount, kept.areas[static_cast<size_t>(index)]);
        // The fills above cover all the file's periods from the same starting row, so row may move
        // on only here.
        for (int p = 0; p < PeriodCount; ++p, ++row) {
          if (period.integers) period.integers[row] = FirstPeriod + p;
          const RowTonnes& tonnes = plotValues[static_cast<size_t>(p)];
          for (int group = 0; group < GroupCount; ++group) {
            for (int kind = 0; kind < KindCount; ++kind) {
              double* target = values[static_cast<size_t>(group * KindCount + kind)];
              if (target) target[row] = asWritten(tonnes.values[group][kind]);
            }
          }
        }
        ++index;
      }
      Block<PlotValues>().swap(block);
    }
  } else {
    // The number of rows that one period of one file takes up.
    constexpr int64_t PerRow = int64_t{GroupCount} * KindCount;
    // The value column's name depends on the unit, so the wrong name would resolve to no target
    // and leave the caller's array unfilled.
    const ColumnTarget &group = column("Gruppe"), &trees = column("Baeume"), &part = column("Teil"),
                       &name = column("Spalte"), &value = column(perHectare_ ? "Wert_t_ha" : "Wert_t");
    for (Block<PlotValues>& block : kept.plots) {
      if (stopped()) return false;
      for (const PlotValues& plotValues : block) {
        // Names and area are the same for the whole file, so they are filled for all its rows
        // before the inner loops advance row.
        fillText(file, row, PeriodCount * PerRow, index, conventions);
        fillText(plot, row, PeriodCount * PerRow, index, conventions);
        if (perHectare_) fillNumbers(area.numbers, row, PeriodCount * PerRow, kept.areas[static_cast<size_t>(index)]);
        for (int p = 0; p < PeriodCount; ++p) {
          fillIntegers(period.integers, row, PerRow, FirstPeriod + p);
          const RowTonnes& tonnes = plotValues[static_cast<size_t>(p)];
          for (int g = 0; g < GroupCount; ++g) {
            // row advances once per kind, so after both loops it has moved by PerRow to the start
            // of the next period.
            for (int k = 0; k < KindCount; ++k, ++row) {
              fillText(group, row, 1, g, conventions);
              fillText(trees, row, 1, longCsvTreeSetIndex(k), conventions);
              fillText(part, row, 1, longCsvPartIndex(k), conventions);
              // The same formula as the order of names in the constructor: group 1, kind 2 is
              // level KindCount + 2.
              fillText(name, row, 1, g * KindCount + k, conventions);
              if (value.numbers) value.numbers[row] = asWritten(tonnes.values[g][k]);
            }
          }
        }
        ++index;
      }
      Block<PlotValues>().swap(block);
    }
  }
  // The blocks are already empty; removing them and the row count leaves a table of no rows, so
  // another call writes nothing.
  kept.plots.clear();
  kept.rows = 0;
  return true;
}

}  // namespace biomasse
