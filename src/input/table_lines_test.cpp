#include "input/table_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace biomasse {
namespace {

struct Line {
  std::string text;
  bool ended;
  bool tooLong;
  uint64_t length;
  bool operator==(const Line&) const = default;
};

std::vector<Line> linesOf(const std::string& bytes, size_t piece) {
  TableLines lines;
  std::vector<Line> got;
  auto take = [&](const TableLine& line) {
    EXPECT_EQ(line.number, static_cast<int64_t>(got.size()) + 1);
    got.push_back({std::string(line.text), line.ended, line.tooLong, line.length});
  };
  for (size_t at = 0; at < bytes.size(); at += piece) lines.feed(std::string_view(bytes).substr(at, piece), take);
  lines.finish(take);
  return got;
}

// Every line end and their mix, split anywhere between pieces; a line over
// the limit handed on with its start and its length.
TEST(TableLines, LineEndsAndTheLimitInPiecesOfAnySize) {
  const size_t max = TableLines::MaxLineBytes;
  const std::string start(TableLines::StartKept, 'a');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Line> lines;
  };
  const std::vector<Case> cases = {
      {"LF", "a\nb\n", {{"a", true, false, 1}, {"b", true, false, 1}}},
      {"CR LF", "a\r\nb\r\n", {{"a", true, false, 1}, {"b", true, false, 1}}},
      {"CR", "a\rb\r", {{"a", true, false, 1}, {"b", true, false, 1}}},
      {"mixed, empty lines between",
       "a\r\r\nb\n\rc",
       {{"a", true, false, 1},
        {"", true, false, 0},
        {"b", true, false, 1},
        {"", true, false, 0},
        {"c", false, false, 1}}},
      {"TAB and NUL belong to the line", std::string("a\t\0b\n", 5), {{std::string("a\t\0b", 4), true, false, 4}}},
      {"nothing after the last line end", "a\r\n", {{"a", true, false, 1}}},
      {"empty", "", {}},
      {"exactly the limit",
       std::string(max, 'a') + "\r\nb",
       {{std::string(max, 'a'), true, false, max}, {"b", false, false, 1}}},
      {"over the limit", std::string(max + 1, 'a') + "\rb\n", {{start, true, true, max + 1}, {"b", true, false, 1}}},
      {"over the limit at the end",
       "b\n" + std::string(3 * max, 'a'),
       {{"b", true, false, 1}, {start, false, true, 3 * max}}},
  };
  for (const Case& c : cases) {
    for (size_t piece : {size_t{1}, size_t{2}, size_t{4093}, c.bytes.size() + 1}) {
      if (piece == 1 && c.bytes.size() > 100000) continue;
      EXPECT_EQ(linesOf(c.bytes, piece), c.lines) << c.name << ", pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace biomasse
