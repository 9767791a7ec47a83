#include "output/utf8_text.h"

#include <cstdint>

#include "platform/text_encoding.h"

namespace biomasse {

namespace {

enum class Controls { EscapeXml, Replace, Keep };

// Appends text as valid UTF-8: XML-escaped and keeping TAB, LF and CR;
// replacing every control character; or keeping every control character.
void appendClean(std::string& out, std::string_view text, Controls controls) {
  const bool escape = controls == Controls::EscapeXml;
  static const char* const Replacement = "\uFFFD";
  size_t i = 0;
  while (i < text.size()) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      ++i;
      if (escape) {
        switch (byte) {
          case '&':
            out += "&amp;";
            continue;
          case '<':
            out += "&lt;";
            continue;
          case '>':
            out += "&gt;";
            continue;
          case '"':
            out += "&quot;";
            continue;
          case '\'':
            out += "&#39;";
            continue;
          case '\t':
          case '\n':
          case '\r':
            out += static_cast<char>(byte);
            continue;
          default:
            break;
        }
      }
      if ((byte < 0x20 || byte == 0x7F) && controls != Controls::Keep) {
        out += Replacement;
      } else {
        out += static_cast<char>(byte);
      }
      continue;
    }
    uint32_t codePoint = 0;
    size_t length = decodeUtf8(text, i, &codePoint);
    bool valid = length > 0;
    // U+FFFE and U+FFFF are well-formed UTF-8 but no characters XML allows.
    bool nonCharacter = codePoint == 0xFFFE || codePoint == 0xFFFF;
    if (valid && !nonCharacter) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out += Replacement;
      i += nonCharacter ? length : 1;
    }
  }
}

}  // namespace

std::string escapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendClean(out, text, Controls::EscapeXml);
  return out;
}

std::string cleanText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendClean(out, text, Controls::Replace);
  return out;
}

std::string validUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendClean(out, text, Controls::Keep);
  return out;
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : validUtf8(text)) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20) {
      static const char Hex[] = "0123456789abcdef";
      out += "\\u00";
      out += Hex[byte >> 4];
      out += Hex[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace biomasse
