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
// terminal or console: every byte that could act on the terminal, and every
// byte that is not part of valid UTF-8, is shown as \xHH (two upper-case hex
// digits): the C0 controls (TAB, CR, LF and ESC among them), DEL, the two
// bytes of each C1 control U+0080 to U+009F (CSI U+009B: \xC2\x9B), and
// each invalid byte (a lone 0x9B: \x9B). escapedName is for a name, which
// must read back exactly: it also doubles a backslash that stands before "x"
// or another backslash (C:\xyz shows as C:\\xyz), so that every "\x" is an
// escape. terminalText is for a whole message, which may be several lines
// and hold names already escaped: it keeps LF and leaves backslashes alone.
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
std::string terminalText(std::string_view text);
std::string windows1252ToUtf8(std::string_view bytes);

// The first count characters of a name as toWindows1252 counts them (a valid
// UTF-8 sequence, or a byte that is none), still in UTF-8: what the first
// count bytes of toWindows1252(name) stand for.
std::string_view firstCharacters(std::string_view name, size_t count);
// The characters of a text, counted the same way.
size_t characterCount(std::string_view text);

}  // namespace biomasse
