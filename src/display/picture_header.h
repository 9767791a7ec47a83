// The background picture's size, read from its PNG header (the IHDR chunk)
// before the picture is handed to a decoder (SDL_image, GDI+), so that a
// picture declaring millions of pixels is refused before it takes the memory
// and time to decode: the window is 640 x 480, and a larger picture only
// shows its corner.
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace biomasse::window {

// The largest picture the window takes: at most MaxPictureSide pixels wide
// and high, and at most MaxPicturePixels in all (64 MiB once decoded into
// four bytes a pixel).
constexpr uint32_t MaxPictureSide = 8192;
constexpr uint64_t MaxPicturePixels = uint64_t{4096} * 4096;

// The bytes of a PNG file that hold its size: the signature, and the IHDR
// chunk's length, type, width and height.
constexpr size_t PictureHeaderBytes = 24;

enum class PictureVerdict { Usable, NotPng, TooLarge };

struct PictureCheck {
  PictureVerdict verdict = PictureVerdict::NotPng;
  uint32_t width = 0, height = 0;  // as the header declares them (TooLarge, Usable)
};

// What the first bytes of a file (at least PictureHeaderBytes of them, or the
// whole file when shorter) say of the picture.
PictureCheck checkPictureHeader(std::string_view firstBytes);

// The warning for a refused picture, from the display's texts: the file's
// name escaped, its size and the limits filled in.
std::string refusedPictureWarning(const PictureCheck& check, const std::string& path, const std::string& tooLarge,
                                  const std::string& notPng);

}  // namespace biomasse::window
