#include "run/help_wrap.h"

#include <string_view>
#include <vector>

#include "platform/text_encoding.h"

namespace biomasse {

namespace {

constexpr size_t MinRoom = 24;  // characters left for the second column

std::vector<std::string_view> wordsOf(std::string_view text) {
  std::vector<std::string_view> words;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t start = text.find_first_not_of(' ', pos);
    if (start == std::string_view::npos) break;
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    words.push_back(text.substr(start, end - start));
    pos = end;
  }
  return words;
}

// Fills lines of width characters with the words, the first after head (of
// headColumns characters), the others after indent spaces.
void fill(std::string_view head, size_t headColumns, std::string_view body, size_t indent, size_t width,
          std::string* out) {
  std::string line(head);
  size_t column = headColumns;
  bool empty = true;  // no word on this line yet
  for (std::string_view word : wordsOf(body)) {
    size_t length = characterCount(word);
    if (!empty && column + 1 + length > width) {
      *out += line + "\n";
      // A word too long for the room below the column moves left, to end at the width.
      size_t start = indent + length > width ? (length < width ? width - length : 0) : indent;
      line.assign(start, ' ');
      column = start;
      empty = true;
    }
    if (!empty) {
      line += ' ';
      ++column;
    }
    line += word;
    column += length;
    empty = false;
  }
  *out += line + "\n";
}

void wrapLine(std::string_view line, size_t width, std::string* out) {
  if (characterCount(line) <= width) {
    *out += std::string(line) + "\n";
    return;
  }
  size_t leading = line.find_first_not_of(' ');
  if (leading == std::string_view::npos) leading = 0;
  // The second column: after the first word, two spaces or more.
  size_t firstSpace = line.find(' ', leading);
  size_t gap = line.find("  ", firstSpace == std::string_view::npos ? line.size() : firstSpace);
  size_t column = gap == std::string_view::npos ? std::string_view::npos : line.find_first_not_of(' ', gap);
  if (column == std::string_view::npos) {
    fill(line.substr(0, leading), leading, line.substr(leading), leading, width, out);
    return;
  }
  std::string_view head = line.substr(0, column);
  size_t headColumns = characterCount(head);
  if (headColumns + MinRoom <= width) {
    fill(head, headColumns, line.substr(column), headColumns, width, out);
    return;
  }
  // Too narrow for the column: the first column alone, the text below it.
  fill(line.substr(0, leading), leading, line.substr(leading, gap - leading), leading + 4, width, out);
  fill(std::string(leading + 4, ' '), leading + 4, line.substr(column), leading + 4, width, out);
}

}  // namespace

std::string wrapHelp(const std::string& text, int width) {
  size_t room = width > 0 ? static_cast<size_t>(width) : static_cast<size_t>(HelpWidthWithoutTerminal);
  std::string out;
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    wrapLine(rest.substr(0, end), room, &out);
    if (end == std::string_view::npos) {
      out.pop_back();  // the text had no line end here
      break;
    }
    rest.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace biomasse
