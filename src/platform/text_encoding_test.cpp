/*
 * Checks decoding, counting, conversion and escaping against tables of inputs and expected
 * results, then the escaping once more on random names. The tables hold valid text next to stray,
 * cut and overlong bytes, because the functions must give a defined result for bytes that are no
 * UTF-8. Some checks tie two functions together, such as the character count to the length of the
 * Windows-1252 form, so a change to one of them can fail here through the other. The tests share
 * no data and can run in any order.
 */
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace biomasse {
namespace {

TEST(TextEncoding, Utf8SequencesAreDecodedOnlyWhenValid) {
  // The expected code point matters only where length is above 0; the zeros in the failing rows
  // are fillers.
  struct Case {
    std::string text;
    size_t length;  // 0: no valid sequence at the start
    uint32_t codePoint;
  };
  const Case cases[] = {
      {"A", 1, 0x41},
      {"\xC3\xA4", 2, 0xE4},             // ä
      {"\xE2\x82\xAC", 3, 0x20AC},       // €
      {"\xF0\x9F\x8C\xB2", 4, 0x1F332},  // a tree
      {"\x80", 0, 0},                    // a stray continuation byte
      {"\xC3", 0, 0},                    // cut short
      {"\xC0\xAF", 0, 0},                // overlong
      {"\xE0\x80\xAF", 0, 0},            // overlong
      {"\xED\xA0\x80", 0, 0},            // a surrogate
      {"\xF4\x90\x80\x80", 0, 0},        // above U+10FFFF
      {"\xFF", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    uint32_t codePoint = 0;
    EXPECT_EQ(decodeUtf8(c.text, 0, &codePoint), c.length);
    // After a failure decodeUtf8 leaves codePoint as it was, so there is nothing to compare.
    if (c.length > 0) {
      EXPECT_EQ(codePoint, c.codePoint);
    }
  }
}

TEST(TextEncoding, CharactersAreCountedAndCutAsThePlotNamesCountThem) {
  const std::string text = "B\xC3\xA4ume\xFF\xE2\x82\xAC!";  // "Bäume", a byte that is no UTF-8, "€!"
  // B, ä, u, m, e, the lone 0xFF, € and ! make eight characters from eleven bytes.
  EXPECT_EQ(characterCount(text), 8u);
  EXPECT_EQ(firstCharacters(text, 2), "B\xC3\xA4");
  // The sixth character is the invalid byte, which must be kept in the cut and counted as one.
  EXPECT_EQ(firstCharacters(text, 6), "B\xC3\xA4ume\xFF");
  EXPECT_EQ(firstCharacters(text, 7), "B\xC3\xA4ume\xFF\xE2\x82\xAC");
  EXPECT_EQ(firstCharacters(text, 100), text);
  EXPECT_EQ(characterCount(""), 0u);
  // The same count as the bytes of the Windows-1252 form.
  EXPECT_EQ(toWindows1252(text).size(), characterCount(text));
}

TEST(TextEncoding, Windows1252BothDirections) {
  struct Case {
    // back differs from utf8 where the first conversion loses something: a tab has become "?" and
    // stays one, and a raw 0xFF returns as the character ÿ.
    std::string utf8, windows1252, back;  // back: windows1252ToUtf8 of windows1252
  };
  std::vector<Case> cases = {
      {"Plot_00001.txt", "Plot_00001.txt", "Plot_00001.txt"},
      {"B\u00E4ume_K\u00F6nigsbr\u00FCck",
       "B\xE4ume_K\xF6nigsbr\xFC"
       "ck",
       "B\u00E4ume_K\u00F6nigsbr\u00FCck"},
      {"\u20AC \u0152 \u0178 \u2122", "\x80 \x8C \x9F \x99", "\u20AC \u0152 \u0178 \u2122"},
      {"\u4E2D", "?", "?"},                         // not in Windows-1252
      {"a\tb", "a?b", "a?b"},                       // control characters
      {"\xFF\x81x", "\xFF\x81x", "\u00FF\uFFFDx"},  // no UTF-8: bytes kept; 0x81 is unassigned
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(toWindows1252(c.utf8), c.windows1252);
    // Starts from the expected bytes rather than from the result above, so each direction is
    // tested on its own.
    EXPECT_EQ(windows1252ToUtf8(c.windows1252), c.back);
  }
}

// The two expected columns part in two places only: a line feed, which a message keeps, and a "<"
// that begins an escape form, which only a name guards.
TEST(TextEncoding, NamesAndMessagesShowEveryTerminalControlEscaped) {
  struct Case {
    std::string text, name, message;  // the input, escapedName, terminalText
  };
  const Case cases[] = {
      {"Plot_1.txt", "Plot_1.txt", "Plot_1.txt"},
      {"B\xC3\xA4ume \xE2\x82\xAC", "B\xC3\xA4ume \xE2\x82\xAC", "B\xC3\xA4ume \xE2\x82\xAC"},  // UTF-8 stays
      {"\x1B[2J", "<ESC>[2J", "<ESC>[2J"},                                                      // clear the screen
      {"\x1B]0;Titel\x07", "<ESC>]0;Titel<0x07>", "<ESC>]0;Titel<0x07>"},                       // OSC window title
      {"\x1B]8;;http://x\x1B\\a", "<ESC>]8;;http://x<ESC>\\a", "<ESC>]8;;http://x<ESC>\\a"},    // hyperlink
      {"alt\rneu", "alt<CR>neu", "alt<CR>neu"},                                                 // a bare CR
      {"a\nb\tc", "a<LF>b<TAB>c", "a\nb<TAB>c"},                                                // LF kept in messages
      {"\x7F", "<DEL>", "<DEL>"},                                                               // DEL
      {"\xC2\x9B"
       "2J",
       "<U+009B>2J", "<U+009B>2J"},  // CSI as U+009B
      {"\x9B"
       "2J",
       "<0x9B>2J", "<0x9B>2J"},                                      // the byte 0x9B alone
      {"\xC3", "<0xC3>", "<0xC3>"},                                  // cut sequence
      {"\xC0\xAF", "<0xC0><0xAF>", "<0xC0><0xAF>"},                  // overlong
      {"\xED\xA0\x80", "<0xED><0xA0><0x80>", "<0xED><0xA0><0x80>"},  // surrogate
      {"\xE4x", "<0xE4>x", "<0xE4>x"},                               // Latin-1 names kept apart
      {"\xF6x", "<0xF6>x", "<0xF6>x"},
      {"C:\\Daten\\Lauf", "C:\\Daten\\Lauf", "C:\\Daten\\Lauf"},  // backslashes as typed
      {"C:\\x64\\Lauf7", "C:\\x64\\Lauf7", "C:\\x64\\Lauf7"},
      {"\\\\server\\freigabe\\Data", "\\\\server\\freigabe\\Data", "\\\\server\\freigabe\\Data"},
      {"trial4w\\xylem", "trial4w\\xylem", "trial4w\\xylem"},
      {"a\\\x1B", "a\\<ESC>", "a\\<ESC>"},
      {"<ESC>", "<0x3C>ESC>", "<ESC>"},  // a name that looks like an escape
      {"a<0x9B>", "a<0x3C>0x9B>", "a<0x9B>"},
      {"<U+0085>", "<0x3C>U+0085>", "<U+0085>"},
      {"<b> <0x9> <U+1234> <esc>", "<b> <0x9> <U+1234> <esc>", "<b> <0x9> <U+1234> <esc>"},  // no escape forms
      {std::string("a\0b", 3), "a<0x00>b", "a<0x00>b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(escapedName(c.text), c.name);
    EXPECT_EQ(terminalText(c.text), c.message);
    // Holds because an escaped name has no control character or invalid byte left and terminalText
    // does not touch "<". Guarding brackets in messages too would escape such names twice.
    EXPECT_EQ(terminalText(escapedName(c.text)), escapedName(c.text)) << "an escaped name passes a message unchanged";
  }
}

TEST(TextEncoding, EscapedNamesReadBackExactlyAndHoldNoControlByte) {
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 random(11);
  // The pieces are chosen to form something new when joined: "<", "ESC" and ">" spell an escape
  // form, and 0xC3 followed by 0x9B becomes the valid character U+00DB.
  const std::string pieces[] = {"\\", "x",  "a",  "<",    ">",        "ESC",      "0x1B", "U+009B", "\x1B",
                                "\t", "\r", "\n", "\x9B", "\xC2\x9B", "\xC3\xA4", "\xC3", "1",      "B"};
  for (int round = 0; round < 20000; ++round) {
    std::string name;
    // Length 0 is included, so the empty name is tested as well.
    int length = std::uniform_int_distribution<int>(0, 8)(random);
    for (int i = 0; i < length; ++i)
      name += pieces[std::uniform_int_distribution<size_t>(0, std::size(pieces) - 1)(random)];
    std::string shown = escapedName(name);
    // Reading back exactly also means that two different names cannot be shown alike.
    ASSERT_EQ(nameFromShown(shown), name) << shown;
    // Finds C0 controls and DEL by their bytes. C1 controls pass this test, as 0xC2 0x9B are both
    // above 0x7F, so the loop below decodes the text to find them.
    for (char c : shown) ASSERT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) << shown;
    size_t pos = 0;
    while (pos < shown.size()) {
      uint32_t codePoint = 0;
      size_t n = decodeUtf8(shown, pos, &codePoint);
      // Being fatal, this also keeps the loop from standing still on a length of 0.
      ASSERT_GT(n, 0u) << "valid UTF-8: " << shown;
      ASSERT_FALSE(codePoint >= 0x80 && codePoint < 0xA0) << shown;
      pos += n;
    }
  }
}

}  // namespace
}  // namespace biomasse
