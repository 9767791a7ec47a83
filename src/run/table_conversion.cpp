#include "run/table_conversion.h"

#include <memory>
#include <new>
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

// Collects the CSV text for the writer; counts and warns of the lines not
// taken.
class ConversionSink : public TableReaderSink {
 public:
  ConversionSink(const std::string& tablePath, CsvDialect dialect, bool writing)
      : tablePath_(tablePath), dialect_(dialect), writing_(writing) {}

  void row(const TableRow& row) override {
    if (writing_) appendResultTableCsvRow(text, row, dialect_);
    ++rows;
  }
  void issue(const TableLineIssue& issue) override {
    if (issues < DiagnosticLinesShown) warnings_.push_back(messages::tableLineNotTaken(tablePath_, issue));
    // A header of other columns is taken as the start of a run, not dropped.
    if (issue.problem != TableLineProblem::Header) ++linesNotTaken;
    ++issues;
  }
  // The warnings, once the file has shown itself a result table.
  void finish(const std::function<void(const std::string&)>& warn) {
    for (const std::string& warning : warnings_) warn(warning);
    if (issues > DiagnosticLinesShown) warn(messages::moreTableLinesNotTaken(issues - DiagnosticLinesShown));
  }

  std::string text;
  int64_t rows = 0;
  int64_t linesNotTaken = 0;
  int64_t issues = 0;

 private:
  const std::string& tablePath_;
  CsvDialect dialect_;
  bool writing_;
  std::vector<std::string> warnings_;
};

// One reading of the table from its start: the rows into sink, and the CSV
// text handed to write in pieces of about WritePiece bytes (write false ends
// the reading, with an output status without message). Memory stays bounded
// whatever the table.
RunStatus readTable(FileSystem& fs, const std::string& tablePath, ConversionSink& sink, ResultTableReader& reader,
                    const std::function<bool(std::string&, bool)>& write) {
  std::string error;
  FailureKind kind = FailureKind::File;  // any failure ends the conversion
  std::unique_ptr<ReadableFile> table = fs.openForReading(tablePath, &error, &kind);
  if (!table) {
    return RunStatus::input(messages::tableUnreadable(tablePath, error.empty() ? messages::notRegularFile() : error));
  }
  std::unique_ptr<char[]> buffer = std::make_unique<char[]>(ReadPiece);
  while (true) {
    int64_t got = table->read(buffer.get(), ReadPiece, &error, &kind);
    if (got < 0) return RunStatus::input(messages::tableUnreadable(tablePath, error));
    if (got == 0) break;
    reader.add(std::string_view(buffer.get(), static_cast<size_t>(got)));
    if (!write(sink.text, false)) return RunStatus::output("");
  }
  reader.finish();
  if (reader.runs() == 0) return RunStatus::input(messages::noResultTable(tablePath));
  if (!write(sink.text, true)) return RunStatus::output("");
  return RunStatus{};
}

RunStatus convert(FileSystem& fs, const std::string& tablePath, const std::string& outputPath, CsvDialect dialect,
                  const std::function<void(const std::string&)>& warn, ConversionSummary* summary) {
  // The CSV must not take the place of the table it is made from.
  std::string conflict = checkOutputs(fs, "", {},
                                      {{OutputRole::ConvertedTable, tablePath}, {OutputRole::Table, outputPath}});
  if (!conflict.empty()) return RunStatus::usage(conflict);
  const bool toStandardOutput = outputPath == "-";
  // Standard output gets the text only once the table has been read whole,
  // so that a table that fails to read leaves nothing half-written there: a
  // first reading checks the table, the second writes.
  if (toStandardOutput) {
    ConversionSink check(tablePath, dialect, false);
    ResultTableReader checker(check);
    if (RunStatus status = readTable(fs, tablePath, check, checker, [](std::string&, bool) { return true; });
        !status.ok()) {
      return status;
    }
  }
  std::string error;
  std::unique_ptr<AtomicFile> csv;
  if (!toStandardOutput) {
    csv = fs.createAtomically(outputPath, &error);
    if (!csv) return RunStatus::output(messages::conversionUnwritable(outputPath, error));
  }
  auto write = [&](std::string& text, bool all) {
    if (text.size() < WritePiece && !all) return true;
    bool written = true;
    if (toStandardOutput) {
      writeStandardOutput(text);
    } else {
      written = csv->write(text, &error);
    }
    text.clear();
    return written;
  };
  ConversionSink sink(tablePath, dialect, true);
  ResultTableReader reader(sink);
  sink.text = csvHeaderLine(resultTableCsvColumns(), dialect);
  RunStatus status = readTable(fs, tablePath, sink, reader, write);
  if (!status.ok()) {
    return status.message.empty() ? RunStatus::output(messages::conversionUnwritable(outputPath, error)) : status;
  }
  sink.finish(warn);
  if (csv && !csv->commit(&error)) return RunStatus::output(messages::conversionUnwritable(outputPath, error));
  summary->rows = sink.rows;
  summary->runs = reader.runs();
  summary->linesNotTaken = sink.linesNotTaken;
  return RunStatus{};
}

}  // namespace

RunStatus convertResultTable(FileSystem& fs, const std::string& tablePath, const std::string& outputPath,
                             CsvDialect dialect, const std::function<void(const std::string&)>& warn,
                             ConversionSummary* summary) {
  // Out of memory ends the conversion as a failure of its own; the
  // temporary file goes with the AtomicFile that is not committed.
  try {
    return convert(fs, tablePath, outputPath, dialect, warn, summary);
  } catch (const std::bad_alloc&) {
    return RunStatus::exhausted(messages::conversionOutOfMemory(tablePath));
  }
}

}  // namespace biomasse
