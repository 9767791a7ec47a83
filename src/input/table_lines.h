// The lines of a table the user keeps (the area table, an old result table),
// read in pieces of any size with memory bounded by MaxLineBytes.
//
// LF, CR LF and CR alone each end a line, mixed in one file too; a CR LF may
// be split between two pieces. Every other byte (TAB, NUL, ...) belongs to
// the line. Lines are numbered from 1. A line longer than MaxLineBytes is
// handed on as too long, with its first StartKept bytes only, so that a
// message can show its start; the rest of it is passed over. Nothing after
// the last line end forms a line unless it holds at least one byte.
//
// One reader per table; not thread-safe. The TableLine passed to onLine
// lives until the next call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace biomasse {

struct TableLine {
  std::string_view text;  // the line without its end; its first StartKept bytes when too long
  int64_t number = 0;     // 1-based
  bool ended = true;      // a line end follows (false for a last line without one)
  bool tooLong = false;   // longer than MaxLineBytes
  uint64_t length = 0;    // the whole line's bytes
};

class TableLines {
 public:
  static constexpr size_t MaxLineBytes = size_t{1} << 20;
  static constexpr size_t StartKept = 256;

  template <typename OnLine>
  void feed(std::string_view piece, OnLine&& onLine);
  template <typename OnLine>
  void finish(OnLine&& onLine);

  int64_t lines() const { return number_; }

 private:
  void keep(std::string_view part);
  template <typename OnLine>
  void hand(std::string_view text, bool ended, OnLine& onLine);

  std::string carry_;     // the unfinished line, or the start of one that is too long
  uint64_t length_ = 0;   // the unfinished line's bytes so far
  bool tooLong_ = false;  // the unfinished line is over MaxLineBytes
  bool skipLf_ = false;   // the last piece ended in a CR
  int64_t number_ = 0;
};

template <typename OnLine>
void TableLines::hand(std::string_view text, bool ended, OnLine& onLine) {
  TableLine line;
  line.text = text;
  line.number = ++number_;
  line.ended = ended;
  line.tooLong = tooLong_;
  line.length = length_ > 0 ? length_ : text.size();
  onLine(static_cast<const TableLine&>(line));
  carry_.clear();
  length_ = 0;
  tooLong_ = false;
}

template <typename OnLine>
void TableLines::feed(std::string_view piece, OnLine&& onLine) {
  size_t pos = 0;
  if (skipLf_ && !piece.empty()) {
    skipLf_ = false;
    if (piece[0] == '\n') pos = 1;
  }
  while (pos < piece.size()) {
    size_t end = piece.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      keep(piece.substr(pos));
      return;
    }
    std::string_view part = piece.substr(pos, end - pos);
    if (length_ == 0 && part.size() <= MaxLineBytes) {
      hand(part, true, onLine);
    } else {
      keep(part);
      hand(carry_, true, onLine);
    }
    pos = end + 1;
    if (piece[end] == '\r') {
      if (pos == piece.size()) {
        skipLf_ = true;  // a CR LF may be split between two pieces
      } else if (piece[pos] == '\n') {
        ++pos;
      }
    }
  }
}

template <typename OnLine>
void TableLines::finish(OnLine&& onLine) {
  skipLf_ = false;
  if (length_ > 0) hand(carry_, false, onLine);
}

inline void TableLines::keep(std::string_view part) {
  length_ += part.size();
  if (!tooLong_ && length_ <= MaxLineBytes) {
    carry_.append(part);
    return;
  }
  if (!tooLong_) {
    tooLong_ = true;
    if (carry_.size() > StartKept) {
      carry_.resize(StartKept);
      carry_.shrink_to_fit();
    }
  }
  if (carry_.size() < StartKept) carry_.append(part.substr(0, StartKept - carry_.size()));
}

}  // namespace biomasse
