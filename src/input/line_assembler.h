// Lines from a file read in blocks, with memory bounded by the block size.
//
// feed() takes the file's bytes block by block and calls onLine for every line
// that is complete, with the same lines and line ends as forEachLine over the
// whole file (line_splitter.h); finish() delivers a last line without a line
// end. A line may span any number of blocks. Once a line grows beyond
// LongLineLimit bytes only its first FieldsFromStart and its last
// FieldsFromEnd characters are kept (tree_line.h): those hold every field of a
// tree line, so the line parses exactly as the whole line would. The string_views passed to onLine live until the next
// call.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "input/line_splitter.h"
#include "input/tree_line.h"

namespace biomasse {

class LineAssembler {
 public:
  static constexpr size_t HeadKept = FieldsFromStart;
  static constexpr size_t TailKept = FieldsFromEnd;
  static constexpr size_t LongLineLimit = 64 * 1024;

  template <typename OnLine>
  void feed(std::string_view block, OnLine&& onLine);

  template <typename OnLine>
  void finish(OnLine&& onLine);

 private:
  void keep(std::string_view part);

  std::string carry_;           // the unfinished line (shortened once it is long)
  bool shortened_ = false;      // carry_ holds head and tail only
  bool skipLeadingLf_ = false;  // the last block ended in a CR that ended a line
  size_t lastLength_ = 0;       // of the last line found in a block, the likely length of the next
};

template <typename OnLine>
void LineAssembler::feed(std::string_view block, OnLine&& onLine) {
  size_t pos = 0;
  if (skipLeadingLf_ && !block.empty()) {
    skipLeadingLf_ = false;
    if (block[0] == '\n') pos = 1;
  }
  while (pos < block.size()) {
    size_t end = findLineEndNear(block, pos, lastLength_);
    lastLength_ = end - pos;
    if (end == block.size()) {
      keep(block.substr(pos));
      return;
    }
    if (carry_.empty() && !shortened_) {
      onLine(block.substr(pos, end - pos));
    } else {
      keep(block.substr(pos, end - pos));
      onLine(std::string_view(carry_));
      carry_.clear();
      shortened_ = false;
    }
    if (block[end] == '\r' && end + 1 == block.size()) {
      skipLeadingLf_ = true;  // a CR LF may be split between two blocks
      return;
    }
    pos = skipLineEnd(block, end);
  }
}

template <typename OnLine>
void LineAssembler::finish(OnLine&& onLine) {
  if (!carry_.empty()) onLine(std::string_view(carry_));
  carry_.clear();
  shortened_ = false;
  skipLeadingLf_ = false;
}

inline void LineAssembler::keep(std::string_view part) {
  if (!shortened_ && carry_.size() + part.size() <= LongLineLimit) {
    carry_.append(part);
    return;
  }
  shortened_ = true;
  // Keep the head, and the last TailKept characters of everything after it.
  std::string rest = carry_.size() > HeadKept ? carry_.substr(HeadKept) : std::string();
  if (carry_.size() > HeadKept) carry_.resize(HeadKept);
  size_t headMissing = HeadKept - carry_.size();
  if (headMissing > 0) {
    size_t take = std::min(headMissing, part.size());
    carry_.append(part.substr(0, take));
    part.remove_prefix(take);
  }
  if (part.size() >= TailKept) {
    rest.assign(part.substr(part.size() - TailKept));
  } else {
    rest.append(part);
    if (rest.size() > TailKept) rest.erase(0, rest.size() - TailKept);
  }
  carry_ += rest;
}

}  // namespace biomasse
