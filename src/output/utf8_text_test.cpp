#include "output/utf8_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace biomasse {
namespace {

const std::string Bad = "\uFFFD";

TEST(Utf8Text, AnyBytesBecomeSafeUtf8) {
  struct Case {
    std::string in, escaped, cleaned;
  };
  std::vector<Case> cases = {
      {"Plot_00001.txt", "Plot_00001.txt", "Plot_00001.txt"},
      {"a&b<c>\"d'", "a&amp;b&lt;c&gt;&quot;d&#39;", "a&b<c>\"d'"},
      {"L\xC3\xA4rche \xE2\x82\xAC \xF0\x9F\x8C\xB2", "L\xC3\xA4rche \xE2\x82\xAC \xF0\x9F\x8C\xB2",
       "L\xC3\xA4rche \xE2\x82\xAC \xF0\x9F\x8C\xB2"},
      {"tab\there\nnext", "tab\there\nnext", "tab" + Bad + "here" + Bad + "next"},
      {"bell\x07 del\x7F", "bell" + Bad + " del" + Bad, "bell" + Bad + " del" + Bad},
      {"\xFF\xFE.txt", Bad + Bad + ".txt", Bad + Bad + ".txt"},            // Latin-1, no UTF-8
      {"L\xE4rche", "L" + Bad + "rche", "L" + Bad + "rche"},               // a lone lead byte
      {"end\xC3", "end" + Bad, "end" + Bad},                               // cut off at the end
      {"\xC0\xAF", Bad + Bad, Bad + Bad},                                  // overlong "/"
      {"\xED\xA0\x80", Bad + Bad + Bad, Bad + Bad + Bad},                  // a surrogate
      {"\xF4\x90\x80\x80", Bad + Bad + Bad + Bad, Bad + Bad + Bad + Bad},  // above U+10FFFF
      {"x\xEF\xBF\xBEy", "x" + Bad + "y", "x" + Bad + "y"},                // U+FFFE
      {"\xE0\x41\x42", Bad + "AB", Bad + "AB"},                            // the ASCII after it stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(escapeText(c.in), c.escaped);
    EXPECT_EQ(cleanText(c.in), c.cleaned);
  }
}

TEST(Utf8Text, JsonStringsAreValidUtf8WithControlsEscaped) {
  EXPECT_EQ(jsonString("Plot_00001.txt"), "\"Plot_00001.txt\"");
  EXPECT_EQ(jsonString("C:\\Daten \"neu\""), "\"C:\\\\Daten \\\"neu\\\"\"");
  EXPECT_EQ(jsonString("a\tb\n\x01\x7F"), "\"a\\tb\\n\\u0001\x7F\"");
  EXPECT_EQ(jsonString("L\xE4rche \u00E4 <&>"), "\"L" + Bad + "rche \u00E4 <&>\"");
}

}  // namespace
}  // namespace biomasse
