// The R package's entry points: thin conversions between R's vectors and the
// program's own code (src/ of Biomasse, copied into this package when it is
// built). Every rule lives there; here are only R's types, and the batch run
// on a thread of its own so that R's main thread can watch for Ctrl+C.
//
// Each function returns plain data (lists of column vectors, texts for the
// warnings); the R code raises the warnings and errors, so that no R error
// ever jumps across C++ frames. Text is given to R as UTF-8.
#include <R_ext/Rdynload.h>
#include <Rcpp.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "biomass/tree_biomass.h"
#include "biomass/species_group.h"
#include "embed/embedded_run.h"
#include "in_process_run.h"
#include "output/result_table.h"
#include "output/result_table_csv.h"
#include "output/result_table_reader.h"
#include "output/wide_csv.h"
#include "platform/system.h"
#include "platform/text_encoding.h"
#include "r_text.h"
#include "run/messages.h"

using namespace biomasse;
using biomasse_r::utf8Char;
using biomasse_r::utf8Strings;

namespace {

Precision precisionOf(const std::string& name) { return name == "double" ? Precision::Double : Precision::Legacy; }

// A value rounded to single precision, as the program reads its fields. Not
// inlined: GCC 12 at -O2 pairs the two conversions of a diameter and a
// height for its SLP vectorizer and then drops the pair as if it did nothing.
[[gnu::noinline]] double singlePrecision(double x) { return static_cast<double>(static_cast<float>(x)); }

// One tree's Ag and Bg in the chosen arithmetic; the inputs rounded to single
// precision first.
template <typename Arith>
void computeTrees(const Rcpp::IntegerVector& species, const Rcpp::NumericVector& diameter,
                  const Rcpp::NumericVector& height, Rcpp::NumericVector& ag, Rcpp::NumericVector& bg,
                  int64_t* invalidSpecies, int64_t* missing, int64_t* nonFinite) {
  BasicTreeBiomass<Arith> tree;
  const R_xlen_t n = ag.size();
  const R_xlen_t ns = species.size(), nd = diameter.size(), nh = height.size();
  for (R_xlen_t i = 0; i < n; ++i) {
    int code = species[i % ns];
    double d = diameter[i % nd];
    double h = height[i % nh];
    if (code == NA_INTEGER || std::isnan(d) || std::isnan(h)) {
      ag[i] = bg[i] = NA_REAL;
      ++*missing;
      continue;
    }
    tree.clear();
    tree.diameter = singlePrecision(d);
    tree.height = singlePrecision(h);
    if (!tree.computeSpecies(code)) {
      ag[i] = bg[i] = NA_REAL;
      ++*invalidSpecies;
      continue;
    }
    ag[i] = tree.aboveGround;
    bg[i] = tree.belowGround;
    if (!std::isfinite(ag[i]) || !std::isfinite(bg[i])) ++*nonFinite;
  }
}

// The reader's rows as columns, the lines not taken as texts.
class ColumnsSink : public TableReaderSink {
 public:
  void row(const TableRow& row) override { rows.push_back(row); }
  void issue(const TableLineIssue& issue) override {
    lines.push_back(static_cast<double>(issue.lineNumber));
    reasons.push_back(messages::withoutWarningPrefix(messages::tableLineNotTaken(path, issue)));
    taken.push_back(issue.problem == TableLineProblem::Header);
  }

  std::string path;
  std::vector<TableRow> rows;
  std::vector<double> lines;
  std::vector<std::string> reasons;
  std::vector<int> taken;
};

// Run inside R_ToplevelExec: returns only when there was no interrupt.
void checkInterrupt(void*) { R_CheckUserInterrupt(); }

// Reads the table at path through the program's reader into *sink, block by
// block, stopping at an interrupt; the status says why it failed.
RunStatus readTable(const std::string& path, ColumnsSink* sink, FlagInterrupts& interrupts, int64_t* runs) {
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::string error;
  FailureKind kind = FailureKind::File;  // any failure is the reader's error
  std::unique_ptr<ReadableFile> file = fs->openForReading(path, &error, &kind);
  if (!file) {
    return RunStatus::input(messages::tableUnreadable(path, error.empty() ? messages::notRegularFile() : error));
  }
  ResultTableReader reader(*sink);
  std::vector<char> buffer(256 * 1024);
  while (true) {
    if (interrupts.received()) return RunStatus::interrupted(130, messages::userInterruptName());
    int64_t got = file->read(buffer.data(), buffer.size(), &error, &kind);
    if (got < 0) return RunStatus::input(messages::tableUnreadable(path, error));
    if (got == 0) break;
    reader.add(std::string_view(buffer.data(), static_cast<size_t>(got)));
  }
  reader.finish();
  *runs = reader.runs();
  if (reader.runs() == 0) return RunStatus::input(messages::noResultTable(path));
  return RunStatus{};
}

}  // namespace

extern "C" {

SEXP biomasse_tree_biomass(SEXP speciesSexp, SEXP diameterSexp, SEXP heightSexp, SEXP precisionSexp) {
  BEGIN_RCPP
  Rcpp::IntegerVector species(speciesSexp);
  Rcpp::NumericVector diameter(diameterSexp);
  Rcpp::NumericVector height(heightSexp);
  std::string precision = Rcpp::as<std::string>(precisionSexp);
  R_xlen_t n = 0;
  if (species.size() > 0 && diameter.size() > 0 && height.size() > 0) {
    n = std::max({species.size(), diameter.size(), height.size()});
  }
  Rcpp::NumericVector ag(n), bg(n);
  int64_t invalidSpecies = 0, missing = 0, nonFinite = 0;
  if (precisionOf(precision) == Precision::Double) {
    computeTrees<DoubleArithmetic>(species, diameter, height, ag, bg, &invalidSpecies, &missing, &nonFinite);
  } else {
    computeTrees<LegacyArithmetic>(species, diameter, height, ag, bg, &invalidSpecies, &missing, &nonFinite);
  }
  return Rcpp::List::create(Rcpp::Named("Ag_kg") = ag, Rcpp::Named("Bg_kg") = bg,
                            Rcpp::Named("invalid_species") = static_cast<double>(invalidSpecies),
                            Rcpp::Named("missing") = static_cast<double>(missing),
                            Rcpp::Named("non_finite") = static_cast<double>(nonFinite));
  END_RCPP
}

// The species group codes as the program's texts name them ("1 bis 9").
SEXP biomasse_species_codes() {
  BEGIN_RCPP
  return utf8Strings({speciesCodeRange()});
  END_RCPP
}

SEXP biomasse_read_result_table(SEXP pathSexp) {
  BEGIN_RCPP
  std::string path = Rcpp::as<std::string>(pathSexp);
  ColumnsSink sink;
  sink.path = path;
  FlagInterrupts interrupts;
  int64_t runs = 0;
  RunStatus status = runPolling([&] { return readTable(path, &sink, interrupts, &runs); },
                                [] { return !R_ToplevelExec(checkInterrupt, nullptr); }, interrupts);
  if (interrupts.isSet()) return Rcpp::List::create(Rcpp::Named("kind") = "interrupted");
  if (!status.ok()) {
    return Rcpp::List::create(Rcpp::Named("kind") = statusKindName(status.kind),
                              Rcpp::Named("error") = utf8Strings({status.message}));
  }

  const std::vector<CsvColumn>& columns = resultTableCsvColumns();
  const R_xlen_t n = static_cast<R_xlen_t>(sink.rows.size());
  Rcpp::List table(columns.size());
  Rcpp::IntegerVector run(n), period(n), line(n);
  Rcpp::NumericVector runtime(n);
  Rcpp::CharacterVector plot(n);
  for (R_xlen_t i = 0; i < n; ++i) {
    const TableRow& row = sink.rows[static_cast<size_t>(i)];
    run[i] = row.run;
    line[i] = row.lineNumber <= INT32_MAX ? static_cast<int>(row.lineNumber) : NA_INTEGER;
    SET_STRING_ELT(plot, i, utf8Char(csvPlotName(row.plotName)));
    period[i] = row.period;
    runtime[i] = row.runtimeSeconds;
  }
  size_t at = 0;
  table[at++] = run;
  table[at++] = line;
  table[at++] = plot;
  table[at++] = period;
  for (int group = 0; group < GroupCount; ++group) {
    for (int kind = 0; kind < KindCount; ++kind) {
      Rcpp::NumericVector values(n);
      for (R_xlen_t i = 0; i < n; ++i) values[i] = sink.rows[static_cast<size_t>(i)].tonnes.values[group][kind];
      table[at++] = values;
    }
  }
  table[at++] = runtime;
  std::vector<std::string> names;
  for (const CsvColumn& column : columns) names.push_back(column.name);
  table.attr("names") = utf8Strings(names);
  return Rcpp::List::create(Rcpp::Named("kind") = "ok", Rcpp::Named("columns") = table,
                            Rcpp::Named("issue_lines") = sink.lines,
                            Rcpp::Named("issue_reasons") = utf8Strings(sink.reasons),
                            Rcpp::Named("issue_run_start") = Rcpp::LogicalVector(sink.taken.begin(), sink.taken.end()),
                            Rcpp::Named("runs") = static_cast<double>(runs));
  END_RCPP
}

// The nine species groups: code, name and the abbreviation of their columns.
SEXP biomasse_species_groups() {
  BEGIN_RCPP
  Rcpp::IntegerVector code(SpeciesGroupCount);
  std::vector<std::string> name, abbreviation;
  for (const SpeciesGroup& group : SpeciesGroups) {
    code[group.code - 1] = group.code;
    name.push_back(windows1252ToUtf8(group.rowLabel));
    abbreviation.push_back(windows1252ToUtf8(group.prefix));
  }
  return Rcpp::List::create(Rcpp::Named("code") = code, Rcpp::Named("name") = utf8Strings(name),
                            Rcpp::Named("abbreviation") = utf8Strings(abbreviation));
  END_RCPP
}

}  // extern "C"

namespace {

const R_CallMethodDef CallEntries[] = {
    {"biomasse_tree_biomass", reinterpret_cast<DL_FUNC>(&biomasse_tree_biomass), 4},
    {"biomasse_read_result_table", reinterpret_cast<DL_FUNC>(&biomasse_read_result_table), 1},
    {"biomasse_run_batch", reinterpret_cast<DL_FUNC>(&biomasse_run_batch), 10},
    {"biomasse_out_of_memory", reinterpret_cast<DL_FUNC>(&biomasse_out_of_memory), 0},
    {"biomasse_species_groups", reinterpret_cast<DL_FUNC>(&biomasse_species_groups), 0},
    {"biomasse_species_codes", reinterpret_cast<DL_FUNC>(&biomasse_species_codes), 0},
    {nullptr, nullptr, 0},
};

}  // namespace

extern "C" void R_init_biomasse(DllInfo* dll) {
  R_registerRoutines(dll, nullptr, CallEntries, nullptr, nullptr);
  R_useDynamicSymbols(dll, FALSE);
}
