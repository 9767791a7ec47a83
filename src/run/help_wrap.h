// The help's text wrapped to a width: every line longer than width
// characters (UTF-8 characters, not bytes) is broken at spaces, never inside
// a word; a word longer than the room stands alone on its line, moved left as
// far as it must to end at the width. A line with a
// second column (after the first word, two spaces or more, then text, as the
// options and the examples have) continues under that column; any other
// continues under its own first character. When that column leaves less than
// MinRoom characters, the text of the second column starts on the next line,
// indented a little more than the first. Pure; any thread.
#pragma once

#include <string>

namespace biomasse {

constexpr int HelpWidthWithoutTerminal = 80;

std::string wrapHelp(const std::string& text, int width);

}  // namespace biomasse
