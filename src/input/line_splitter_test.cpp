#include "input/line_splitter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace biomasse {
namespace {

std::vector<std::string> splitLines(std::string_view data) {
  std::vector<std::string> lines;
  forEachLine(data, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

TEST(LineSplitterTest, LineEndsAndControlBytes) {
  using namespace std::string_literals;
  struct Case {
    std::string name;
    std::string data;
    std::vector<std::string> expected;
  };
  const std::string longLine(5000, 'x');
  const std::vector<Case> cases = {
      {"empty file", "", {}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"no final line end", "a\nb", {"a", "b"}},
      {"empty lines", "\n\na\n\n", {"", "", "a", ""}},
      {"only a line end", "\r\n", {""}},
      {"lone CR followed by text", "a\rb\r\n", {"a", "b"}},
      {"lone CR at the end", "a\r", {"a"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"LF CR", "a\n\rb", {"a", "", "b"}},
      {"NUL ends the line", "a\0b\n"s, {"a", "b"}},
      {"NUL before LF", "a\0\nb"s, {"a", "", "b"}},
      {"Ctrl-Z ends the line",
       "a\x1a"
       "b",
       {"a", "b"}},
      {"VT and FF end the line", "a\vb\fc", {"a", "b", "c"}},
      {"Ctrl-Z at the end", "a\n\x1a", {"a", ""}},
      {"TAB belongs to the line", "a\tb\t\n", {"a\tb\t"}},
      {"DEL and high bytes belong to the line", "\x7f\x80\xe4\xff\n", {"\x7f\x80\xe4\xff"}},
      {"trailing blanks kept", "1  \r\n", {"1  "}},
      {"long line read whole", longLine + "\r\nend", {longLine, "end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(splitLines(c.data), c.expected);
  }
}

TEST(LineSplitterTest, FindAndSkipLineEnd) {
  const std::string_view data = "ab\r\ncd\re\n";
  EXPECT_EQ(findLineEnd(data, 0), 2u);
  EXPECT_EQ(skipLineEnd(data, 2), 4u);
  EXPECT_EQ(findLineEnd(data, 4), 6u);
  EXPECT_EQ(skipLineEnd(data, 6), 7u);
  EXPECT_EQ(findLineEnd(data, 7), 8u);
  EXPECT_EQ(skipLineEnd(data, 8), 9u);
  EXPECT_EQ(findLineEnd(data, 9), data.size());
  EXPECT_EQ(findLineEnd("abc", 1), 3u);
}

// The lines as findLineEnd alone finds them.
std::vector<std::string> searchedLines(std::string_view data) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < data.size()) {
    const size_t end = findLineEnd(data, pos);
    lines.emplace_back(data.substr(pos, end - pos));
    if (end >= data.size()) break;
    pos = skipLineEnd(data, end);
  }
  return lines;
}

// Lines mostly as long as the one before, as in a tree list, with now and
// then a control byte inside (which ends the line early), a TAB (which does
// not), a line of another length, CR LF and LF: the guess of the length
// never changes where a line ends.
TEST(LineSplitterTest, TheLikelyLengthFindsTheSameLineEnds) {
  std::mt19937_64 random(26);
  const char inside[] = {'\t', '\0', '\x1f', '\x0b', '\r', '\n', '\x7f', '\x20', '\xff'};
  for (int file = 0; file < 300; ++file) {
    std::string data;
    const size_t usual = 16 + random() % 100;
    const std::string end = random() % 2 ? "\r\n" : "\n";
    for (int i = 0; i < 200; ++i) {
      const size_t length = random() % 10 == 0 ? random() % 140 : usual;
      std::string line(length, 'x');
      if (length > 0 && random() % 6 == 0) line[random() % length] = inside[random() % sizeof inside];
      data += line + end;
    }
    if (random() % 2) data.resize(data.size() - end.size());  // no line end at the end
    ASSERT_EQ(splitLines(data), searchedLines(data)) << "file " << file;
  }
}

}  // namespace
}  // namespace biomasse
