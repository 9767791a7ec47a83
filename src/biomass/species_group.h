// The species groups: code, row label and column prefix in the result
// table, and the report's colour. Labels and prefixes are Latin-1 bytes
// ("\xE4" is the a-umlaut).
//
// Every table of the groups (the columns, the long table's and the per-tree
// file's names and code lists, the report's colours, the warnings' "1 bis 9")
// is made from SpeciesGroups: a new group is its entry here and its
// equations (biomass/tree_biomass_impl.h).
#pragma once

#include <array>
#include <iterator>
#include <string_view>

namespace biomasse {

struct SpeciesGroup {
  int code;                   // 1, 2, ... in order, as written in column 17 of a tree line
  std::string_view rowLabel;  // "Fichte", "Tanne", ...
  std::string_view prefix;    // "Fi", "Ta", ...
  // The report's fill colour ("#rrggbb"). In code order the groups are
  // stacked bottom to top; dark and light alternate so that neighbours part
  // in grey print too.
  std::string_view color;
};

inline constexpr SpeciesGroup SpeciesGroupTable[] = {
    {1, "Fichte", "Fi", "#1b5e20"},       {2, "Tanne", "Ta", "#7cc47f"},          {3, "Kiefer", "Ki", "#b8860b"},
    {4, "L\xE4rche", "L\xE4", "#f0d36e"}, {5, "Buche", "Bu", "#7b4a1e"},          {6, "Eiche", "Ei", "#d9a066"},
    {7, "Douglasie", "Dgl", "#1f6f80"},   {8, "Edellaubholz", "ELbh", "#b9a3d9"}, {9, "Laubholz", "Lbh", "#5b3a8c"},
};

constexpr int SpeciesGroupCount = static_cast<int>(std::size(SpeciesGroupTable));

inline constexpr std::array<SpeciesGroup, SpeciesGroupCount> SpeciesGroups = std::to_array(SpeciesGroupTable);

// The codes are 1 to SpeciesGroupCount, in order: a group's index is its code - 1.
constexpr bool codesInOrder() {
  for (int i = 0; i < SpeciesGroupCount; ++i) {
    if (SpeciesGroups[static_cast<size_t>(i)].code != i + 1) return false;
  }
  return true;
}
static_assert(codesInOrder(), "species group codes are 1, 2, ... in order");

inline bool isSpeciesGroupCode(int code) { return code >= 1 && code <= SpeciesGroupCount; }

}  // namespace biomasse
