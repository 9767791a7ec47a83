#include "input/tree_line.h"

#include <cstdint>

#include "input/field_cuts.h"
#include "input/number_reader.h"

namespace biomasse {

namespace {

static_assert(FieldsFromStart >= PeriodWidth && FieldsFromStart >= SpeciesColumn);
static_assert(FieldsFromEnd >= FstFromEnd && FieldsFromEnd >= DeadFromEnd);

// The cuts, as the line format defines them.
std::string_view periodCut(std::string_view line) { return leftPart(line, PeriodWidth); }
std::string_view speciesCut(std::string_view line) { return charAt(line, SpeciesColumn); }
std::string_view diameterCut(std::string_view line) {
  return rightPart(leftPart(line, DiameterLastColumn), DiameterWidth);
}
std::string_view heightCut(std::string_view line) { return leftPart(rightPart(line, HeightFromEnd), HeightWidth); }
std::string_view fstCut(std::string_view line) { return leftPart(rightPart(line, FstFromEnd), FstWidth); }
std::string_view deadCut(std::string_view line) { return leftPart(rightPart(line, DeadFromEnd), DeadWidth); }

int32_t integerField(std::string_view cut) { return truncateToInt32(leadingNumber(cut)); }
double realField(std::string_view cut) { return static_cast<double>(leadingNumber(cut)); }

}  // namespace

namespace detail {

int32_t periodField(std::string_view line) { return integerField(periodCut(line)); }
int32_t speciesField(std::string_view line) { return integerField(speciesCut(line)); }
double diameterField(std::string_view line) { return realField(diameterCut(line)); }
double heightField(std::string_view line) { return realField(heightCut(line)); }
int32_t fstField(std::string_view line) { return integerField(fstCut(line)); }
int32_t deadField(std::string_view line) { return integerField(deadCut(line)); }

TreeLine parseAnyLine(std::string_view line) {
  TreeLine tree;
  tree.period = periodField(line);
  tree.speciesGroup = speciesField(line);
  tree.diameter = diameterField(line);
  tree.height = heightField(line);
  tree.fstFlag = fstField(line);
  tree.deadFlag = deadField(line);
  return tree;
}

}  // namespace detail

}  // namespace biomasse
