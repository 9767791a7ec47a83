#include "input/tree_line.h"

#include "input/kit_strings.h"

namespace biomasse {

namespace {

int32_t integerField(std::string_view cut) { return truncateToInt32(leadingNumber(cut)); }

double realField(std::string_view cut) { return static_cast<double>(leadingNumber(cut)); }

}  // namespace

int32_t linePeriod(std::string_view line) { return integerField(leftPart(line, 6)); }

TreeLine parseTreeLine(std::string_view line) {
  TreeLine tree;
  tree.period = linePeriod(line);
  tree.speciesGroup = integerField(charAt(line, 17));
  tree.diameter = realField(rightPart(leftPart(line, 24), 5));
  tree.height = realField(leftPart(rightPart(line, 54), 5));
  tree.fstFlag = integerField(leftPart(rightPart(line, 24), 6));
  tree.deadFlag = integerField(leftPart(rightPart(line, 19), 6));
  return tree;
}

}  // namespace biomasse
