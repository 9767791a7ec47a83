// Every species group is complete: the outputs take its label, its prefix
// and its colour from its entry alone, so a group without one of them, or
// with another group's, would show blank or twice.
#include "biomass/species_group.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace biomasse {
namespace {

bool isColour(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return false;
  for (char c : text.substr(1)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

TEST(SpeciesGroups, EachHasItsOwnLabelPrefixAndColour) {
  std::set<std::string_view> labels, prefixes, colours;
  for (const SpeciesGroup& group : SpeciesGroups) {
    SCOPED_TRACE(group.code);
    EXPECT_FALSE(group.rowLabel.empty());
    EXPECT_FALSE(group.prefix.empty());
    EXPECT_TRUE(isColour(group.color)) << "\"" << group.color << "\": a colour as #rrggbb";
    EXPECT_TRUE(labels.insert(group.rowLabel).second) << "label twice";
    EXPECT_TRUE(prefixes.insert(group.prefix).second) << "prefix twice";
    EXPECT_TRUE(colours.insert(group.color).second) << "colour twice";
  }
  EXPECT_TRUE(isSpeciesGroupCode(SpeciesGroupCount));
  EXPECT_FALSE(isSpeciesGroupCode(SpeciesGroupCount + 1));
  EXPECT_FALSE(isSpeciesGroupCode(0));
}

}  // namespace
}  // namespace biomasse
