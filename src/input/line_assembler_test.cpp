#include "input/line_assembler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "input/line_splitter.h"
#include "input/tree_line.h"

namespace biomasse {
namespace {

std::vector<std::string> wholeLines(std::string_view data) {
  std::vector<std::string> lines;
  forEachLine(data, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

std::vector<std::string> blockLines(std::string_view data, const std::vector<size_t>& cuts) {
  std::vector<std::string> lines;
  LineAssembler assembler;
  auto collect = [&](std::string_view line) { lines.emplace_back(line); };
  size_t pos = 0;
  for (size_t cut : cuts) {
    assembler.feed(data.substr(pos, cut - pos), collect);
    pos = cut;
  }
  assembler.feed(data.substr(pos), collect);
  assembler.finish(collect);
  return lines;
}

// Every way of cutting a text with all kinds of line ends into two or three
// blocks gives the lines of the whole text.
TEST(LineAssemblerTest, BlocksGiveTheLinesOfTheWholeText) {
  const std::vector<std::string> texts = {
      "a\r\nbb\r\n\r\nccc",
      "a\rb\r\r\nc\n",
      "\r\n\r\n",
      "x\x01y\x1Az\tw\r",
      "\r",
      "\n\n",
      "abc",
      std::string("nul\0inside\r\nend", 15),
      "\xFF\xFE\r\n\x7F",
  };
  for (const std::string& text : texts) {
    std::vector<std::string> expected = wholeLines(text);
    for (size_t a = 0; a <= text.size(); ++a) {
      for (size_t b = a; b <= text.size(); ++b) {
        SCOPED_TRACE(testing::Message() << "text " << testing::PrintToString(text) << " cut at " << a << ", " << b);
        EXPECT_EQ(blockLines(text, {a, b}), expected);
      }
    }
  }
}

TEST(LineAssemblerTest, RandomBlocksOfAGeneratedFile) {
  std::mt19937 random(11);
  std::string text;
  const char* const pieces[] = {"     3         11  23.4   21.7", "\r\n", "\n", "\r", "\x01", "\t", "x", "  "};
  for (int i = 0; i < 5000; ++i) text += pieces[random() % 8];
  std::vector<std::string> expected = wholeLines(text);
  for (int trial = 0; trial < 50; ++trial) {
    std::vector<size_t> cuts;
    for (size_t pos = 0; pos < text.size(); pos += 1 + random() % 300) cuts.push_back(pos);
    EXPECT_EQ(blockLines(text, cuts), expected);
  }
}

// A line far longer than the limit keeps its head and tail, which is all a
// tree line's fields are read from, so it parses as the whole line would.
TEST(LineAssemblerTest, LongLinesKeepTheirFields) {
  const std::string head = "     4         24  31.0";
  const std::string tail = "   27.0 12.2    90 0.0755  21.6    1     0   1.0   2.00";
  for (size_t middle : {size_t{0}, LineAssembler::LongLineLimit - 10, LineAssembler::LongLineLimit * 3 + 7}) {
    std::string line = head + std::string(middle, 'x') + tail;
    std::string text = "     1         11  20.0\r\n" + line + "\r\n     2\r\n";
    for (size_t blockSize : {size_t{1000}, size_t{4096}, size_t{65536}, text.size()}) {
      SCOPED_TRACE(testing::Message() << "middle " << middle << ", blocks of " << blockSize);
      std::vector<size_t> cuts;
      for (size_t pos = blockSize; pos < text.size(); pos += blockSize) cuts.push_back(pos);
      std::vector<std::string> lines = blockLines(text, cuts);
      ASSERT_EQ(lines.size(), 3u);
      EXPECT_EQ(lines[0], "     1         11  20.0");
      EXPECT_EQ(lines[2], "     2");
      TreeLine whole = parseTreeLine(line), kept = parseTreeLine(lines[1]);
      EXPECT_EQ(kept.period, whole.period);
      EXPECT_EQ(kept.speciesGroup, whole.speciesGroup);
      EXPECT_EQ(kept.diameter, whole.diameter);
      EXPECT_EQ(kept.height, whole.height);
      EXPECT_EQ(kept.fstFlag, whole.fstFlag);
      EXPECT_EQ(kept.deadFlag, whole.deadFlag);
      EXPECT_EQ(whole.height, 27.0f);
      EXPECT_EQ(whole.fstFlag, 1);
      // A line within one block is passed whole; one that spans blocks is
      // shortened once it is longer than the limit.
      if (line.size() <= LineAssembler::LongLineLimit) {
        EXPECT_EQ(lines[1], line);
      } else if (lines[1] != line) {
        EXPECT_EQ(lines[1].size(), LineAssembler::HeadKept + LineAssembler::TailKept);
      }
    }
  }
}

}  // namespace
}  // namespace biomasse
