#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "display/window_display.h"
#include "display/window_layout.h"

// Last: Xlib's macros must not meet the headers above.
#include "virtual_screen.h"

namespace e2e {

using Clock = std::chrono::steady_clock;

bool loadPicture(const std::string& path, Picture* picture) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return false;
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(loaded);
  if (!rgb) return false;
  picture->width = rgb->w;
  picture->height = rgb->h;
  picture->bytes.resize(pixelIndex(0, rgb->h, rgb->w) * 3);
  for (int y = 0; y < rgb->h; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(rgb->pixels) + pixelIndex(0, y, rgb->pitch);
    std::copy(row, row + rgb->w * 3, picture->bytes.data() + pixelIndex(0, y, rgb->w) * 3);
  }
  SDL_FreeSurface(rgb);
  return true;
}

bool savePicture(const Picture& picture, const std::string& path) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(picture.bytes.data()), picture.width,
                                                            picture.height, 24, picture.width * 3,
                                                            SDL_PIXELFORMAT_RGB24);
  if (!surface) return false;
  bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
  SDL_FreeSurface(surface);
  return saved;
}

Picture solidPicture(Rgb colour) {
  Picture picture{Width, Height, {}};
  for (int i = 0; i < Width * Height; ++i) {
    picture.bytes.insert(picture.bytes.end(), {static_cast<uint8_t>(colour.r), static_cast<uint8_t>(colour.g),
                                               static_cast<uint8_t>(colour.b)});
  }
  return picture;
}

bool near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

bool lit(Rgb c) { return std::min({c.r, c.g, c.b}) >= 200; }

namespace {

// A line of text as the window draws it: its coverage, 0 to 255 per pixel.
struct TextMask {
  int width = 0, height = 0;
  std::vector<uint8_t> alpha;
};

TextMask renderText(const std::string& text) {
  static TTF_Font* font = [] {
    std::string file;
    int index = 0;
    if (!biomasse::findMonospaceFont(&file, &index) || TTF_Init() != 0) return static_cast<TTF_Font*>(nullptr);
    return TTF_OpenFontIndex(file.c_str(), biomasse::window::TextSize, index);
  }();
  TextMask mask;
  if (!font) return mask;
  SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!rendered) return mask;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (!argb) return mask;
  mask.width = argb->w;
  mask.height = argb->h;
  for (int y = 0; y < argb->h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                            y * argb->pitch);
    for (int x = 0; x < argb->w; ++x) mask.alpha.push_back(static_cast<uint8_t>(row[x] >> 24));
  }
  SDL_FreeSurface(argb);
  return mask;
}

// Only the rows with ink count, as the lines' boxes overlap.
bool showsTextAt(const Picture& shot, const std::string& text, int x, int y) {
  TextMask mask = renderText(text);
  int firstRow = mask.height, lastRow = -1;
  for (int j = 0; j < mask.height; ++j) {
    for (int i = 0; i < mask.width; ++i) {
      if (mask.alpha[pixelIndex(i, j, mask.width)] != 0) {
        firstRow = std::min(firstRow, j);
        lastRow = std::max(lastRow, j);
      }
    }
  }
  int solid = 0, solidLit = 0, clear = 0, clearLit = 0;
  for (int j = firstRow; j <= lastRow && y + j < shot.height; ++j) {
    if (y + j < 0) continue;
    for (int i = 0; i < mask.width && x + i < shot.width; ++i) {
      if (x + i < 0) continue;
      uint8_t a = mask.alpha[pixelIndex(i, j, mask.width)];
      bool on = lit(shot.at(x + i, y + j));
      if (a >= 230) {
        ++solid;
        solidLit += on;
      } else if (a == 0) {
        ++clear;
        clearLit += on;
      }
    }
  }
  return solid > 0 && solidLit >= solid * 0.95 && clearLit <= clear * 0.02;
}

}  // namespace

bool showsText(const Picture& shot, const std::string& text, int x, int y, int slack) {
  for (int dy = -slack; dy <= slack; ++dy) {
    for (int dx = -slack; dx <= slack; ++dx) {
      if (showsTextAt(shot, text, x + dx, y + dy)) return true;
    }
  }
  return false;
}

void expectText(const Picture& shot, const std::vector<TextAt>& lines, int slack) {
  for (const TextAt& line : lines) {
    EXPECT_TRUE(showsText(shot, line.text, line.x, line.y, slack))
        << "\"" << line.text << "\" at (" << line.x << ", " << line.y << ")";
  }
}

double backgroundMatch(const Picture& shot, const Picture& expected) {
  int points = 0, matches = 0;
  for (int y = 4; y < Height; y += 12) {
    for (int x = 4; x < Width; x += 12) {
      if (DirectoryLine.contains(x, y) || TextBlock.contains(x, y) || OutcomeBox.contains(x, y)) continue;
      ++points;
      matches += near(shot.at(x, y), expected.at(x, y), 16);
    }
  }
  return static_cast<double>(matches) / points;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace e2e
