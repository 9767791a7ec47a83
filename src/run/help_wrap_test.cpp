/*
 * Checks wrapHelp from two sides: exact input and output pairs first, then rules that must hold
 * for a realistic help text at five widths. Widths are measured with characterCount, so an umlaut
 * takes one column although it is two bytes in UTF-8. The second test compares words and not
 * lines, so it still holds when the breaks fall elsewhere.
 */
#include "run/help_wrap.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/text_encoding.h"

namespace biomasse {
namespace {

// std::getline drops the line end and gives no empty line after the last one, so only what a
// reader sees is measured.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(HelpWrap, BreaksAtSpacesUnderTheSecondColumn) {
  struct Case {
    std::string text;
    int width;
    std::string wrapped;
  };
  // In the 20-column DATEI case the head takes 13 columns and 13 + 24 exceeds 20, so the text
  // moves below, indented by 2 + 4. "eins zwei drei" then ends exactly at column 20.
  const std::vector<Case> cases = {
      {"kurz\n", 20, "kurz\n"},
      {"ohne Zeilenende", 20, "ohne Zeilenende"},
      {"  -o DATEI   eins zwei drei vier f\u00FCnf sechs sieben\n", 40,
       "  -o DATEI   eins zwei drei vier f\u00FCnf\n             sechs sieben\n"},
      {"  -o DATEI   eins zwei drei vier\n", 20, "  -o DATEI\n      eins zwei drei\n      vier\n"},
      {"  -o DATEI   kurz DATA_DIR/Zdatei_schreiben.txt\n", 40,
       "  -o DATEI   kurz\n           DATA_DIR/Zdatei_schreiben.txt\n"},
      {"Zdatei_schreiben.txt liegt im Verzeichnis\n", 24, "Zdatei_schreiben.txt\nliegt im Verzeichnis\n"},
      {"  \u00FCber \u00E4hnliche Fl\u00E4chen\n", 16, "  \u00FCber \u00E4hnliche\n  Fl\u00E4chen\n"},
      {"ein_sehr_langes_wort_ohne_leerzeichen x\n", 10, "ein_sehr_langes_wort_ohne_leerzeichen\nx\n"},
      {"  --carbon-fraction ANTEIL   Anteil der Biomasse\n", 30,
       "  --carbon-fraction ANTEIL\n      Anteil der Biomasse\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapHelp(c.text, c.width), c.wrapped) << c.text << " at " << c.width;
}

TEST(HelpWrap, NoLineIsWiderThanTheTerminalAndNoWordIsBroken) {
  const std::string text =
      "  -o,--output DATEI              Ergebnistabelle, an die angeh\u00E4ngt wird (Vorgabe: "
      "DATA_DIR/Zdatei_schreiben.txt); \"-\" schreibt auf die Standardausgabe\n"
      "Beispiele:\n  biomasse -o - Data | less      schreibt die Tabelle auf die Standardausgabe\n";
  for (int width : {40, 60, 80, 100, 132}) {
    std::string wrapped = wrapHelp(text, width);
    std::vector<std::string> words;
    for (const std::string& line : linesOf(wrapped)) {
      EXPECT_LE(characterCount(line), static_cast<size_t>(width)) << line;
      std::istringstream in(line);
      // Reading with >> swallows line breaks and indents, so a broken, lost or reordered word is
      // what makes the lists differ.
      for (std::string word; in >> word;) words.push_back(word);
    }
    std::vector<std::string> original;
    std::istringstream in(text);
    for (std::string word; in >> word;) original.push_back(word);
    EXPECT_EQ(words, original) << "at " << width << ":\n" << wrapped;
  }
  EXPECT_EQ(wrapHelp("a b\n", 0), "a b\n") << "an unknown width is 80";
}

}  // namespace
}  // namespace biomasse
