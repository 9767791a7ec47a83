// The batch run inside R: the program's own runBatch over the system's file
// system and clock, with a table sink of this package's (the rows kept in
// memory as columns), a display that only collects the messages, and
// interrupts that are R's own. No table is written, no window opened,
// nothing printed.
//
// The run goes on a thread of its own; R's main thread waits for it and
// asks R every 50 ms whether the user pressed Ctrl+C (R_CheckUserInterrupt
// may only be called there, and only inside R_ToplevelExec, since it does
// not return when there was an interrupt). An interrupt stops the run
// before the next file, as in the program.
#include <R_ext/Rdynload.h>
#include <Rcpp.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "output/csv_text.h"
#include "output/long_csv.h"
#include "output/tree_csv.h"
#include "output/wide_csv.h"
#include "platform/system.h"
#include "platform/text_encoding.h"
#include "run/batch.h"
#include "run/messages.h"
#include "run/table_sink.h"
#include "in_process_run.h"

using namespace biomasse;

namespace {

constexpr int RInterrupt = 1;

class RInterrupts : public Interrupts {
 public:
  int received() override { return flag.load() ? RInterrupt : 0; }
  std::string name(int) override { return messages::userInterruptName(); }
  int exitStatus(int) override { return 130; }
  std::atomic<bool> flag{false};
};

// Collects what the run would show: warnings and errors, in order.
class CollectingDisplay : public Display {
 public:
  void showStart(const std::string&) override {}
  void showPass(const PassScreen&) override {}
  int frameIntervalMs() const override { return 1000000; }
  void showMessage(const std::string& text) override { messages.push_back(text); }
  void showError(const std::string& text) override { messages.push_back(text); }
  void showFinished(const EndScreen&) override {}
  void waitForClose() override {}
  std::vector<std::string> messages;
};

struct KeptFile {
  std::string name;
  std::array<RowTonnes, PeriodCount> tonnes;
};

// Keeps each processed file's values, and its per-tree rows when asked.
class DataFrameSink : public TableSink {
 public:
  explicit DataFrameSink(bool trees) : trees_(trees) {}

  FileRowOptions rowOptions() const override {
    FileRowOptions options;
    options.format = TableFormat::Csv;
    options.tableText = false;
    options.trees = trees_;
    return options;
  }
  RunStatus open(SinkContext&) override { return {}; }
  std::vector<FileIdentity> files() const override { return {}; }
  std::string pathShown() const override { return messages::inMemoryTableName(); }
  int64_t rowsPerFile() const override { return PeriodCount; }
  RunStatus begin() override { return {}; }
  bool take(const SinkFile& file) override {
    if (trees_) {
      treeText += file.rows.treeText;
    } else {
      kept.push_back(KeptFile{std::string(file.name), file.rows.tonnes});
    }
    return true;
  }
  RunStatus drain(int64_t* filesWritten) override {
    *filesWritten = static_cast<int64_t>(kept.size());
    return {};
  }
  RunStatus commit(const RunFacts&) override { return {}; }
  RunStatus interrupted(int, int64_t filesProcessed, int64_t fileCount) override {
    return RunStatus::interrupted(
        130, messages::inMemoryRunInterrupted(messages::userInterruptName(), filesProcessed, fileCount));
  }
  void abandon() override {}
  bool buffersRows() const override { return false; }

  std::vector<KeptFile> kept;
  std::string treeText;

 private:
  const bool trees_;
};

SEXP utf8String(std::string_view text) {
  return Rf_mkCharLenCE(text.data(), static_cast<int>(text.size()), CE_UTF8);
}

Rcpp::CharacterVector utf8Vector(const std::vector<std::string>& texts) {
  Rcpp::CharacterVector vector(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) SET_STRING_ELT(vector, static_cast<R_xlen_t>(i), utf8String(texts[i]));
  return vector;
}

Rcpp::List named(Rcpp::List columns, const std::vector<CsvColumn>& names) {
  std::vector<std::string> list;
  for (const CsvColumn& column : names) list.push_back(column.name);
  columns.attr("names") = utf8Vector(list);
  return columns;
}

// The wide table: Datei, Plot_Name, Periode, the 90 values.
Rcpp::List wideColumns(const std::vector<KeptFile>& files) {
  const R_xlen_t n = static_cast<R_xlen_t>(files.size() * PeriodCount);
  Rcpp::CharacterVector file(n), plot(n);
  Rcpp::IntegerVector period(n);
  std::vector<Rcpp::NumericVector> values(GroupCount * KindCount, Rcpp::NumericVector());
  for (auto& column : values) column = Rcpp::NumericVector(n);
  R_xlen_t row = 0;
  for (const KeptFile& kept : files) {
    std::string fileName = csvFileName(kept.name);
    std::string plotName = csvPlotName(plotNameOf(kept.name));
    for (int p = 0; p < PeriodCount; ++p, ++row) {
      SET_STRING_ELT(file, row, utf8String(fileName));
      SET_STRING_ELT(plot, row, utf8String(plotName));
      period[row] = FirstPeriod + p;
      for (int group = 0; group < GroupCount; ++group) {
        for (int kind = 0; kind < KindCount; ++kind) {
          values[static_cast<size_t>(group * KindCount + kind)][row] =
              kept.tonnes[static_cast<size_t>(p)].values[group][kind];
        }
      }
    }
  }
  Rcpp::List columns(3 + values.size());
  columns[0] = file;
  columns[1] = plot;
  columns[2] = period;
  for (size_t i = 0; i < values.size(); ++i) columns[static_cast<R_xlen_t>(3 + i)] = values[i];
  return named(columns, wideCsvColumns());
}

// The long table: one row per value, in the wide table's order.
Rcpp::List longColumns(const std::vector<KeptFile>& files) {
  constexpr int Values = GroupCount * KindCount;
  const R_xlen_t n = static_cast<R_xlen_t>(files.size() * PeriodCount * Values);
  Rcpp::CharacterVector file(n), plot(n), group(n), trees(n), part(n), column(n);
  Rcpp::IntegerVector period(n);
  Rcpp::NumericVector value(n);
  std::vector<SEXP> groupTexts, treeTexts, partTexts, columnTexts;
  Rcpp::List protectedTexts(4 * Values);  // keeps the CHARSXPs alive
  for (int g = 0; g < GroupCount; ++g) {
    for (int k = 0; k < KindCount; ++k) {
      int i = g * KindCount + k;
      protectedTexts[4 * i] = Rcpp::CharacterVector::create(Rcpp::String(windows1252ToUtf8(groupLabel(g)), CE_UTF8));
      protectedTexts[4 * i + 1] = Rcpp::CharacterVector::create(std::string(longCsvTreeSet(k)));
      protectedTexts[4 * i + 2] = Rcpp::CharacterVector::create(std::string(longCsvPart(k)));
      protectedTexts[4 * i + 3] = Rcpp::CharacterVector::create(valueColumn(g, k).name);
    }
  }
  R_xlen_t row = 0;
  for (const KeptFile& kept : files) {
    Rcpp::String fileName(csvFileName(kept.name), CE_UTF8);
    Rcpp::String plotName(csvPlotName(plotNameOf(kept.name)), CE_UTF8);
    SEXP fileText = fileName.get_sexp(), plotText = plotName.get_sexp();
    for (int p = 0; p < PeriodCount; ++p) {
      for (int g = 0; g < GroupCount; ++g) {
        for (int k = 0; k < KindCount; ++k, ++row) {
          int i = g * KindCount + k;
          SET_STRING_ELT(file, row, fileText);
          SET_STRING_ELT(plot, row, plotText);
          period[row] = FirstPeriod + p;
          SET_STRING_ELT(group, row, STRING_ELT(protectedTexts[4 * i], 0));
          SET_STRING_ELT(trees, row, STRING_ELT(protectedTexts[4 * i + 1], 0));
          SET_STRING_ELT(part, row, STRING_ELT(protectedTexts[4 * i + 2], 0));
          SET_STRING_ELT(column, row, STRING_ELT(protectedTexts[4 * i + 3], 0));
          value[row] = kept.tonnes[static_cast<size_t>(p)].values[g][k];
        }
      }
    }
  }
  Rcpp::List columns = Rcpp::List::create(file, plot, period, group, trees, part, column, value);
  return named(columns, longCsvColumns());
}

// One CSV record's fields (RFC 4180, as csv_text.h writes them); *at moves
// past its CR LF.
std::vector<std::string> csvRecord(std::string_view text, size_t* at) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  size_t i = *at;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      i += 2;
      break;
    } else {
      fields.back() += c;
    }
  }
  *at = i;
  return fields;
}

double csvDouble(const std::string& text) {
  if (text.empty()) return NA_REAL;
  if (text == "Inf") return R_PosInf;
  if (text == "-Inf") return R_NegInf;
  if (text == "NaN") return R_NaN;
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : NA_REAL;
}

int csvInteger(const std::string& text) {
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > INT32_MAX ||
      value <= INT32_MIN) {
    return NA_INTEGER;
  }
  return static_cast<int>(value);
}

// The per-tree rows (tree_csv.h) as columns of their declared types.
Rcpp::List treeColumns(std::string_view text) {
  const std::vector<CsvColumn>& columns = treeCsvColumns();
  R_xlen_t n = 0;
  for (size_t i = 0; i + 1 < text.size(); ++i) n += text[i] == '\r' && text[i + 1] == '\n';
  Rcpp::List result(columns.size());
  for (size_t c = 0; c < columns.size(); ++c) {
    const std::string& type = columns[c].type;
    if (type == "string") result[static_cast<R_xlen_t>(c)] = Rcpp::CharacterVector(n);
    if (type == "integer") result[static_cast<R_xlen_t>(c)] = Rcpp::IntegerVector(n);
    if (type == "number") result[static_cast<R_xlen_t>(c)] = Rcpp::NumericVector(n);
    if (type == "boolean") result[static_cast<R_xlen_t>(c)] = Rcpp::LogicalVector(n);
  }
  size_t at = 0;
  for (R_xlen_t row = 0; row < n; ++row) {
    std::vector<std::string> fields = csvRecord(text, &at);
    fields.resize(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
      SEXP column = result[static_cast<R_xlen_t>(c)];
      const std::string& type = columns[c].type;
      const std::string& field = fields[c];
      if (type == "string") SET_STRING_ELT(column, row, utf8String(field));
      if (type == "integer") INTEGER(column)[row] = csvInteger(field);
      if (type == "number") REAL(column)[row] = csvDouble(field);
      if (type == "boolean") LOGICAL(column)[row] = field == "TRUE" ? TRUE : field == "FALSE" ? FALSE : NA_LOGICAL;
    }
  }
  return named(result, columns);
}

// Run inside R_ToplevelExec: returns only when there was no interrupt.
void checkInterrupt(void*) { R_CheckUserInterrupt(); }

}  // namespace

extern "C" SEXP biomasse_run_batch(SEXP dirSexp, SEXP formatSexp, SEXP precisionSexp, SEXP jobsSexp,
                                   SEXP maxFilesSexp, SEXP treesSexp) {
  BEGIN_RCPP
  RunOptions options;
  options.dataDir = Rcpp::as<std::string>(dirSexp);
  const std::string format = Rcpp::as<std::string>(formatSexp);
  options.precision = Rcpp::as<std::string>(precisionSexp) == "double" ? Precision::Double : Precision::Legacy;
  options.jobs = Rcpp::as<int>(jobsSexp);
  options.maxFiles = static_cast<int64_t>(Rcpp::as<double>(maxFilesSexp));
  const bool trees = Rcpp::as<bool>(treesSexp);

  std::unique_ptr<FileSystem> fileSystem = makeSystemFileSystem();
  std::unique_ptr<Clock> clock = makeSystemClock();
  RInterrupts interrupts;
  CollectingDisplay display;
  DataFrameSink sink(trees);
  RunSummary summary;
  std::future<RunStatus> run = std::async(std::launch::async, [&] {
    return runBatch(options, RunSystem{*fileSystem, *clock, interrupts}, display, &summary, sink);
  });
  while (run.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    if (!interrupts.flag.load() && !R_ToplevelExec(checkInterrupt, nullptr)) interrupts.flag.store(true);
  }
  RunStatus status = run.get();

  Rcpp::List columns;
  if (status.ok()) {
    if (trees) {
      columns = treeColumns(sink.treeText);
    } else {
      columns = format == "long" ? longColumns(sink.kept) : wideColumns(sink.kept);
    }
  }
  return Rcpp::List::create(Rcpp::Named("columns") = columns, Rcpp::Named("messages") = utf8Vector(display.messages),
                            Rcpp::Named("status") = status.exitStatus,
                            Rcpp::Named("kind") = std::string(statusKindName(status.kind)),
                            Rcpp::Named("error") = utf8Vector({status.message}),
                            Rcpp::Named("interrupted") = interrupts.flag.load(),
                            Rcpp::Named("files") = static_cast<double>(summary.filesProcessed),
                            Rcpp::Named("skipped") = static_cast<double>(summary.filesSkipped));
  END_RCPP
}
