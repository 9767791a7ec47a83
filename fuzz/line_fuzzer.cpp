// Fuzz target: line splitting, field cutting and number parsing.
//
// The input is a file's bytes. Checked for every input:
// - forEachLine gives the lines a plain byte-by-byte splitter gives, and no
//   line holds a byte that ends lines;
// - LineAssembler, fed the bytes in blocks of random sizes, gives the same
//   lines (a line over 64 KiB as its first 24 and last 54 characters);
// - parseTreeLine of every line agrees with the fields cut by
//   column arithmetic and read by leadingNumber, and the tenths it gives for
//   usual fields are those of the value read;
// - leadingNumber of every cut, and of the text at every line start, agrees
//   with the C library's strtod (C locale) on the accepted prefix, rounded
//   to single precision; truncateToInt32 agrees with a range-checked cast.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "input/line_assembler.h"
#include "input/line_splitter.h"
#include "input/number_reader.h"
#include "input/tree_line.h"

using namespace biomasse;
using fuzzsupport::check;

namespace {

bool endsLine(unsigned char c) { return c < 0x20 && c != '\t'; }

std::vector<std::string> plainLines(std::string_view data) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < data.size()) {
    std::string line;
    while (pos < data.size() && !endsLine(static_cast<unsigned char>(data[pos]))) line += data[pos++];
    lines.push_back(line);
    if (pos == data.size()) break;
    bool crLf = data[pos] == '\r' && pos + 1 < data.size() && data[pos + 1] == '\n';
    pos += crLf ? 2 : 1;
  }
  return lines;
}

bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number at the start of s by the documented grammar, converted by strtod.
float referenceNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && isCSpace(s[i])) ++i;
  size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0.0f;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && isDigit(s[j])) {
      while (j < s.size() && isDigit(s[j])) ++j;
      i = j;
    }
  }
  std::string text(s.substr(start, i - start));
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  check(end == text.c_str() + text.size(), "strtod reads the whole accepted prefix", text);
  return static_cast<float>(value);
}

int32_t referenceTruncation(float value) {
  if (std::isnan(value) || value < -2147483648.0f || value >= 2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

bool sameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void checkNumber(std::string_view cut) {
  float value = leadingNumber(cut);
  check(sameFloat(value, referenceNumber(cut)), "leadingNumber agrees with strtod", cut);
  check(truncateToInt32(value) == referenceTruncation(value), "truncateToInt32 agrees with a checked cast", cut);
}

// Columns from..from+width-1 (1-based) of the line, cut at its end.
std::string_view columns(std::string_view line, int64_t from, int64_t width) {
  if (line.empty()) return {};
  from = std::max<int64_t>(from, 1);
  if (from > static_cast<int64_t>(line.size())) return {};
  return line.substr(static_cast<size_t>(from - 1), static_cast<size_t>(width));
}

void checkTreeLine(std::string_view line) {
  const int64_t length = static_cast<int64_t>(line.size());
  const int64_t firstPart = std::min<int64_t>(length, 24);
  std::string_view period = columns(line, 1, 6);
  std::string_view species = length >= 17 ? line.substr(16, 1) : std::string_view();
  const int64_t diameterFrom = std::max<int64_t>(1, firstPart - 4);
  std::string_view diameter = columns(line, diameterFrom, firstPart - diameterFrom + 1);
  std::string_view height = columns(line, length - 53, 5);
  std::string_view fst = columns(line, length - 23, 6);
  std::string_view dead = columns(line, length - 18, 6);
  for (std::string_view cut : {period, species, diameter, height, fst, dead}) checkNumber(cut);

  TreeLine tree = parseTreeLine(line);
  check(tree.period == truncateToInt32(leadingNumber(period)), "period", line);
  check(tree.speciesGroup == truncateToInt32(leadingNumber(species)), "species group", line);
  check(sameDouble(tree.diameter, static_cast<double>(leadingNumber(diameter))), "diameter", line);
  check(sameDouble(tree.height, static_cast<double>(leadingNumber(height))), "height", line);
  check(tree.fstFlag == truncateToInt32(leadingNumber(fst)), "Fst flag", line);
  check(tree.deadFlag == truncateToInt32(leadingNumber(dead)), "dead flag", line);
  // Tenths, where given, are those of the value read.
  for (auto [value, tenths] :
       {std::pair{tree.diameter, tree.diameterTenths}, std::pair{tree.height, tree.heightTenths}}) {
    check(tenths >= -1 && tenths < TenthsCount, "tenths in range", line);
    if (tenths >= 0) check(sameDouble(value, static_cast<float>(tenths / 10.0)), "tenths of the value read", line);
  }
}

bool sameTree(const TreeLine& a, const TreeLine& b) {
  return a.period == b.period && a.speciesGroup == b.speciesGroup && sameDouble(a.diameter, b.diameter) &&
         sameDouble(a.height, b.height) && a.fstFlag == b.fstFlag && a.deadFlag == b.deadFlag &&
         a.diameterTenths == b.diameterTenths && a.heightTenths == b.heightTenths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::string_view data(reinterpret_cast<const char*>(bytes), size);

  std::vector<std::string> expected = plainLines(data);
  std::vector<std::string> split;
  forEachLine(data, [&](std::string_view line) { split.emplace_back(line); });
  check(split == expected, "forEachLine splits as the plain splitter", data);

  std::vector<std::string> assembled;
  LineAssembler assembler;
  auto keep = [&](std::string_view line) { assembled.emplace_back(line); };
  fuzzsupport::Random random(data);
  for (size_t pos = 0; pos < data.size();) {
    size_t n = std::min(random.blockSize(), data.size() - pos);
    assembler.feed(data.substr(pos, n), keep);
    pos += n;
  }
  assembler.finish(keep);
  check(assembled.size() == expected.size(), "LineAssembler gives as many lines", data);
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::string& whole = expected[i];
    bool same = assembled[i] == whole;
    bool shortened = whole.size() > LineAssembler::LongLineLimit &&
                     assembled[i] == whole.substr(0, LineAssembler::HeadKept) +
                                         whole.substr(whole.size() - LineAssembler::TailKept);
    check(same || shortened, "LineAssembler keeps the line, or a long line's head and tail", whole);
    check(sameTree(parseTreeLine(assembled[i]), parseTreeLine(whole)), "an assembled line parses as the whole", whole);
  }

  for (const std::string& line : expected) {
    for (char c : line) check(!endsLine(static_cast<unsigned char>(c)), "no line holds a line end", line);
    checkTreeLine(line);
    checkNumber(line);
  }
  return 0;
}
