// Splitting a tree-list file's bytes into lines.
//
// The bytes 0x20 to 0xFF and TAB belong to a line. LF ends a line; CR LF is
// one line end; a CR that no LF follows ends the line on its own; any other
// control byte (0x00-0x08, 0x0B-0x1F) ends the line and is dropped. Lines have
// no length limit. Nothing after the last line end forms a line unless it holds
// at least one byte (an empty last line reads as period 0 and adds nothing).
#pragma once

#include <cstddef>
#include <string_view>

#include "core/core.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace biomasse {

// Calls onLine(std::string_view line) for every line of data, in order.
template <typename OnLine>
void forEachLine(std::string_view data, OnLine&& onLine);

namespace detail {

// Every byte below 0x20 except TAB ends a line; 0x7F and 0x80-0xFF do not.
inline bool isLineEnd(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 && byte != '\t';
}

}  // namespace detail

// The end of the line that starts at data[pos]: the index of its first
// terminator byte, or data.size(). (In the header: it runs once per line.)
inline size_t findLineEnd(std::string_view data, size_t pos) {
  const size_t size = data.size();
#if defined(__SSE2__)
  // Sixteen bytes at a time: a byte is a line end when it is at most 0x1F
  // (unsigned) and not TAB.
  const char* base = data.data();
  const __m128i highestControl = _mm_set1_epi8(0x1F);
  const __m128i tab = _mm_set1_epi8('\t');
  while (pos + 16 <= size) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + pos));
    __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(chunk, highestControl), chunk);
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(chunk, tab), control)));
    if (mask != 0) return pos + static_cast<size_t>(__builtin_ctz(mask));
    pos += 16;
  }
#endif
  while (pos < size && !detail::isLineEnd(data[pos])) ++pos;
  return pos;
}

// findLineEnd for a line that is likely `guess` bytes long, as the lines of a
// file mostly are as long as the one before: when the byte there ends a line
// and none before it does, that is the end, found with fewer steps than the
// search takes; otherwise the search finds it.
inline size_t findLineEndNear(std::string_view data, size_t pos, size_t guess) {
#if defined(__SSE2__)
  if (UseFastPaths && guess >= 16 && pos + guess < data.size() && detail::isLineEnd(data[pos + guess])) {
    // The smallest byte of the line, a TAB counted as 0xFF: a line end byte
    // is among them exactly when that is at most 0x1F.
    const char* line = data.data() + pos;
    const __m128i tab = _mm_set1_epi8('\t');
    auto tabsHigh = [&](const char* at) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      return _mm_or_si128(chunk, _mm_cmpeq_epi8(chunk, tab));
    };
    __m128i smallest = tabsHigh(line + guess - 16);
    for (size_t i = 0; i + 16 < guess; i += 16) smallest = _mm_min_epu8(smallest, tabsHigh(line + i));
    const __m128i highestControl = _mm_set1_epi8(0x1F);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(smallest, highestControl), smallest)) == 0) return pos + guess;
  }
#else
  (void)guess;
#endif
  return findLineEnd(data, pos);
}

// Where the next line starts, given the index of a line's terminator byte.
inline size_t skipLineEnd(std::string_view data, size_t terminator) {
  // CR LF counts as one line end; a CR on its own, LF, and every other control
  // byte end the line alone.
  if (data[terminator] == '\r' && terminator + 1 < data.size() && data[terminator + 1] == '\n') {
    return terminator + 2;
  }
  return terminator + 1;
}

template <typename OnLine>
void forEachLine(std::string_view data, OnLine&& onLine) {
  size_t pos = 0;
  size_t length = 0;
  while (pos < data.size()) {
    size_t end = findLineEndNear(data, pos, length);
    length = end - pos;
    onLine(data.substr(pos, length));
    if (end >= data.size()) break;
    pos = skipLineEnd(data, end);
  }
}

}  // namespace biomasse
