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
#include "in_process_run.h"
#include "output/result_table.h"
#include "output/result_table_csv.h"
#include "output/result_table_reader.h"
#include "output/wide_csv.h"
#include "platform/system.h"
#include "run/messages.h"

using namespace biomasse;

namespace {

SEXP utf8String(const std::string& text) { return Rf_mkCharLenCE(text.data(), static_cast<int>(text.size()), CE_UTF8); }

Rcpp::CharacterVector utf8Vector(const std::vector<std::string>& texts) {
  Rcpp::CharacterVector vector(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) SET_STRING_ELT(vector, static_cast<R_xlen_t>(i), utf8String(texts[i]));
  return vector;
}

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
    std::string text = messages::tableLineNotTaken(path, issue);
    const std::string prefix = "Warnung: ";
    if (text.rfind(prefix, 0) == 0) text.erase(0, prefix.size());
    reasons.push_back(text);
    taken.push_back(issue.problem == TableLineProblem::Header);
  }

  std::string path;
  std::vector<TableRow> rows;
  std::vector<double> lines;
  std::vector<std::string> reasons;
  std::vector<int> taken;
};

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
  return utf8Vector({speciesCodeRange()});
  END_RCPP
}

SEXP biomasse_read_result_table(SEXP pathSexp) {
  BEGIN_RCPP
  std::string path = Rcpp::as<std::string>(pathSexp);
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::string error;
  FailureKind kind = FailureKind::File;  // any failure is the reader's error
  std::unique_ptr<ReadableFile> file = fs->openForReading(path, &error, &kind);
  if (!file) {
    return Rcpp::List::create(
        Rcpp::Named("error") = utf8Vector({messages::tableUnreadable(path, error.empty() ? messages::notRegularFile()
                                                                                         : error)}));
  }
  ColumnsSink sink;
  sink.path = path;
  ResultTableReader reader(sink);
  std::vector<char> buffer(256 * 1024);
  while (true) {
    int64_t got = file->read(buffer.data(), buffer.size(), &error, &kind);
    if (got < 0) return Rcpp::List::create(Rcpp::Named("error") = utf8Vector({messages::tableUnreadable(path, error)}));
    if (got == 0) break;
    reader.add(std::string_view(buffer.data(), static_cast<size_t>(got)));
  }
  reader.finish();
  if (reader.runs() == 0) {
    return Rcpp::List::create(Rcpp::Named("error") = utf8Vector({messages::noResultTable(path)}));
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
    SET_STRING_ELT(plot, i, utf8String(csvPlotName(row.plotName)));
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
  table.attr("names") = utf8Vector(names);
  return Rcpp::List::create(Rcpp::Named("columns") = table, Rcpp::Named("issue_lines") = sink.lines,
                            Rcpp::Named("issue_reasons") = utf8Vector(sink.reasons),
                            Rcpp::Named("issue_run_start") = Rcpp::LogicalVector(sink.taken.begin(), sink.taken.end()),
                            Rcpp::Named("runs") = reader.runs());
  END_RCPP
}

}  // extern "C"

namespace {

const R_CallMethodDef CallEntries[] = {
    {"biomasse_tree_biomass", reinterpret_cast<DL_FUNC>(&biomasse_tree_biomass), 4},
    {"biomasse_read_result_table", reinterpret_cast<DL_FUNC>(&biomasse_read_result_table), 1},
    {"biomasse_run_batch", reinterpret_cast<DL_FUNC>(&biomasse_run_batch), 6},
    {"biomasse_species_codes", reinterpret_cast<DL_FUNC>(&biomasse_species_codes), 0},
    {nullptr, nullptr, 0},
};

}  // namespace

extern "C" void R_init_biomasse(DllInfo* dll) {
  R_registerRoutines(dll, nullptr, CallEntries, nullptr, nullptr);
  R_useDynamicSymbols(dll, FALSE);
}
