#include "display/picture_header.h"

#include "platform/text_encoding.h"

namespace biomasse::window {

namespace {

uint32_t bigEndian32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// The text with each "%N" (N from 1 to the number of values) replaced by the
// N-th value.
std::string fillIn(const std::string& text, std::initializer_list<std::string> values) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    size_t n = i + 1 < text.size() ? static_cast<size_t>(text[i + 1] - '1') : values.size();
    if (text[i] == '%' && n < values.size()) {
      out += *(values.begin() + n);
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

PictureCheck checkPictureHeader(std::string_view bytes) {
  PictureCheck check;
  constexpr std::string_view Signature("\x89PNG\r\n\x1a\n", 8);
  // The first chunk of every PNG file is IHDR, 13 bytes long.
  if (bytes.size() < PictureHeaderBytes || bytes.substr(0, 8) != Signature || bigEndian32(bytes, 8) != 13 ||
      bytes.substr(12, 4) != "IHDR") {
    return check;
  }
  check.width = bigEndian32(bytes, 16);
  check.height = bigEndian32(bytes, 20);
  // A side of 0 or above 2^31 - 1 is no PNG: the decoder refuses it itself.
  if (check.width == 0 || check.height == 0 || check.width > 0x7FFFFFFFu || check.height > 0x7FFFFFFFu) {
    check.verdict = PictureVerdict::NotPng;
    return check;
  }
  bool fits = check.width <= MaxPictureSide && check.height <= MaxPictureSide &&
              uint64_t{check.width} * check.height <= MaxPicturePixels;
  check.verdict = fits ? PictureVerdict::Usable : PictureVerdict::TooLarge;
  return check;
}

std::string refusedPictureWarning(const PictureCheck& check, const std::string& path, const std::string& tooLarge,
                                  const std::string& notPng) {
  if (check.verdict == PictureVerdict::TooLarge) {
    return fillIn(tooLarge, {escapedName(path), std::to_string(check.width), std::to_string(check.height),
                             std::to_string(MaxPictureSide), std::to_string(MaxPicturePixels)});
  }
  return fillIn(notPng, {escapedName(path)});
}

}  // namespace biomasse::window
