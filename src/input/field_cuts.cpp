#include "input/field_cuts.h"

#include <cstdint>

namespace biomasse {

std::string_view leftPart(std::string_view s, int64_t n) {
  if (n <= 0) return {};
  if (static_cast<uint64_t>(n) >= s.size()) return s;
  return s.substr(0, static_cast<size_t>(n));
}

std::string_view rightPart(std::string_view s, int64_t n) {
  if (n <= 0) return {};
  if (static_cast<uint64_t>(n) >= s.size()) return s;
  return s.substr(s.size() - static_cast<size_t>(n));
}

std::string_view charAt(std::string_view s, int64_t p) {
  if (p < 1 || static_cast<uint64_t>(p) > s.size()) return {};
  return s.substr(static_cast<size_t>(p - 1), 1);
}

}  // namespace biomasse
