// Fuzz target: the whole way from one file's bytes to its eleven rows.
//
// The input is: one byte of options (bit 0: double precision instead of
// legacy; bits 1 and 2 both set: widen the file, see below), one byte n and n
// bytes of entry name, and then the file's bytes. Widening inserts, at a
// position taken from the file's first two bytes, as many KiB as its third
// byte says of the byte found there (a blank for a byte that ends lines), so
// that lines longer than the 64 KiB the reader keeps whole come up too.
//
// The rows are made three ways that must agree byte for byte: from the bytes
// in memory (computeFileRows), from the lines a LineAssembler cuts out of
// blocks of random sizes, and by readFileRows from a file (a memfd) in the
// run's own 64 KiB blocks. The rows, finished as the run finishes them, must
// be eleven, periods 1 to 11 in order, each with the plot name first, 104
// tabs, CR LF only at the end and no NUL. The wide CSV rows and the per-tree
// rows of the same bytes must hold the same values: eleven CSV records of
// 93 fields, one per-tree record of 12 fields per line of periods 1 to 11.
// With a small budget for the per-tree rows, the second reading of the same
// bytes must pass its check and write the rows of one reading.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "input/line_assembler.h"
#include "input/line_splitter.h"
#include "input/tree_line.h"
#include "output/tree_csv.h"
#include "output/wide_csv.h"
#include "platform/system.h"
#include "run/file_rows.h"

using namespace biomasse;
using fuzzsupport::check;

namespace {

// The lines the assembler gives, joined by LF: the same rows must come of them.
std::string assembledText(std::string_view data, fuzzsupport::Random& random) {
  std::string text;
  LineAssembler assembler;
  auto add = [&](std::string_view line) {
    text += line;
    text += '\n';
  };
  for (size_t pos = 0; pos < data.size();) {
    size_t n = std::min(random.blockSize(), data.size() - pos);
    assembler.feed(data.substr(pos, n), add);
    pos += n;
  }
  assembler.finish(add);
  return text;
}

// The file's bytes in a memfd; its path under /proc.
std::string memfdWith(std::string_view data) {
  static int fd = memfd_create("file_rows_fuzzer", MFD_CLOEXEC);
  if (fd < 0) fuzzsupport::fail("memfd_create");
  if (ftruncate(fd, 0) != 0) fuzzsupport::fail("ftruncate");
  for (size_t done = 0; done < data.size();) {
    ssize_t n = pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n <= 0) fuzzsupport::fail("pwrite");
    done += static_cast<size_t>(n);
  }
  return "/proc/self/fd/" + std::to_string(fd);
}

FileSystem& systemFileSystem() {
  static std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  return *fs;
}

bool rowsFromFile(Precision precision, std::string_view data, std::string_view plotName, FileRows* rows,
                  const FileRowOptions& outputs = FileRowOptions{}) {
  static ReadBuffer buffer;
  std::string error;
  return readFileRows(systemFileSystem(), precision, memfdWith(data), plotName, &buffer, rows, &error, outputs);
}

// A file whose per-tree rows are over its budget has them written from a
// second reading, which must find the unchanged file unchanged and write
// the rows one reading gives.
void checkSecondReading(Precision precision, std::string_view data, std::string_view entryName,
                        std::string_view plotName) {
  const std::string fileName = csvFileName(entryName);
  FileRowOptions outputs{TableFormat::Legacy, true, fileName, ""};
  FileRows whole;
  computeFileRows(precision, data, plotName, &whole, outputs);
  FileRowOptions budgeted = outputs;
  budgeted.treeBudget = 1 + data.size() % 400;  // small: most files with a tree line go over it
  FileRows first;
  check(rowsFromFile(precision, data, plotName, &first, budgeted), "readFileRows reads a regular file");
  if (!first.treesLeftOut) {
    check(first.treeText == whole.treeText, "the rows held are those of one reading", first.treeText);
    return;
  }
  check(first.treeText.empty(), "a file over its budget holds no per-tree rows", first.treeText);
  static ReadBuffer buffer;
  std::string written, error;
  bool changed = true;
  bool ok = streamTreeRows(
      systemFileSystem(), precision, memfdWith(data), first, &buffer, outputs,
      [&](std::string_view piece) {
        written += piece;
        return true;
      },
      &changed, &error);
  check(ok && !changed, "an unchanged file passes its second reading", error);
  check(written == whole.treeText, "the second reading writes the rows of one reading", written);
}

bool isNumberByte(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == '#' || c == 'I' || c == 'N' ||
         c == 'F' || c == 'D' || c == 'Q' || c == 'A';
}

void checkRow(const std::string& row, std::string_view plotName, int period) {
  check(row.size() >= 3 && row.compare(row.size() - 3, 3, "\t\r\n") == 0, "a row ends in TAB CR LF", row);
  size_t tabs = 0;
  for (size_t i = 0; i + 2 < row.size(); ++i) {
    char c = row[i];
    check(c != '\r' && c != '\n' && c != '\0', "no CR, LF or NUL inside a row", row);
    if (c == '\t') ++tabs;
  }
  check(tabs + 1 == 105, "104 tabs in a row", row);
  check(row.compare(0, plotName.size() + 1, std::string(plotName) + "\t") == 0, "the plot name comes first", row);
  std::string second = "\t" + std::to_string(period) + "\tGesamt\t";
  check(row.compare(plotName.size(), second.size(), second) == 0, "the period follows it", row);
  // Fields 4-12, 14-22, ...: numbers in the table's format.
  size_t field = 1, start = 0;
  for (size_t i = 0; i < row.size() - 2; ++i) {
    if (row[i] != '\t') continue;
    bool labelOrEmpty = field <= 3 || field % 10 == 3 || field >= 103;
    if (!labelOrEmpty) {
      check(i > start, "a value field is not empty", row);
      for (size_t j = start; j < i; ++j) check(isNumberByte(row[j]), "a value is a number", row);
    }
    ++field;
    start = i + 1;
  }
}

// The records of RFC 4180 text (CR LF after each), each as its field count;
// false when the text is not such records.
bool csvRecordSizes(const std::string& text, std::vector<size_t>* sizes) {
  bool quoted = false;
  size_t fields = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        ++i;
      } else if (c == '"') {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      ++fields;
    } else if (c == '\r') {
      if (i + 1 >= text.size() || text[i + 1] != '\n') return false;
      ++i;
      sizes->push_back(fields);
      fields = 1;
    } else if (c == '\n') {
      return false;
    }
  }
  return !quoted && (text.empty() || text.back() == '\n');
}

void checkCsvOutputs(Precision precision, std::string_view data, std::string_view entryName, std::string_view plotName,
                     const FileRows& legacy) {
  std::string fileName = csvFileName(entryName), csvPlot = csvPlotName(plotName);
  FileRowOptions outputs{TableFormat::Csv, true, fileName, csvPlot};
  FileRows rows;
  computeFileRows(precision, data, plotName, &rows, outputs);
  for (int i = 0; i < PeriodCount; ++i) {
    const RowTonnes &a = rows.tonnes[static_cast<size_t>(i)], &b = legacy.tonnes[static_cast<size_t>(i)];
    check(std::memcmp(a.values, b.values, sizeof a.values) == 0, "the CSV rows have the table's values");
  }
  std::vector<size_t> sizes;
  check(csvRecordSizes(rows.tableText, &sizes), "the wide rows are CSV records", rows.tableText);
  // A file without a tree line of the periods 1 to 11, or one of the
  // program's tables, gets no CSV rows.
  const bool hasRows = rows.hasTreeLines() && !rows.isTable;
  check(sizes.size() == (hasRows ? static_cast<size_t>(PeriodCount) : 0), "eleven wide rows, or none", rows.tableText);
  for (size_t n : sizes) check(n == wideCsvColumns().size(), "a wide row has every column", rows.tableText);
  size_t treeLines = 0;
  forEachLine(data, [&](std::string_view line) {
    int32_t period = parseTreeLine(line).period;
    treeLines += period >= FirstPeriod && period <= LastPeriod;
  });
  if (rows.isTable) treeLines = 0;
  sizes.clear();
  check(csvRecordSizes(rows.treeText, &sizes), "the per-tree rows are CSV records", rows.treeText);
  check(sizes.size() == treeLines, "one per-tree row per line of periods 1 to 11", rows.treeText);
  for (size_t n : sizes) check(n == treeCsvColumns().size(), "a per-tree row has every column", rows.treeText);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(bytes), size);
  if (input.size() < 2) return 0;
  const unsigned options = static_cast<unsigned char>(input[0]);
  const Precision precision = (options & 1) ? Precision::Double : Precision::Legacy;
  size_t nameLength = std::min<size_t>(static_cast<unsigned char>(input[1]), input.size() - 2);
  std::string_view entryName = input.substr(2, nameLength);
  std::string data(input.substr(2 + nameLength));
  if ((options & 6) == 6 && data.size() >= 3) {
    size_t at = (size_t{static_cast<unsigned char>(data[0])} | size_t{static_cast<unsigned char>(data[1])} << 8) %
                data.size();
    size_t count = static_cast<size_t>(static_cast<unsigned char>(data[2])) * 1024;
    char fill = static_cast<unsigned char>(data[at]) < 0x20 && data[at] != '\t' ? ' ' : data[at];
    data.insert(at, count, fill);
  }
  const std::string plotName = plotNameOf(entryName);
  check(plotName.size() <= 10, "a plot name has at most 10 characters", plotName);
  for (char c : plotName) {
    check(c != '\t' && c != '\r' && c != '\n' && c != '\0', "no control byte in a plot name", plotName);
  }

  FileRows inMemory;
  computeFileRows(precision, data, plotName, &inMemory);

  fuzzsupport::Random random(input);
  FileRows assembled;
  computeFileRows(precision, assembledText(data, random), plotName, &assembled);

  FileRows fromFile;
  check(rowsFromFile(precision, data, plotName, &fromFile), "readFileRows reads a regular file");

  // One of the program's tables is no tree list: it gets no rows at all.
  check(fromFile.isTable == inMemory.isTable, "a table is one whether read from a file or from memory");
  if (inMemory.isTable) return 0;

  double elapsedMs = static_cast<double>(random.next() % 100000000);
  for (int i = 0; i < PeriodCount; ++i) {
    const std::string& row = inMemory.rowStarts[static_cast<size_t>(i)];
    check(assembled.rowStarts[static_cast<size_t>(i)] == row, "rows from assembled lines agree", row);
    check(fromFile.rowStarts[static_cast<size_t>(i)] == row, "rows read from a file agree", row);
    std::string finished = row;
    appendRowEnd(precision, finished, elapsedMs);
    checkRow(finished, plotName, FirstPeriod + i);
  }
  checkCsvOutputs(precision, data, entryName, plotName, inMemory);
  checkSecondReading(precision, data, entryName, plotName);
  return 0;
}
