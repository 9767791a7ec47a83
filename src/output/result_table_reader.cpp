#include "output/result_table_reader.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace biomasse {

namespace {

constexpr size_t RowFieldCount = 105;
constexpr size_t IssueTextLimit = TableLines::StartKept;
constexpr std::string_view HeaderStart = "Plot Name\tPeriode\t";
constexpr std::string_view TimeLabel = "Time (sek):";

std::string_view headerWithoutLineEnd() {
  static const std::string_view header = [] {
    std::string_view line = headerLine();
    return line.substr(0, line.size() - 2);
  }();
  return header;
}

bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase) {
  if (text.size() != lowerCase.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerCase[i]) return false;
  }
  return true;
}

// The non-finite spellings without their sign: MSVC's "1.#INF", "1.#IND",
// "1.#QNAN", "1.#SNAN" (with the zeros a fixed precision may add), and the
// C99 forms of newer libraries.
bool readNonFinite(std::string_view text, bool negative, double* value) {
  const double infinity = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double magnitude = 0;
  if (text.starts_with("1.#")) {
    std::string_view rest = text.substr(3);
    size_t zeros = rest.find_last_not_of('0');
    rest = rest.substr(0, zeros == std::string_view::npos ? 0 : zeros + 1);
    if (rest == "INF") {
      magnitude = infinity;
    } else if (rest == "IND" || rest == "QNAN" || rest == "SNAN") {
      magnitude = nan;
    } else {
      return false;
    }
  } else if (equalsIgnoringCase(text, "inf") || equalsIgnoringCase(text, "infinity")) {
    magnitude = infinity;
  } else if (equalsIgnoringCase(text, "nan") || equalsIgnoringCase(text, "nan(ind)") ||
             equalsIgnoringCase(text, "nan(snan)")) {
    magnitude = nan;
  } else {
    return false;
  }
  *value = negative ? std::copysign(magnitude, -1.0) : magnitude;
  return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Fields of a line, at most RowFieldCount + 1 of them (one more says "too many").
size_t splitFields(std::string_view line, std::string_view (&fields)[RowFieldCount + 1], size_t* total) {
  size_t count = 0;
  size_t start = 0;
  *total = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    if (count < RowFieldCount + 1) fields[count++] = line.substr(start, tab - start);
    ++*total;
    if (tab == std::string_view::npos) return count;
    start = tab + 1;
  }
}

std::string shortText(std::string_view text) { return std::string(text.substr(0, IssueTextLimit)); }

// 1-based field numbers of a row: the label of group g at 3 + 10 g, its
// values after it, the run-time label at 103 and the run time at 104.
constexpr size_t labelField(int group) { return 3 + 10 * static_cast<size_t>(group); }
constexpr size_t TimeLabelField = 103;
constexpr size_t RuntimeField = 104;

}  // namespace

bool readTableNumber(std::string_view text, double* value) {
  if (text.empty()) return false;
  bool negative = text[0] == '-';
  std::string_view magnitude = negative ? text.substr(1) : text;
  if (magnitude.empty()) return false;
  if (!isDigit(magnitude[0]) && magnitude[0] != '.') return readNonFinite(magnitude, negative, value);
  if (readNonFinite(magnitude, negative, value)) return true;
  for (char c : magnitude) {
    if (!isDigit(c) && c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-') return false;
  }
  double number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::general);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  *value = number;
  return true;
}

void ResultTableReader::add(std::string_view bytes) {
  lines_.feed(bytes, [this](const TableLine& line) { takeLine(line); });
}

void ResultTableReader::finish() {
  lines_.finish([this](const TableLine& line) { takeLine(line); });
}

void ResultTableReader::takeLine(const TableLine& tableLine) {
  lineNumber_ = tableLine.number;
  if (tableLine.tooLong) {
    sink_.issue({lineNumber_, TableLineProblem::TooLong, 0, std::string(tableLine.text)});
    return;
  }
  std::string_view line = tableLine.text;
  const bool ended = tableLine.ended;
  if (line.empty()) {
    sink_.issue({lineNumber_, TableLineProblem::Empty, 0, {}});
    return;
  }
  // A header appended to an unfinished line: the line's start is torn.
  size_t header = line.find(HeaderStart, 1);
  if (header != std::string_view::npos) {
    sink_.issue({lineNumber_, TableLineProblem::Torn, 0, {}});
    line.remove_prefix(header);
  }
  if (line.starts_with(HeaderStart)) {
    if (line == headerWithoutLineEnd()) {
      ++run_;
    } else if (!ended && headerWithoutLineEnd().starts_with(line)) {
      sink_.issue({lineNumber_, TableLineProblem::Torn, 0, {}});
    } else {
      ++run_;  // a run starts here all the same: its rows are not the last run's
      sink_.issue({lineNumber_, TableLineProblem::Header, 0, {}});
    }
    return;
  }
  takeRow(line, ended);
}

void ResultTableReader::takeRow(std::string_view line, bool ended) {
  std::string_view fields[RowFieldCount + 1];
  size_t total = 0;
  size_t count = splitFields(line, fields, &total);
  if (count != RowFieldCount || !fields[RowFieldCount - 1].empty()) {
    // A row cut short by the end of the file is torn; one with a line end
    // lacks fields (or, the earlier program's lost write, has too many).
    if (!ended && count < RowFieldCount) {
      sink_.issue({lineNumber_, TableLineProblem::Torn, 0, {}});
    } else {
      sink_.issue({lineNumber_, TableLineProblem::FieldCount, static_cast<int64_t>(total), {}});
    }
    return;
  }
  if (run_ == 0) {
    sink_.issue({lineNumber_, TableLineProblem::BeforeHeader, 0, {}});
    return;
  }
  // Field n is fields[n - 1].
  auto field = [&](size_t n) { return fields[n - 1]; };
  std::string_view periodText = field(2);
  int period = 0;
  auto [end, error] = std::from_chars(periodText.data(), periodText.data() + periodText.size(), period);
  if (periodText.empty() || !isDigit(periodText[0]) || error != std::errc() ||
      end != periodText.data() + periodText.size() || period < FirstPeriod || period > LastPeriod) {
    sink_.issue({lineNumber_, TableLineProblem::Period, 2, shortText(periodText)});
    return;
  }
  for (int group = 0; group < GroupCount; ++group) {
    size_t at = labelField(group);
    if (field(at) != groupLabel(group)) {
      sink_.issue({lineNumber_, TableLineProblem::Label, static_cast<int64_t>(at), shortText(field(at))});
      return;
    }
    for (int kind = 0; kind < KindCount; ++kind) {
      size_t n = at + 1 + static_cast<size_t>(kind);
      if (!readTableNumber(field(n), &row_.tonnes.values[group][kind])) {
        sink_.issue({lineNumber_, TableLineProblem::Number, static_cast<int64_t>(n), shortText(field(n))});
        return;
      }
    }
  }
  if (field(TimeLabelField) != TimeLabel) {
    sink_.issue(
        {lineNumber_, TableLineProblem::Label, static_cast<int64_t>(TimeLabelField), shortText(field(TimeLabelField))});
    return;
  }
  if (!readTableNumber(field(RuntimeField), &row_.runtimeSeconds)) {
    sink_.issue(
        {lineNumber_, TableLineProblem::Number, static_cast<int64_t>(RuntimeField), shortText(field(RuntimeField))});
    return;
  }
  row_.run = run_;
  row_.lineNumber = lineNumber_;
  row_.plotName.assign(field(1));
  row_.period = period;
  sink_.row(row_);
}

}  // namespace biomasse
