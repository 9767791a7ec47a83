#include "run/file_rows.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

#include "biomass/period_totals.h"
#include "biomass/species_group.h"
#include "biomass/tree_batch.h"
#include "input/line_assembler.h"
#include "input/line_splitter.h"
#include "input/tree_line.h"
#include "output/long_csv.h"
#include "output/result_table.h"
#include "output/table_header.h"
#include "output/tree_csv.h"
#include "output/wide_csv.h"
#include "platform/text_encoding.h"
#include "run/messages.h"
#include "run/period_gaps.h"
#include "run/xxhash64.h"

namespace biomasse {

namespace {

// The eleven period sums of one file, fed line by line in file order.
template <typename Arith>
struct RowsBuilder {
  std::array<BasicPeriodTotals<Arith>, PeriodCount> totals;
  int32_t highestPeriod = INT32_MIN;  // highest period of the lines before the current one
  int64_t lineCount = 0;
  int64_t treeLines = 0;  // lines of periods 1 to 11, counted or not
  std::array<Diagnostic, DiagnosticKindCount> diagnostics{};
  std::array<int64_t, PeriodCount> firstCountedLine{};  // of each period; 0: none counted (period_gaps.h)
  const FileRowOptions& outputs;
  const bool treeRows;        // the per-tree rows wanted (into treeText, or over the budget their digest)
  std::string* treeText;      // nullptr: no per-tree rows (or no more: over the budget)
  std::string fileNameField;  // the file's name as a CSV field, for the per-tree rows
  bool treesLeftOut = false;
  // The digest of the per-tree rows (FileRows::treeDigest): made once the
  // budget runs out, and in the second reading from the first row on.
  std::optional<XxHash64> digest;
  int64_t treeRowCount = 0;      // per-tree rows so far
  int64_t textRows = INT64_MAX;  // rows whose text went into the digest (the rest: digestRow)
  // digestRow's records, handed to the digest many at a time.
  static constexpr size_t RecordBytes = 49;
  std::array<char, RecordBytes * 128> records;
  size_t recordsFill = 0;
  // Streaming: each piece of about TreePieceBytes goes to flush, and the
  // first false it returns stops the writing.
  const std::function<bool(std::string_view)>* flush = nullptr;
  bool flushFailed = false;

  std::vector<TreeRow>* treeValues;  // nullptr: no per-tree values (FileRowOptions::treeValues)

  // Without per-tree rows or values the counted trees are added many at a
  // time (tree_batch.h), which gives the same sums faster.
  const bool batched = UseFastPaths && !treeRows && !treeValues;
  TreeLineReader lineReader;
  BasicTreeBatch<Arith> batch;

  RowsBuilder(const FileRowOptions& wanted, std::string* trees, std::vector<TreeRow>* values = nullptr)
      : outputs(wanted),
        treeRows(wanted.trees),
        treeText(wanted.trees ? trees : nullptr),
        treeValues(wanted.treeValues ? values : nullptr) {
    if (treeValues) treeValues->clear();
    if (!treeText) return;
    treeText->clear();
    fileNameField = csvField(outputs.fileName, outputs.dialect);
  }

  void note(DiagnosticKind kind) {
    Diagnostic& diagnostic = diagnostics[kind];
    if (diagnostic.count++ == 0) diagnostic.firstLine = lineCount;
  }

  void addLine(std::string_view line) {
    ++lineCount;
    // Nearly every line is a selected tree line, so parse it whole right away.
    TreeLine tree = lineReader.read(line);
    int32_t period = tree.period;
    if (period >= FirstPeriod && period <= LastPeriod) {
      ++treeLines;
      if (highestPeriod <= period + 1) {
        const size_t index = static_cast<size_t>(period - FirstPeriod);
        if (firstCountedLine[index] == 0) firstCountedLine[index] = lineCount;
        BasicPeriodTotals<Arith>& periodTotals = totals[index];
        if (batched && isSpeciesGroupCode(tree.speciesGroup)) {
          batch.add(tree, index, lineCount);
          if (batch.full()) addBatch();
        } else if (isSpeciesGroupCode(tree.speciesGroup)) {
          periodTotals.addTree(tree);
          if (!std::isfinite(periodTotals.tree.aboveGround) || !std::isfinite(periodTotals.tree.belowGround)) {
            note(DiagnosticNonFinite);
          }
          if (treeRows || treeValues) {
            addTreeRow(tree, RowCounted, periodTotals.tree.aboveGround, periodTotals.tree.belowGround);
          }
        } else {
          note(DiagnosticUnknownSpecies);
          if (treeRows || treeValues) addTreeRow(tree, DiagnosticUnknownSpecies, 0, 0);
        }
      } else {
        note(DiagnosticPassedOver);
        if (treeRows || treeValues) addTreeRow(tree, DiagnosticPassedOver, 0, 0);
      }
    }
    highestPeriod = std::max(highestPeriod, period);
  }

  void addBatch() {
    batch.addTo(totals.data(), [this](int64_t line) {
      Diagnostic& diagnostic = diagnostics[DiagnosticNonFinite];
      if (diagnostic.count++ == 0) diagnostic.firstLine = line;
    });
  }

  // Why a per-tree row does not count: DiagnosticUnknownSpecies,
  // DiagnosticPassedOver, or RowCounted when it does.
  static constexpr size_t RowCounted = DiagnosticKindCount;

  // One line's per-tree row: as values (treeValues), as text (treeRows).
  void addTreeRow(const TreeLine& tree, size_t reason, double ag, double bg) {
    if (treeValues) {
      treeValues->push_back(TreeRow{lineCount, tree, reason == RowCounted ? -1 : static_cast<int>(reason), ag, bg});
    }
    if (!treeRows) return;
    const int64_t row = treeRowCount++;
    if (!treeText) {
      // Over the budget: the rows are written from a second reading, which
      // must give these; only their digest is kept.
      digestRow(tree, reason, ag, bg);
      return;
    }
    const size_t start = treeText->size();
    appendTreeCsvRow(*treeText, fileNameField, lineCount, tree,
                     reason == RowCounted ? std::string_view() : notCounted(reason, outputs.dialect), ag, bg,
                     outputs.dialect);
    if (digest) {
      // The second reading: the digest as the first reading made it.
      if (row < textRows) {
        digestText(std::string_view(*treeText).substr(start));
      } else {
        digestRow(tree, reason, ag, bg);
      }
    }
    if (treeText->size() < (flush ? TreePieceBytes : outputs.treeBudget)) return;
    if (flush) {
      flushFailed = flushFailed || !(*flush)(*treeText);
      treeText->clear();
      return;
    }
    // Over the budget: the text so far goes into the digest, and of every
    // later row only what its text is made of (digestRow).
    digest.emplace();
    digestText(*treeText);
    textRows = row + 1;
    treeText->clear();
    treeText->shrink_to_fit();
    treeText = nullptr;
    treesLeftOut = true;
  }

  // Everything a per-tree row's text is made of but the file's name and the
  // dialect, which are the same in both readings: its line number, the
  // line's fields, why it does not count, and Ag and Bg, bit for bit. (In
  // the machine's byte order: both readings are made by one process.)
  void digestRow(const TreeLine& tree, size_t reason, double ag, double bg) {
    if (recordsFill + RecordBytes > records.size()) passRecords();
    char* p = records.data() + recordsFill;
    auto put = [&p](const auto& value) {
      std::memcpy(p, &value, sizeof value);
      p += sizeof value;
    };
    put(lineCount);
    put(tree.period);
    put(tree.speciesGroup);
    put(static_cast<float>(tree.diameter));
    put(static_cast<float>(tree.height));
    put(tree.fstFlag);
    put(tree.deadFlag);
    put(static_cast<uint8_t>(reason));
    put(ag);
    put(bg);
    static_assert(sizeof(int64_t) + 6 * sizeof(int32_t) + 1 + 2 * sizeof(double) == RecordBytes);
    recordsFill += RecordBytes;
  }
  void digestText(std::string_view text) {
    passRecords();
    digest->update(text);
  }
  void passRecords() {
    digest->update(std::string_view(records.data(), recordsFill));
    recordsFill = 0;
  }

  // The reason a line does not count, as the per-tree file names it (a CSV field).
  static std::string_view notCounted(size_t kind, CsvDialect dialect) {
    auto field = [](DiagnosticKind k, CsvDialect d) { return csvField(messages::diagnosticKindName(k), d); };
    static const std::string texts[2][2] = {
        {field(DiagnosticUnknownSpecies, CsvDialect::Standard), field(DiagnosticPassedOver, CsvDialect::Standard)},
        {field(DiagnosticUnknownSpecies, CsvDialect::Semicolon), field(DiagnosticPassedOver, CsvDialect::Semicolon)}};
    return texts[dialect == CsvDialect::Semicolon ? 1 : 0][kind == DiagnosticUnknownSpecies ? 0 : 1];
  }

  void finish(std::string_view plotName, FileRows* rows) {
    if (!batch.empty()) addBatch();
    rows->tableText.clear();
    rows->lineCount = lineCount;
    rows->treesLeftOut = treesLeftOut;
    rows->diagnostics = diagnostics;
    if (treeLines == 0) rows->diagnostics[DiagnosticNoTreeLines] = Diagnostic{0, 1};
    const bool rowText = outputs.tableText && hasTableRows(outputs.format, *rows);
    for (size_t i = 0; i < totals.size(); ++i) {
      std::string& row = rows->rowStarts[i];
      row.clear();
      const RowTonnes& tonnes = rows->tonnes[i] = rowTonnesOf<Arith>(totals[i].sums);
      int period = FirstPeriod + static_cast<int>(i);
      // A file without tree lines is no plot: eleven rows of zeros in the
      // legacy table, as the earlier program wrote them, none in a CSV table.
      if (!rowText) continue;
      switch (outputs.format) {
        case TableFormat::Legacy:
          appendRowFields(row, plotName, period, tonnes);
          break;
        case TableFormat::Csv:
          appendWideCsvRow(rows->tableText, outputs.fileName, outputs.plotName, period, tonnes,
                           CsvRowForm{outputs.dialect, outputs.areaHa});
          break;
        case TableFormat::Long:
          appendLongCsvRows(rows->tableText, outputs.fileName, outputs.plotName, period, tonnes,
                            CsvRowForm{outputs.dialect, outputs.areaHa});
          break;
      }
    }
    rows->treeRowsHeld = digest ? textRows : 0;
    if (digest) passRecords();
    rows->treeDigest = digest ? digest->finish() : 0;
    const PeriodGaps gaps = findPeriodGaps(firstCountedLine);
    rows->periodGaps = gaps.missing;
    if (gaps.missing != 0) rows->diagnostics[DiagnosticPeriodGap] = Diagnostic{gaps.lineAfter, gaps.count()};
  }
};

template <typename Arith>
void computeRows(std::string_view data, std::string_view plotName, FileRows* rows, const FileRowOptions& outputs) {
  rows->isTable = isTableHeader(data.substr(0, TableHeaderProbeBytes));
  if (rows->isTable) return;
  RowsBuilder<Arith> builder(outputs, &rows->treeText, &rows->treeRows);
  forEachLine(data, [&](std::string_view line) { builder.addLine(line); });
  builder.finish(plotName, rows);
}

template <typename Arith>
bool readRows(FileSystem& fs, const std::string& path, std::string_view plotName, ReadBuffer* buffer, FileRows* rows,
              std::string* error, const FileRowOptions& outputs, FailureKind* failure) {
  std::unique_ptr<ReadableFile> file = fs.openForReading(path, error, failure);
  if (!file) return false;
  RowsBuilder<Arith> builder(outputs, &rows->treeText, &rows->treeRows);
  LineAssembler lines;
  auto addLine = [&](std::string_view line) { builder.addLine(line); };
  rows->isTable = false;
  for (bool first = true;; first = false) {
    int64_t n = file->read(buffer->bytes.get(), ReadBuffer::Capacity, error, failure);
    if (n < 0) return false;
    if (n == 0) break;
    if (first &&
        isTableHeader(std::string_view(buffer->bytes.get(), std::min(static_cast<size_t>(n), TableHeaderProbeBytes)))) {
      rows->isTable = true;
      return true;
    }
    lines.feed(std::string_view(buffer->bytes.get(), static_cast<size_t>(n)), addLine);
  }
  lines.finish(addLine);
  builder.finish(plotName, rows);
  return true;
}

// Whether two readings of a file gave the same rows: the table's values
// (compared bit for bit, so that NaN equals NaN), the diagnostics and the
// digest of the per-tree rows.
bool sameRows(const FileRows& a, const FileRows& b) {
  if (a.lineCount != b.lineCount || a.treeDigest != b.treeDigest) return false;
  for (size_t k = 0; k < DiagnosticKindCount; ++k) {
    if (a.diagnostics[k].count != b.diagnostics[k].count || a.diagnostics[k].firstLine != b.diagnostics[k].firstLine) {
      return false;
    }
  }
  return std::memcmp(a.tonnes.data(), b.tonnes.data(), sizeof a.tonnes) == 0;
}

template <typename Arith>
bool streamRows(FileSystem& fs, const std::string& path, const FileRows& expected, ReadBuffer* buffer,
                const FileRowOptions& outputs, const std::function<bool(std::string_view)>& write, bool* changed,
                std::string* error) {
  *changed = false;
  FailureKind kind = FailureKind::File;  // any failure here ends the run
  std::unique_ptr<ReadableFile> file = fs.openForReading(path, error, &kind);
  if (!file) return false;
  FileRowOptions streamed = outputs;
  streamed.trees = true;
  streamed.tableText = false;  // the table's rows are not needed, only their values
  std::string piece;
  piece.reserve(TreePieceBytes + 4096);
  RowsBuilder<Arith> builder(streamed, &piece);
  builder.flush = &write;
  builder.digest.emplace();
  builder.textRows = expected.treeRowsHeld;
  LineAssembler lines;
  auto addLine = [&](std::string_view line) { builder.addLine(line); };
  for (;;) {
    int64_t n = file->read(buffer->bytes.get(), ReadBuffer::Capacity, error, &kind);
    if (n < 0) return false;
    if (n == 0) break;
    lines.feed(std::string_view(buffer->bytes.get(), static_cast<size_t>(n)), addLine);
    if (builder.flushFailed) break;
  }
  if (!builder.flushFailed) lines.finish(addLine);
  if (!builder.flushFailed && !piece.empty()) builder.flushFailed = !write(piece);
  if (builder.flushFailed) {
    error->clear();
    return false;
  }
  FileRows again;
  builder.finish("", &again);
  *changed = !sameRows(again, expected);
  return !*changed;
}

}  // namespace

bool streamTreeRows(FileSystem& fs, Precision precision, const std::string& path, const FileRows& expected,
                    ReadBuffer* buffer, const FileRowOptions& outputs,
                    const std::function<bool(std::string_view)>& write, bool* changed, std::string* error) {
  if (precision == Precision::Legacy) {
    return streamRows<LegacyArithmetic>(fs, path, expected, buffer, outputs, write, changed, error);
  }
  return streamRows<DoubleArithmetic>(fs, path, expected, buffer, outputs, write, changed, error);
}

void computeFileRows(Precision precision, std::string_view data, std::string_view plotName, FileRows* rows,
                     const FileRowOptions& outputs) {
  if (precision == Precision::Legacy) {
    computeRows<LegacyArithmetic>(data, plotName, rows, outputs);
  } else {
    computeRows<DoubleArithmetic>(data, plotName, rows, outputs);
  }
}

bool readFileRows(FileSystem& fs, Precision precision, const std::string& path, std::string_view plotName,
                  ReadBuffer* buffer, FileRows* rows, std::string* error, const FileRowOptions& outputs,
                  FailureKind* failure) {
  FailureKind ignored = FailureKind::File;
  if (!failure) failure = &ignored;
  *failure = FailureKind::File;
  if (precision == Precision::Legacy) {
    return readRows<LegacyArithmetic>(fs, path, plotName, buffer, rows, error, outputs, failure);
  }
  return readRows<DoubleArithmetic>(fs, path, plotName, buffer, rows, error, outputs, failure);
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
  if (name.size() > PlotNameLength) name.resize(PlotNameLength);
  return name;
}

}  // namespace biomasse
