// The text encodings the program meets: UTF-8 (entry names on Linux, the
// report, the log, the CSV outputs, the console) and Windows-1252 (the result
// table: its plot names and its own labels).
//
// toWindows1252 converts a name character by character: a valid UTF-8
// sequence becomes its Windows-1252 byte, or "?" when Windows-1252 lacks the
// character; every control character becomes "?"; a byte that is not part of
// valid UTF-8 passes through unchanged.
//
// escapedName and terminalText make text from outside (entry and path
// names, the system's reasons, a library's messages) safe to show on a
// terminal, in a window or in a file, in a form no reader takes for part of a
// path: each control character and each byte that is not part of valid UTF-8
// is shown between angle brackets. TAB, LF, CR, ESC and DEL by name (<TAB>,
// <LF>, <CR>, <ESC>, <DEL>), any other C0 control by its code (<0x07>), a C1
// control U+0080 to U+009F as <U+009B>, and a byte that is no text as <0x9B>
// (two upper-case hex digits). Backslashes, slashes and all other text stay
// as they are. escapedName is for a name, which must read back exactly
// (nameFromShown): a "<" of the name that would read as the start of such a
// form is itself shown as <0x3C>. terminalText is for a whole message, which
// may be several lines and hold names already escaped: it keeps LF and leaves
// "<" alone. Both give valid UTF-8 without a control character (but LF).
//
// windows1252ToUtf8 goes the other way, for the UTF-8 outputs that show a
// plot name or a label of the table: each byte becomes its character; the
// five bytes that Windows-1252 leaves unassigned become U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace biomasse {

// The length of the valid UTF-8 sequence at text[pos] (1 to 4) and its code
// point, or 0 when there is none: a stray continuation byte, a sequence cut
// short, an overlong form, a surrogate (unless allowed: Windows names may hold
// lone surrogates, which must survive the way through UTF-8), or a value
// above U+10FFFF.
enum class Surrogates { Rejected, Allowed };
size_t decodeUtf8(std::string_view text, size_t pos, uint32_t* codePoint, Surrogates surrogates = Surrogates::Rejected);

std::string toWindows1252(std::string_view utf8);
std::string escapedName(std::string_view name);
// The name an escapedName text stands for.
std::string nameFromShown(std::string_view shown);
// The length of the escape form text begins with ("<ESC>", "<0x9B>",
// "<U+009B>"), or 0.
size_t escapeFormLength(std::string_view text);
std::string terminalText(std::string_view text);
std::string windows1252ToUtf8(std::string_view bytes);

// The first count characters of a name as toWindows1252 counts them (a valid
// UTF-8 sequence, or a byte that is none), still in UTF-8: what the first
// count bytes of toWindows1252(name) stand for.
std::string_view firstCharacters(std::string_view name, size_t count);
// The characters of a text, counted the same way.
size_t characterCount(std::string_view text);

}  // namespace biomasse
