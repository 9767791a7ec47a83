/*
 * Converts text between UTF-8 and Windows-1252, and turns control characters and undecodable bytes
 * into visible escape forms and back. decodeUtf8 is the base: the conversion to Windows-1252, the
 * escaping and the counting walk a text with it and treat a result of 0 as one single byte.
 * escapedName and terminalText run the same loop with different flags. nameFromShown undoes
 * escapedName; both ask escapeFormLength what an escape form is, so writer and reader must change
 * together. The functions share constant tables only and keep no state between calls.
 */
#include "platform/text_encoding.h"

#include <algorithm>
#include <cstdint>

namespace biomasse {

namespace {

// Windows-1252 bytes 0x80-0x9F and the Unicode characters they stand for;
// 0 marks the five bytes that are unassigned.
constexpr uint16_t HighControlBlock[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The search runs only for code points above 0xFF, since both tests before it take the rest. The
// zeros in the table therefore cannot match. U+0152 is found at index 12 and gives 0x8C.
char windows1252Byte(uint32_t codePoint) {
  if (codePoint < 0x20 || codePoint == 0x7F || (codePoint >= 0x80 && codePoint < 0xA0)) return '?';
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<char>(codePoint);
  for (int i = 0; i < 32; ++i) {
    if (HighControlBlock[i] == codePoint) return static_cast<char>(0x80 + i);
  }
  return '?';
}

bool isControl(uint32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0); }

// The length of the character at text[pos] that is shown as it is, or 0
// when it is shown in an escape form.
size_t plainLength(std::string_view text, size_t pos, bool keepLineFeeds, uint32_t* codePoint) {
  size_t length = decodeUtf8(text, pos, codePoint);
  // A 0 has two causes here, no valid sequence or a control character, so the caller decodes again
  // to tell them apart.
  if (length == 0 || (isControl(*codePoint) && !(keepLineFeeds && *codePoint == '\n'))) return 0;
  return length;
}

constexpr char Digits[] = "0123456789ABCDEF";

// Writes the highest digit first, padded with zeros to the given width: 0x9B with 4 digits gives
// "009B".
void appendHex(std::string& out, uint32_t value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += Digits[(value >> shift) & 15];
}

// The controls shown by their names; every other one by its code.
struct ControlName {
  uint32_t codePoint;
  const char* name;
};
// Used for writing and for reading back. escapeFormLength finds no form with more than six
// characters between the brackets, so a longer name here would not read back.
constexpr ControlName ControlNames[] = {{0x09, "TAB"}, {0x0A, "LF"}, {0x0D, "CR"}, {0x1B, "ESC"}, {0x7F, "DEL"}};

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The one rule for both: controls and bytes that are no UTF-8 in their
// escape forms; keepLineFeeds for whole messages, guardOpeningBrackets for
// names.
std::string escapeForTerminal(std::string_view text, bool keepLineFeeds, bool guardOpeningBrackets) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    uint32_t codePoint = 0;
    size_t length = plainLength(text, pos, keepLineFeeds, &codePoint);
    if (length == 0) {
      size_t valid = decodeUtf8(text, pos, &codePoint);
      if (valid == 0) {  // a byte that is no text
        out += "<0x";
        appendHex(out, static_cast<uint8_t>(text[pos]), 2);
        out += '>';
        // Only one byte is consumed, so the next one gets its own chance to start a character:
        // 0xC0 0xAF becomes <0xC0><0xAF>.
        pos += 1;
        continue;
      }
      const char* name = nullptr;
      for (const ControlName& control : ControlNames)
        if (control.codePoint == codePoint) name = control.name;
      out += '<';
      if (name) {
        out += name;
      } else if (codePoint < 0x80) {
        out += "0x";
        appendHex(out, codePoint, 2);
      } else {  // a C1 control, a character of its own
        out += "U+";
        appendHex(out, codePoint, 4);
      }
      out += '>';
      pos += valid;
      continue;
    }
    // Only the bracket is replaced and the rest follows as plain text, so "<ESC>" becomes
    // "<0x3C>ESC>". A "<" left as it is cannot join with an escape written after it, because that
    // escape brings a second "<" and no form holds one inside.
    if (codePoint == '<' && guardOpeningBrackets && escapeFormLength(text.substr(pos)) > 0) {
      out += "<0x3C>";  // a "<" that would read as the start of an escape
      pos += 1;
      continue;
    }
    out.append(text, pos, length);
    pos += length;
  }
  return out;
}

}  // namespace

size_t escapeFormLength(std::string_view text) {
  if (text.empty() || text[0] != '<') return 0;
  size_t close = text.find('>', 1);
  // The longest form, <U+009B>, has its ">" at index 7.
  if (close == std::string_view::npos || close > 7) return 0;
  std::string_view inside = text.substr(1, close - 1);
  for (const ControlName& control : ControlNames)
    if (inside == control.name) return close + 1;
  // Accepts any two upper-case digits, also codes the escaping does not write, such as <0x41>. A
  // name holding that text gets its "<" guarded and still reads back.
  if (inside.size() == 4 && inside.substr(0, 2) == "0x" && isHexDigit(inside[2]) && isHexDigit(inside[3]))
    return close + 1;
  if (inside.size() == 6 && inside.substr(0, 4) == "U+00" && (inside[4] == '8' || inside[4] == '9') &&
      isHexDigit(inside[5]))
    return close + 1;
  return 0;
}

std::string nameFromShown(std::string_view shown) {
  std::string out;
  size_t pos = 0;
  while (pos < shown.size()) {
    size_t length = escapeFormLength(shown.substr(pos));
    if (length == 0) {
      // Copying byte by byte keeps multi-byte characters whole, as none of their bytes equals "<".
      out += shown[pos++];
      continue;
    }
    std::string_view inside = shown.substr(pos + 1, length - 2);
    uint32_t value = 0;
    bool named = false;
    for (const ControlName& control : ControlNames)
      if (inside == control.name) value = control.codePoint, named = true;
    if (!named) {
      // Skips "0x" or "U+" and reads the hex digits: "9B" gives 9 * 16 + 11 = 155.
      // escapeFormLength has let only upper-case digits through, which this arithmetic relies on.
      for (char c : inside.substr(2)) value = value * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    }
    // The prefix decides what comes back: <0x9B> is the single raw byte 0x9B, while <U+009B> is
    // the character, encoded as 0xC2 0x9B.
    if (value < 0x80 || inside[0] == '0') {
      out += static_cast<char>(value);
    } else {
      out += static_cast<char>(0xC0 | (value >> 6));
      out += static_cast<char>(0x80 | (value & 0x3F));
    }
    pos += length;
  }
  return out;
}

std::string escapedName(std::string_view name) { return escapeForTerminal(name, false, true); }
std::string terminalText(std::string_view text) { return escapeForTerminal(text, true, false); }

// pos must lie inside s, since the lead byte is read unchecked. *codePoint is written only on
// success.
size_t decodeUtf8(std::string_view s, size_t pos, uint32_t* codePoint, Surrogates surrogates) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  uint8_t lead = byte(pos);
  size_t length;
  uint32_t value, minimum;
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    // minimum is the smallest value that needs this many bytes; anything below it is an overlong
    // form.
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // Must come before the loop, which reads the following bytes without a check of its own.
  if (pos + length > s.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    uint8_t next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits: 0xC3 0xA4 gives (3 << 6) | 0x24 = 0xE4.
    value = (value << 6) | (next & 0x3F);
  }
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  if (value < minimum || value > 0x10FFFF || (surrogate && surrogates == Surrogates::Rejected)) return 0;
  *codePoint = value;
  return length;
}

// Adds exactly one byte per character or stray byte, so the result is as long as characterCount of
// the input.
std::string toWindows1252(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  size_t pos = 0;
  while (pos < name.size()) {
    uint32_t codePoint = 0;
    size_t length = decodeUtf8(name, pos, &codePoint);
    if (length == 0) {
      out += name[pos];  // not UTF-8: keep the byte as it is
      pos += 1;
    } else {
      out += windows1252Byte(codePoint);
      pos += length;
    }
  }
  return out;
}

std::string windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    uint32_t byte = static_cast<uint8_t>(c);
    uint32_t codePoint = byte;
    // Outside this block the byte value already is the code point, so control bytes below 0x20
    // pass through unchanged.
    if (byte >= 0x80 && byte < 0xA0) {
      codePoint = HighControlBlock[byte - 0x80];
      if (codePoint == 0) codePoint = 0xFFFD;  // unassigned
    }
    if (codePoint < 0x80) {
      out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
      out += static_cast<char>(0xC0 | (codePoint >> 6));
      out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
      // Three bytes are enough, as U+FFFD is the largest code point that can occur here.
      out += static_cast<char>(0xE0 | (codePoint >> 12));
      out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
  }
  return out;
}

namespace {
// Where the character after the one at pos begins: a valid UTF-8 sequence,
// or a byte that is none, is one character.
size_t nextCharacter(std::string_view text, size_t pos) {
  // Moves on by at least one byte, so the loops below end on any input.
  uint32_t codePoint = 0;
  size_t length = decodeUtf8(text, pos, &codePoint);
  return pos + (length == 0 ? 1 : length);
}
}  // namespace

// The result points into name and lives only as long as its bytes. A count beyond the end gives
// the whole name.
std::string_view firstCharacters(std::string_view name, size_t count) {
  size_t pos = 0;
  for (size_t taken = 0; taken < count && pos < name.size(); ++taken) pos = nextCharacter(name, pos);
  return name.substr(0, pos);
}

size_t characterCount(std::string_view text) {
  size_t count = 0;
  for (size_t pos = 0; pos < text.size(); pos = nextCharacter(text, pos)) ++count;
  return count;
}

}  // namespace biomasse
