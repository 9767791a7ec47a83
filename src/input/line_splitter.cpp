#include "input/line_splitter.h"

namespace biomasse {

namespace {

// Every byte below 0x20 except TAB ends a line; 0x7F and 0x80-0xFF do not.
bool isLineEnd(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 && byte != '\t';
}

}  // namespace

size_t findLineEnd(std::string_view data, size_t pos) {
  const size_t size = data.size();
  while (pos < size && !isLineEnd(data[pos])) ++pos;
  return pos;
}

size_t skipLineEnd(std::string_view data, size_t terminator) {
  // CR LF counts as one line end; a CR on its own, LF, and every other control
  // byte end the line alone.
  if (data[terminator] == '\r' && terminator + 1 < data.size() && data[terminator + 1] == '\n') {
    return terminator + 2;
  }
  return terminator + 1;
}

}  // namespace biomasse
