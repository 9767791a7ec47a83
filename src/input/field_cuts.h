// The cuts the line format is defined with: parts of a line, on raw bytes (one
// character per byte). The numbers in the cuts are read by number_reader.h.
#pragma once

#include <cstdint>
#include <string_view>

namespace biomasse {

// First n characters of s; all of s when n reaches its length; "" when n <= 0.
std::string_view leftPart(std::string_view s, int64_t n);
// Last n characters of s; all of s when n reaches its length; "" when n <= 0.
std::string_view rightPart(std::string_view s, int64_t n);
// The one character at 1-based position p; "" outside the text.
std::string_view charAt(std::string_view s, int64_t p);

}  // namespace biomasse
