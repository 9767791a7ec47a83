// A table in memory for a library caller (the R package, the Python module):
// a TableSink that keeps the values of the rows the CSV writer would write,
// in its order, chosen by its rules (run/file_rows.h hasTableRows: a file
// without tree lines has no rows; tables among the inputs and files beyond
// max_files are no rows at all), with the columns named as the CSV header
// names them (output/wide_csv.h, long_csv.h, tree_csv.h).
//
// The values are those the CSV text says: the wide and long tables' values
// and areas (csvRowValues), the per-tree diameters and heights as the double
// of their shortest single-precision text (csvSingleValue); a NaN is the
// quiet NaN, as "NaN" reads back.
//
// After the run the caller makes its columns of rowCount() rows and hands
// them to moveInto(), which fills them block by block and frees each block
// of the kept rows once it is copied: the caller's table and the kept rows
// are at no time both whole in memory.
//
// Thread-safety: as TableSink (one call at a time, from the run); columns(),
// levels(), rowCount() and moveInto() after the run, on one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "output/csv_text.h"
#include "output/tree_csv.h"
#include "run/table_sink.h"

namespace biomasse {

// Which table a run in memory makes: --format csv, --format long, --trees.
enum class MemoryTable { Wide, Long, Trees };

enum class ColumnType { Text, Integer, Number, Boolean };

struct TableColumn {
  CsvColumn csv;  // name, Table Schema type, unit, description, categories: as the CSV's description
  ColumnType type = ColumnType::Number;
  // A Text column whose levels are its categories in code order (Gruppe,
  // Baeume, Teil): an ordered factor in R, an ordered Categorical in pandas.
  bool ordered = false;
};

// Receives a Text column's rows as runs of one level.
class TextTarget {
 public:
  virtual ~TextTarget() = default;
  // Rows [firstRow, firstRow + count) hold levels(column)[level], or no text
  // at all (missing) when level < 0.
  virtual void fill(int64_t firstRow, int64_t count, int32_t level) = 0;
};

// Where one column goes: a Number column into numbers, an Integer or Boolean
// column (1 TRUE, 0 FALSE) into integers; a Text column either into texts or
// into integers as level codes (the index into levels() plus codeBase).
// Each array has rowCount() elements. A column without target is passed over.
struct ColumnTarget {
  double* numbers = nullptr;
  int32_t* integers = nullptr;
  TextTarget* texts = nullptr;
};

// How a language writes what the CSV leaves empty.
struct FillConventions {
  double missingNumber = 0;    // an empty number field (R: NA_real_; Python: NaN)
  int32_t missingInteger = 0;  // an empty integer or code (R: NA_integer_; pandas' codes: -1)
  int32_t codeBase = 0;        // the code of a Text column's first level (R's factors: 1)
};

// Where a file's diagnostics stand: for the run's record.
struct FileDiagnostic {
  std::string fileName;  // UTF-8, as the Datei column
  DiagnosticKind kind = DiagnosticUnknownSpecies;
  int64_t firstLine = 0;  // 1-based; 0 for DiagnosticNoTreeLines
  int64_t count = 0;      // lines (1 for DiagnosticNoTreeLines)
};

// A processed file's area, for the run's record.
struct FileArea {
  std::string fileName;  // UTF-8, as the Datei column
  double areaHa = 0;
};

class MemoryTableSink final : public TableSink {
 public:
  // perHectare: the run has the plots' areas (its wide and long tables then
  // have Flaeche_ha and values per hectare).
  MemoryTableSink(MemoryTable table, bool perHectare);
  ~MemoryTableSink() override;

  FileRowOptions rowOptions() const override;
  RunStatus open(SinkContext& context) override;
  std::vector<FileIdentity> files() const override { return {}; }
  std::string pathShown() const override;
  int64_t rowsPerFile() const override;
  RunStatus begin() override { return RunStatus{}; }
  bool take(const SinkFile& file) override;
  RunStatus drain(int64_t* filesWritten) override;
  RunStatus commit(const RunFacts& facts) override;
  RunStatus interrupted(int interrupt, int64_t filesProcessed, int64_t fileCount) override;
  void abandon() override;
  bool buffersRows() const override { return false; }

  // The table's columns, as its CSV file's header has them.
  const std::vector<TableColumn>& columns() const;
  // The texts a Text column's level codes stand for (in the CSV's words).
  const std::vector<std::string>& levels(size_t column) const;
  int64_t rowCount() const;
  // Fills the targets (one per column of columns(), in its order) with every
  // row and frees the kept rows as it goes: afterwards the table has none.
  // stop (when given) is asked between blocks; when it returns true the
  // filling ends there, the rest is freed, and moveInto returns false.
  bool moveInto(const std::vector<ColumnTarget>& targets, const FillConventions& conventions,
                const std::function<bool()>& stop = {});

  // The run's record: what the run told commit() (the facts the CLI's
  // description has), each processed file's diagnostics and area.
  bool committed() const { return committed_; }
  const RunFacts& facts() const { return facts_; }
  const std::vector<FileDiagnostic>& diagnostics() const { return diagnostics_; }
  const std::vector<FileArea>& areas() const { return areas_; }

 private:
  struct Kept;
  const MemoryTable table_;
  const bool perHectare_;
  SinkContext* context_ = nullptr;
  std::unique_ptr<Kept> kept_;
  std::vector<FileDiagnostic> diagnostics_;
  std::vector<FileArea> areas_;
  RunFacts facts_;
  bool committed_ = false;
};

}  // namespace biomasse
