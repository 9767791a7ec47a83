#include "display/picture_header.h"

#include <gtest/gtest.h>

#include <string>

namespace biomasse::window {
namespace {

// The first bytes of a PNG file of that size (signature, IHDR).
std::string pngHeader(uint32_t width, uint32_t height, const std::string& type = "IHDR") {
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0d", 12);
  bytes += type;
  for (uint32_t value : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
  }
  return bytes + std::string("\x08\x06\0\0\0", 5);  // 8-bit RGBA, then the CRC would follow
}

TEST(PictureHeader, SizeIsTakenFromTheHeaderAndTooLargeOnesAreRefused) {
  struct Case {
    std::string bytes;
    PictureVerdict verdict;
  };
  const Case cases[] = {
      {pngHeader(640, 480), PictureVerdict::Usable},
      {pngHeader(1, 1), PictureVerdict::Usable},
      {pngHeader(4096, 4096), PictureVerdict::Usable},      // the pixels allowed, exactly
      {pngHeader(8192, 2048), PictureVerdict::Usable},      // the longest side
      {pngHeader(8193, 16), PictureVerdict::TooLarge},      // one pixel too wide
      {pngHeader(16, 8193), PictureVerdict::TooLarge},      // one too high
      {pngHeader(4097, 4096), PictureVerdict::TooLarge},    // one column more than the pixels allowed
      {pngHeader(8192, 8192), PictureVerdict::TooLarge},    // each side allowed, not the area
      {pngHeader(60000, 60000), PictureVerdict::TooLarge},  // 14 GB decoded
      {pngHeader(0, 480), PictureVerdict::NotPng},
      {pngHeader(0x80000000u, 1), PictureVerdict::NotPng},
      {pngHeader(640, 480, "IDAT"), PictureVerdict::NotPng},  // IHDR must come first
      {pngHeader(640, 480).substr(0, 23), PictureVerdict::NotPng},
      {"GIF89a" + std::string(40, '\0'), PictureVerdict::NotPng},
      {"", PictureVerdict::NotPng},
  };
  for (const Case& c : cases) {
    PictureCheck check = checkPictureHeader(c.bytes);
    EXPECT_EQ(check.verdict, c.verdict) << check.width << " x " << check.height;
  }
  EXPECT_EQ(checkPictureHeader(pngHeader(60000, 123)).width, 60000u);
  EXPECT_EQ(checkPictureHeader(pngHeader(60000, 123)).height, 123u);
}

TEST(PictureHeader, WarningNamesTheFileEscapedAndTheSizes) {
  PictureCheck check = checkPictureHeader(pngHeader(60000, 50000));
  EXPECT_EQ(refusedPictureWarning(check, "Intern/\x1b[2JHintergrund.png", "%1: %2 x %3 (%4, %5) %9%", "-"),
            "Intern/<ESC>[2JHintergrund.png: 60000 x 50000 (8192, 16777216) %9%");
  EXPECT_EQ(refusedPictureWarning(checkPictureHeader("kein Bild"), "a.png", "-", "%1 kein PNG"), "a.png kein PNG");
}

}  // namespace
}  // namespace biomasse::window
