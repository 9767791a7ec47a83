#include "platform/win32/wide_text.h"

#include <cstdint>

#include "platform/text_encoding.h"

namespace biomasse::win32 {

namespace {

// The code point of the (generalised) UTF-8 sequence at s[pos] and its
// length; surrogate values are accepted, so that lone surrogates come back.
// A byte that starts no valid sequence becomes U+FFFD (no name the system
// listed has one: those come from toUtf8).
size_t decode(std::string_view s, size_t pos, uint32_t* codePoint) {
  size_t length = decodeUtf8(s, pos, codePoint, Surrogates::Allowed);
  if (length > 0) return length;
  *codePoint = 0xFFFD;
  return 1;
}

void appendUtf8(uint32_t codePoint, std::string* out) {
  if (codePoint < 0x80) {
    *out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    *out += static_cast<char>(0xC0 | (codePoint >> 6));
    *out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    *out += static_cast<char>(0xE0 | (codePoint >> 12));
    *out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (codePoint >> 18));
    *out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

bool startsWith(std::wstring_view text, std::wstring_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::wstring toWide(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    uint32_t codePoint = 0;
    pos += decode(utf8, pos, &codePoint);
    if (codePoint >= 0x10000) {
      codePoint -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (codePoint >> 10));
      out += static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
    } else {
      out += static_cast<wchar_t>(codePoint);
    }
  }
  return out;
}

std::string toUtf8(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    uint32_t unit = static_cast<uint16_t>(wide[i]);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < wide.size()) {
      uint32_t next = static_cast<uint16_t>(wide[i + 1]);
      if (next >= 0xDC00 && next < 0xE000) {
        appendUtf8(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), &out);
        ++i;
        continue;
      }
    }
    appendUtf8(unit, &out);  // a lone surrogate as its own three bytes
  }
  return out;
}

std::wstring apiPath(const std::string& path) {
  std::wstring wide = toWide(path);
  // CreateDirectoryW's limit (MAX_PATH less room for an 8.3 name) is the
  // lowest of the classic ones.
  constexpr size_t ClassicLimit = MAX_PATH - 12;
  if (wide.size() < ClassicLimit || startsWith(wide, L"\\\\?\\") || startsWith(wide, L"\\\\.\\")) return wide;
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  DWORD written = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (written == 0 || written >= size) return wide;
  full.resize(written);
  if (startsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string systemReason(DWORD code) {
  wchar_t* text = nullptr;
  DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                    FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason;
  if (length > 0 && text) {
    std::wstring_view view(text, length);
    while (!view.empty() &&
           (view.back() == L' ' || view.back() == L'\r' || view.back() == L'\n' || view.back() == L'.')) {
      view.remove_suffix(1);
    }
    reason = toUtf8(view);
  }
  if (text) LocalFree(text);
  if (reason.empty()) reason = "Fehler " + std::to_string(code);
  return reason;
}

}  // namespace biomasse::win32
