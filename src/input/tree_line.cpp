#include "input/tree_line.h"

#include "input/kit_strings.h"

namespace biomasse {

namespace {

// Whole numbers of up to seven digits are exact as singles, so when the text
// holds nothing after the digits that could continue a number, the digits
// are the field's value; anything else goes the way of every number.
int32_t integerField(std::string_view cut) {
  const char* p = cut.data();
  const char* const end = p + cut.size();
  while (p != end && *p == ' ') ++p;
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  const char* const digitsBegin = p;
  int32_t value = 0;
  while (p != end && *p >= '0' && *p <= '9' && p - digitsBegin < 7) value = value * 10 + (*p++ - '0');
  bool plain = p != digitsBegin && (p == end || (*p != '.' && *p != 'e' && *p != 'E' && !(*p >= '0' && *p <= '9')));
  if (plain) return negative ? -value : value;
  return truncateToInt32(leadingNumber(cut));
}

double realField(std::string_view cut) { return static_cast<double>(leadingNumber(cut)); }

}  // namespace

int32_t linePeriod(std::string_view line) { return integerField(leftPart(line, 6)); }

TreeLine parseTreeLine(std::string_view line) {
  TreeLine tree;
  tree.period = integerField(leftPart(line, 6));
  tree.speciesGroup = integerField(charAt(line, 17));
  tree.diameter = realField(rightPart(leftPart(line, 24), 5));
  tree.height = realField(leftPart(rightPart(line, 54), 5));
  tree.fstFlag = integerField(leftPart(rightPart(line, 24), 6));
  tree.deadFlag = integerField(leftPart(rightPart(line, 19), 6));
  return tree;
}

}  // namespace biomasse
