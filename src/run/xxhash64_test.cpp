#include "run/xxhash64.h"

#include <gtest/gtest.h>

#include <string>

namespace biomasse {
namespace {

// Bytes (7 i + 3) mod 256, i = 0 .. n - 1.
std::string pattern(size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 256);
  return bytes;
}

// The hashes as xxhsum -H64 (Debian's xxhash 0.8.1) prints them: lengths
// around the 32-byte stripe and its 8- and 4-byte tails, fed whole and in
// pieces of every size from 1 to 100 bytes.
TEST(XxHash64, GivesTheHashesOfXxhsumHoweverTheBytesArePieced) {
  struct Case {
    std::string bytes;
    uint64_t expected;
  };
  const Case cases[] = {
      {"", 0xef46db3751d8e999},
      {"abc", 0x44bc2cf5ad770999},
      {pattern(1), 0x1f25c8d0bc1f4bb6},
      {pattern(3), 0x31d2363f52e564c9},
      {pattern(31), 0xa2aa5f33cc4a6119},
      {pattern(32), 0x23c3c17ef790fd97},
      {pattern(33), 0x50a7cfc7ba588784},
      {pattern(64), 0x0eb64b3ef6eeb01f},
      {pattern(100), 0xa61f8d4c170fe531},
      {pattern(127), 0x0c2b3713c3edbeb3},
      {pattern(128), 0x46fbcfbf0150793f},
      {pattern(129), 0x3eb5d118151c8303},
      {pattern(1000), 0x5f235fa033f1a3fb},
      {pattern(100000), 0x953e8a6a68df79c4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes.size()) + " bytes");
    XxHash64 whole;
    whole.update(c.bytes);
    EXPECT_EQ(whole.finish(), c.expected);
    for (size_t piece = 1; piece <= 100 && c.bytes.size() <= 1000; ++piece) {
      XxHash64 pieced;
      for (size_t at = 0; at < c.bytes.size(); at += piece) pieced.update(std::string_view(c.bytes).substr(at, piece));
      pieced.update("");
      ASSERT_EQ(pieced.finish(), c.expected) << "pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace biomasse
