// The batch run inside R: the program's run for library callers
// (embed/embedded_run.h) with R's interrupt, its table turned into a data
// frame without a copy: the columns are allocated at their length and filled
// from the kept rows, which are freed as they are copied.
//
// The run goes on a thread of its own; R's main thread asks R every 50 ms
// whether the user pressed Ctrl+C (R_CheckUserInterrupt may only be called
// there, and only inside R_ToplevelExec, since it does not return when there
// was an interrupt). The R code then signals R's own interrupt.
//
// Every R allocation happens inside R_tryCatchError, in functions that hold
// no C++ object of their own, so that R's "cannot allocate" unwinds nothing
// of C++ and becomes the German out-of-memory error.
#include <R_ext/Rdynload.h>
#include <Rinternals.h>

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "embed/arguments.h"
#include "embed/embedded_run.h"
#include "embed/value_table.h"
#include "in_process_run.h"
#include "output/table_description.h"
#include "r_text.h"
#include "run/messages.h"

using namespace biomasse;
using biomasse_r::utf8Char;
using biomasse_r::utf8Strings;

namespace {

// Run inside R_ToplevelExec: returns only when there was no interrupt.
void checkInterrupt(void*) { R_CheckUserInterrupt(); }

bool userInterrupted() { return !R_ToplevelExec(checkInterrupt, nullptr); }

// A text argument, made UTF-8 by the R code.
std::string text(SEXP value, R_xlen_t i = 0) { return std::string(CHAR(STRING_ELT(value, i))); }

// A Text column's rows as R strings: each level's CHARSXP, set row by row.
class StringColumn final : public TextTarget {
 public:
  StringColumn(SEXP vector, SEXP levels) : vector_(vector), levels_(levels) {}
  void fill(int64_t firstRow, int64_t count, int32_t level) override {
    SEXP value = level < 0 ? NA_STRING : STRING_ELT(levels_, level);
    for (int64_t row = firstRow; row < firstRow + count; ++row) SET_STRING_ELT(vector_, row, value);
  }

 private:
  SEXP vector_, levels_;
};

// What the R allocations below work from; filled before, read inside.
struct Result {
  // The outcome.
  std::string kind;  // "ok", "usage", "input", "output", "exhausted", "interrupted"
  std::string message;
  std::vector<std::string> warnings;
  // The table (kind "ok").
  MemoryTableSink* table = nullptr;
  std::vector<std::vector<std::string>> levels;  // per column
  R_xlen_t rows = 0;
  SEXP columns = R_NilValue;  // list of the column vectors, then of (columns, levels)
  // The record.
  std::vector<std::string> texts[8];
  std::vector<double> numbers[4];
  std::vector<std::string> facts;  // format, precision, version, data_dir, started_at
  std::vector<double> counts;      // processed, skipped, left out, max files, rows
  bool failed = false;             // an R error (out of memory) in one of the steps
};

SEXP onError(SEXP, void* data) {
  static_cast<Result*>(data)->failed = true;
  return R_NilValue;
}

// The column vectors at their length, and each Text column's levels.
SEXP allocateColumns(void* data) {
  Result& result = *static_cast<Result*>(data);
  const std::vector<TableColumn>& columns = result.table->columns();
  const auto count = static_cast<R_xlen_t>(columns.size());
  SEXP both = PROTECT(Rf_allocVector(VECSXP, 2));
  SEXP vectors = Rf_allocVector(VECSXP, count);
  SET_VECTOR_ELT(both, 0, vectors);
  SEXP levels = Rf_allocVector(VECSXP, count);
  SET_VECTOR_ELT(both, 1, levels);
  for (R_xlen_t c = 0; c < count; ++c) {
    const TableColumn& column = columns[static_cast<size_t>(c)];
    SEXPTYPE type = REALSXP;
    if (column.type == ColumnType::Integer) type = INTSXP;
    if (column.type == ColumnType::Boolean) type = LGLSXP;
    if (column.type == ColumnType::Text) {
      type = column.ordered ? INTSXP : STRSXP;
      SET_VECTOR_ELT(levels, c, utf8Strings(result.levels[static_cast<size_t>(c)]));
    }
    SET_VECTOR_ELT(vectors, c, Rf_allocVector(type, result.rows));
  }
  UNPROTECT(1);
  return both;
}

// The filled columns as a data frame: names, the ordered factors' levels
// and class, compact row names.
SEXP makeDataFrame(void* data) {
  Result& result = *static_cast<Result*>(data);
  const std::vector<TableColumn>& columns = result.table->columns();
  SEXP vectors = VECTOR_ELT(result.columns, 0), levels = VECTOR_ELT(result.columns, 1);
  SEXP names = PROTECT(Rf_allocVector(STRSXP, Rf_xlength(vectors)));
  SEXP ordered = PROTECT(Rf_allocVector(STRSXP, 2));
  SET_STRING_ELT(ordered, 0, Rf_mkChar("ordered"));
  SET_STRING_ELT(ordered, 1, Rf_mkChar("factor"));
  for (R_xlen_t c = 0; c < Rf_xlength(vectors); ++c) {
    const TableColumn& column = columns[static_cast<size_t>(c)];
    SET_STRING_ELT(names, c, utf8Char(column.csv.name));
    if (column.type == ColumnType::Text && column.ordered) {
      SEXP vector = VECTOR_ELT(vectors, c);
      Rf_setAttrib(vector, R_LevelsSymbol, VECTOR_ELT(levels, c));
      Rf_classgets(vector, ordered);
    }
  }
  Rf_setAttrib(vectors, R_NamesSymbol, names);
  SEXP rowNames = PROTECT(Rf_allocVector(INTSXP, 2));
  INTEGER(rowNames)[0] = NA_INTEGER;
  INTEGER(rowNames)[1] = -static_cast<int>(result.rows);
  Rf_setAttrib(vectors, R_RowNamesSymbol, rowNames);
  Rf_classgets(vectors, Rf_mkString("data.frame"));
  UNPROTECT(3);
  return vectors;
}

SEXP doubles(const std::vector<double>& values) {
  SEXP vector = PROTECT(Rf_allocVector(REALSXP, static_cast<R_xlen_t>(values.size())));
  if (!values.empty()) std::memcpy(REAL(vector), values.data(), values.size() * sizeof(double));
  UNPROTECT(1);
  return vector;
}

// list(kind, message, warnings, table, record): what the R code turns into
// its conditions and its value.
SEXP makeResult(void* data) {
  Result& result = *static_cast<Result*>(data);
  const char* names[] = {"kind", "message", "warnings", "table", "record", ""};
  SEXP list = PROTECT(Rf_mkNamed(VECSXP, names));
  SET_VECTOR_ELT(list, 0, Rf_mkString(result.kind.c_str()));
  SET_VECTOR_ELT(list, 1, utf8Strings({result.message}));
  SET_VECTOR_ELT(list, 2, utf8Strings(result.warnings));
  if (result.kind == "ok") {
    SET_VECTOR_ELT(list, 3, makeDataFrame(data));
    const char* recordNames[] = {"facts",        "counts",      "skipped_path",  "skipped_reason",
                                 "without_tree_lines", "diagnostic_file", "diagnostic_kind", "area_file",
                                 "diagnostic_first_line", "diagnostic_count", "area_ha", ""};
    SEXP record = PROTECT(Rf_mkNamed(VECSXP, recordNames));
    SET_VECTOR_ELT(record, 0, utf8Strings(result.facts));
    SET_VECTOR_ELT(record, 1, doubles(result.counts));
    for (int i = 0; i < 6; ++i) SET_VECTOR_ELT(record, 2 + i, utf8Strings(result.texts[i]));
    for (int i = 0; i < 3; ++i) SET_VECTOR_ELT(record, 8 + i, doubles(result.numbers[i]));
    SET_VECTOR_ELT(list, 4, record);
    UNPROTECT(1);
  }
  UNPROTECT(1);
  return list;
}

// The run's record as plain vectors, for makeResult.
void takeRecord(const MemoryRun& run, const std::string& format, Result* result) {
  const MemoryTableSink& table = *run.table;
  const RunFacts& facts = table.facts();
  const LocalDateTime& t = facts.startedAt;
  result->facts = {format, facts.precision == Precision::Double ? "double" : "legacy", run.version, facts.dataDir,
                   isoLocalTime(LocalTime{t.year, t.month, t.day, t.hour, t.minute, t.second, t.utcOffsetMinutes})};
  result->counts = {static_cast<double>(facts.filesProcessed), static_cast<double>(facts.filesSkipped),
                    static_cast<double>(facts.filesLeftOut), static_cast<double>(facts.maxFiles),
                    static_cast<double>(facts.rowsWritten)};
  for (const DescribedSkip& skip : facts.skipped) {
    result->texts[0].push_back(skip.path);
    result->texts[1].push_back(skip.reason);
  }
  result->texts[2] = facts.withoutTreeLines;
  for (const FileDiagnostic& diagnostic : table.diagnostics()) {
    result->texts[3].push_back(diagnostic.fileName);
    result->texts[4].push_back(messages::diagnosticKindName(diagnostic.kind));
    result->numbers[0].push_back(static_cast<double>(diagnostic.firstLine));
    result->numbers[1].push_back(static_cast<double>(diagnostic.count));
  }
  for (const FileArea& area : table.areas()) {
    result->texts[5].push_back(area.fileName);
    result->numbers[2].push_back(area.areaHa);
  }
}

// The options from R's arguments, checked by the command line's rules;
// empty when they are good, else the message naming the argument.
std::string readOptions(SEXP dirSexp, SEXP tableSexp, SEXP precisionSexp, SEXP jobsSexp, SEXP maxFilesSexp,
                        SEXP areaKindSexp, SEXP areaOneSexp, SEXP areaNamesSexp, SEXP areaValuesSexp,
                        SEXP areaPathSexp, MemoryRunOptions* options) {
  options->dataDir = text(dirSexp);
  const std::string table = text(tableSexp);
  std::string problem;
  if (table == "trees") {
    options->table = MemoryTable::Trees;
  } else {
    problem = checkTableForm("format", table, &options->table);
  }
  if (problem.empty()) problem = checkPrecision("precision", text(precisionSexp), &options->precision);
  if (problem.empty() && !ISNAN(REAL(jobsSexp)[0])) problem = checkJobs("jobs", REAL(jobsSexp)[0], &options->jobs);
  if (problem.empty()) problem = checkMaxFiles("max_files", REAL(maxFilesSexp)[0], &options->maxFiles);
  if (!problem.empty()) return problem;
  const std::string kind = text(areaKindSexp);
  MemoryAreas& areas = options->areas;
  if (kind == "one") {
    areas.kind = MemoryAreas::Kind::One;
    return checkArea("areas", REAL(areaOneSexp)[0], &areas.areaHa);
  }
  if (kind == "by_name") {
    areas.kind = MemoryAreas::Kind::ByName;
    for (R_xlen_t i = 0; i < Rf_xlength(areaNamesSexp); ++i) {
      areas.byName.emplace_back(text(areaNamesSexp, i), REAL(areaValuesSexp)[i]);
    }
    return checkAreasByName("areas", areas.byName);
  }
  if (kind == "table") {
    areas.kind = MemoryAreas::Kind::Table;
    areas.tablePath = text(areaPathSexp);
    return checkAreaTablePath("areas", areas.tablePath);
  }
  return "";
}

// NULL when even that cannot be allocated: the R code then says out of memory.
SEXP failedResult(Result& result) {
  SEXP list = R_tryCatchError(makeResult, &result, onError, &result);
  return result.failed ? R_NilValue : list;
}

}  // namespace

extern "C" SEXP biomasse_run_batch(SEXP dirSexp, SEXP tableSexp, SEXP precisionSexp, SEXP jobsSexp,
                                   SEXP maxFilesSexp, SEXP areaKindSexp, SEXP areaOneSexp, SEXP areaNamesSexp,
                                   SEXP areaValuesSexp, SEXP areaPathSexp) {
  SEXP list = R_NilValue;
  {
    Result result;
    std::unique_ptr<MemoryRun> run;
    try {
      MemoryRunOptions options;
      std::string problem = readOptions(dirSexp, tableSexp, precisionSexp, jobsSexp, maxFilesSexp, areaKindSexp,
                                        areaOneSexp, areaNamesSexp, areaValuesSexp, areaPathSexp, &options);
      if (!problem.empty()) {
        result.kind = "usage";
        result.message = problem;
      } else {
        run = std::make_unique<MemoryRun>(runInMemory(options, userInterrupted));
        result.kind = run->interrupted ? "interrupted" : statusKindName(run->status.kind);
        result.message = run->status.message;
        for (const RunWarning& warning : run->warnings) result.warnings.push_back(warning.message);
        if (result.kind == "ok") {
          result.table = run->table.get();
          result.rows = static_cast<R_xlen_t>(result.table->rowCount());
          for (size_t c = 0; c < result.table->columns().size(); ++c) {
            result.levels.push_back(result.table->levels(c));
          }
          takeRecord(*run, text(tableSexp), &result);
        }
      }
    } catch (const std::bad_alloc&) {
      result = Result{};
      result.kind = "exhausted";
      result.message = messages::outOfMemory();
    }
    if (result.kind == "ok" && result.rows > std::numeric_limits<int>::max()) {
      result.kind = "exhausted";
      result.message = messages::outOfMemory();
    }
    if (result.kind != "ok") {
      run.reset();
      list = PROTECT(failedResult(result));
    } else {
      result.columns = PROTECT(R_tryCatchError(allocateColumns, &result, onError, &result));
      if (result.failed) {
        UNPROTECT(1);
        run.reset();
        result.kind = "exhausted";
        result.message = messages::outOfMemory();
        list = PROTECT(failedResult(result));
      } else {
        // The columns filled in place; the kept rows freed as they go.
        const std::vector<TableColumn>& columns = result.table->columns();
        SEXP vectors = VECTOR_ELT(result.columns, 0), levels = VECTOR_ELT(result.columns, 1);
        std::vector<ColumnTarget> targets(columns.size());
        std::vector<std::unique_ptr<StringColumn>> strings;
        for (size_t c = 0; c < columns.size(); ++c) {
          SEXP vector = VECTOR_ELT(vectors, static_cast<R_xlen_t>(c));
          switch (TYPEOF(vector)) {
            case REALSXP:
              targets[c].numbers = REAL(vector);
              break;
            case INTSXP:
              targets[c].integers = INTEGER(vector);
              break;
            case LGLSXP:
              targets[c].integers = LOGICAL(vector);
              break;
            default:
              strings.push_back(std::make_unique<StringColumn>(vector, VECTOR_ELT(levels, static_cast<R_xlen_t>(c))));
              targets[c].texts = strings.back().get();
          }
        }
        bool filled = result.table->moveInto(targets, FillConventions{NA_REAL, NA_INTEGER, 1}, userInterrupted);
        strings.clear();
        if (!filled) {
          result.kind = "interrupted";
          const int64_t files = run->summary.filesProcessed;
          result.message = messages::inMemoryRunInterrupted(messages::userInterruptName(), files, files);
        }
        list = R_tryCatchError(makeResult, &result, onError, &result);
        UNPROTECT(1);
        if (result.failed) {
          run.reset();
          result.kind = "exhausted";
          result.message = messages::outOfMemory();
          list = failedResult(result);
        }
        PROTECT(list);
      }
    }
  }
  UNPROTECT(1);
  return list;
}

extern "C" SEXP biomasse_out_of_memory() { return Rf_mkString(messages::outOfMemory().c_str()); }
