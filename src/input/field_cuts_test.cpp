#include "input/field_cuts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace biomasse {
namespace {

TEST(FieldCutsTest, PartsAndCharAt) {
  enum class Op { Left, Right, CharAt };
  struct Case {
    Op op;
    std::string_view text;
    int64_t n;
    std::string_view expected;
  };
  const std::vector<Case> cases = {
      {Op::Left, "abcdef", 3, "abc"},
      {Op::Left, "abcdef", 0, ""},
      {Op::Left, "abcdef", -1, ""},
      {Op::Left, "abcdef", INT64_MIN, ""},
      {Op::Left, "abcdef", 6, "abcdef"},
      {Op::Left, "abcdef", 7, "abcdef"},
      {Op::Left, "abcdef", INT64_MAX, "abcdef"},
      {Op::Left, "", 5, ""},
      {Op::Right, "abcdef", 2, "ef"},
      {Op::Right, "abcdef", 0, ""},
      {Op::Right, "abcdef", -3, ""},
      {Op::Right, "abcdef", 6, "abcdef"},
      {Op::Right, "abcdef", 100, "abcdef"},
      {Op::Right, "abcdef", INT64_MAX, "abcdef"},
      {Op::Right, "", 1, ""},
      {Op::CharAt, "abcdef", 1, "a"},
      {Op::CharAt, "abcdef", 6, "f"},
      {Op::CharAt, "abcdef", 7, ""},
      {Op::CharAt, "abcdef", 0, ""},
      {Op::CharAt, "abcdef", -1, ""},
      {Op::CharAt, "abcdef", INT64_MIN, ""},
      {Op::CharAt, "abcdef", INT64_MAX, ""},
      {Op::CharAt, "", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "op " << static_cast<int>(c.op) << " on \"" << c.text << "\" with " << c.n);
    std::string_view got;
    switch (c.op) {
      case Op::Left:
        got = leftPart(c.text, c.n);
        break;
      case Op::Right:
        got = rightPart(c.text, c.n);
        break;
      case Op::CharAt:
        got = charAt(c.text, c.n);
        break;
    }
    EXPECT_EQ(got, c.expected);
  }
}

}  // namespace
}  // namespace biomasse
