// The nine species groups: code, row label and column prefix in the result
// table. Labels and prefixes are Latin-1 bytes ("\xE4" is the a-umlaut).
#pragma once

#include <array>
#include <string_view>

namespace biomasse {

struct SpeciesGroup {
  int code;                   // 1 to 9, as written in column 17 of a tree line
  std::string_view rowLabel;  // "Fichte", "Tanne", ...
  std::string_view prefix;    // "Fi", "Ta", ...
};

constexpr int SpeciesGroupCount = 9;

inline constexpr std::array<SpeciesGroup, SpeciesGroupCount> SpeciesGroups = {{
    {1, "Fichte", "Fi"},
    {2, "Tanne", "Ta"},
    {3, "Kiefer", "Ki"},
    {4, "L\xE4rche", "L\xE4"},
    {5, "Buche", "Bu"},
    {6, "Eiche", "Ei"},
    {7, "Douglasie", "Dgl"},
    {8, "Edellaubholz", "ELbh"},
    {9, "Laubholz", "Lbh"},
}};

inline bool isSpeciesGroupCode(int code) { return code >= 1 && code <= SpeciesGroupCount; }

}  // namespace biomasse
