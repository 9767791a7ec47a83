#include "run/table_conversion.h"

#include <memory>
#include <vector>

#include "output/result_table_csv.h"
#include "output/result_table_reader.h"
#include "platform/system.h"
#include "run/messages.h"
#include "run/output_check.h"

namespace biomasse {

namespace {

constexpr size_t ReadPiece = 256 * 1024;
constexpr size_t WritePiece = 1024 * 1024;

// Collects the CSV text and writes it in pieces; counts and warns of the
// lines not taken.
class ConversionSink : public TableReaderSink {
 public:
  ConversionSink(const std::string& tablePath, const std::function<void(const std::string&)>& warn)
      : tablePath_(tablePath), warn_(warn) {}

  void row(const TableRow& row) override {
    appendResultTableCsvRow(text, row);
    ++rows;
  }
  void issue(const TableLineIssue& issue) override {
    if (issues < DiagnosticLinesShown) warnings_.push_back(messages::tableLineNotTaken(tablePath_, issue));
    // A header of other columns is taken as the start of a run, not dropped.
    if (issue.problem != TableLineProblem::Header) ++linesNotTaken;
    ++issues;
  }
  // The warnings, once the file has shown itself a result table.
  void finish() {
    for (const std::string& warning : warnings_) warn_(warning);
    if (issues > DiagnosticLinesShown) warn_(messages::moreTableLinesNotTaken(issues - DiagnosticLinesShown));
  }

  std::string text;
  int64_t rows = 0;
  int64_t linesNotTaken = 0;
  int64_t issues = 0;

 private:
  const std::string& tablePath_;
  const std::function<void(const std::string&)>& warn_;
  std::vector<std::string> warnings_;
};

}  // namespace

RunStatus convertResultTable(FileSystem& fs, const std::string& tablePath, const std::string& outputPath,
                             const std::function<void(const std::string&)>& warn, ConversionSummary* summary) {
  // The CSV must not take the place of the table it is made from.
  std::string conflict = checkOutputs(fs, "",
                                      {{OutputRole::ConvertedTable, tablePath}, {OutputRole::Table, outputPath}});
  if (!conflict.empty()) return RunStatus::usage(conflict);
  std::string error;
  FailureKind kind = FailureKind::File;  // any failure ends the conversion
  std::unique_ptr<ReadableFile> table = fs.openForReading(tablePath, &error, &kind);
  if (!table)
    return RunStatus::input(messages::tableUnreadable(tablePath, error.empty() ? messages::notRegularFile() : error));
  const bool toStandardOutput = outputPath == "-";
  std::unique_ptr<AtomicFile> csv;
  if (!toStandardOutput) {
    csv = fs.createAtomically(outputPath, &error);
    if (!csv) return RunStatus::output(messages::conversionUnwritable(outputPath, error));
  }
  // Standard output gets the text only once the table has been read whole:
  // a table that fails to read leaves nothing half-written there either.
  std::string pending;
  auto write = [&](std::string& text, bool all) {
    if (text.size() < WritePiece && !all) return true;
    bool written = true;
    if (toStandardOutput) {
      pending += text;
    } else {
      written = csv->write(text, &error);
    }
    text.clear();
    return written;
  };

  ConversionSink sink(tablePath, warn);
  ResultTableReader reader(sink);
  sink.text = csvHeaderLine(resultTableCsvColumns());
  std::unique_ptr<char[]> buffer = std::make_unique<char[]>(ReadPiece);
  while (true) {
    int64_t got = table->read(buffer.get(), ReadPiece, &error, &kind);
    if (got < 0) return RunStatus::input(messages::tableUnreadable(tablePath, error));
    if (got == 0) break;
    reader.add(std::string_view(buffer.get(), static_cast<size_t>(got)));
    if (!write(sink.text, false)) return RunStatus::output(messages::conversionUnwritable(outputPath, error));
  }
  reader.finish();
  if (reader.runs() == 0) return RunStatus::input(messages::noResultTable(tablePath));
  sink.finish();
  if (!write(sink.text, true)) return RunStatus::output(messages::conversionUnwritable(outputPath, error));
  if (toStandardOutput) {
    writeStandardOutput(pending);
  } else if (!csv->commit(&error)) {
    return RunStatus::output(messages::conversionUnwritable(outputPath, error));
  }
  summary->rows = sink.rows;
  summary->runs = reader.runs();
  summary->linesNotTaken = sink.linesNotTaken;
  return RunStatus{};
}

}  // namespace biomasse
