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

namespace biomasse {

// Calls onLine(std::string_view line) for every line of data, in order.
template <typename OnLine>
void forEachLine(std::string_view data, OnLine&& onLine);

// The end of the line that starts at data[pos]: the index of its first
// terminator byte, or data.size().
size_t findLineEnd(std::string_view data, size_t pos);

// Where the next line starts, given the index of a line's terminator byte.
size_t skipLineEnd(std::string_view data, size_t terminator);

template <typename OnLine>
void forEachLine(std::string_view data, OnLine&& onLine) {
  size_t pos = 0;
  while (pos < data.size()) {
    size_t end = findLineEnd(data, pos);
    onLine(data.substr(pos, end - pos));
    if (end >= data.size()) break;
    pos = skipLineEnd(data, end);
  }
}

}  // namespace biomasse
