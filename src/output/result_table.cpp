#include "output/result_table.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <string>

#include "biomass/species_group.h"
#include "core/core.h"
#include "output/number_format.h"
#include "platform/text_encoding.h"

namespace biomasse {

namespace {

// The kind part of a value column's header, in the order of Kind.
constexpr std::string_view KindSuffixes[KindCount] = {
    "t/ha",      "Ag t/ha",      "Bg t/ha",       //
    "Toth t/ha", "Toth Ag t/ha", "Toth Bg t/ha",  //
    "Fst t/ha",  "Fst Ag t/ha",  "Fst Bg t/ha",
};

constexpr std::string_view WholePlotPrefix = "G";
constexpr std::string_view WholePlotLabel = "Gesamt";
constexpr std::string_view LineEnd = "\r\n";

std::string_view groupPrefix(int group) {
  return group == 0 ? WholePlotPrefix : SpeciesGroups[static_cast<size_t>(group - 1)].prefix;
}

std::string buildHeaderLine() {
  std::string line;
  line += PlotNameHeader;
  line += '\t';
  line += PeriodHeader;
  line += "\tGesamt 1ha";
  for (int group = 0; group < GroupCount; ++group) {
    if (group > 0) line += "\tArt";
    for (int kind = 0; kind < KindCount; ++kind) {
      line += '\t';
      line += valueHeader(group, kind);
    }
  }
  line += "\tTime (sec)\tRuntime (sec)";
  line += LineEnd;
  return line;
}

void appendInteger(std::string& out, int value) {
  char text[16];
  std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  out.append(text, written.ptr);
}

// Everything of a row after the period: the groups' labels and values, and
// the run-time label. A pass without trees has the same text every time.
constexpr std::string_view TimeLabel = "\tTime (sek):\t";
constexpr size_t RowValuesCapacity = 1536;

std::string_view formatRowValues(const double (&tonnes)[GroupCount][KindCount], char (&text)[RowValuesCapacity]) {
  // A species group that holds all of the plot's trees of a kind has the
  // whole plot's value: the same bits give the same text, copied below.
  auto copiesWholePlot = [&](int group, int kind) {
    return UseFastPaths && group > 0 &&
           std::bit_cast<uint64_t>(tonnes[group][kind]) == std::bit_cast<uint64_t>(tonnes[0][kind]);
  };
  // The digits of all values first (writeForm).
  DecimalForm forms[GroupCount][KindCount];
  for (int group = 0; group < GroupCount; ++group) {
    for (int kind = 0; kind < KindCount; ++kind) {
      if (!copiesWholePlot(group, kind)) forms[group][kind] = decimalForm(tonnes[group][kind]);
    }
  }
  char* p = text;
  const char* wholePlot[KindCount];  // where each value of the whole plot starts, and its length
  size_t wholePlotLength[KindCount];
  for (int group = 0; group < GroupCount; ++group) {
    *p++ = '\t';
    p = std::copy(groupLabel(group).begin(), groupLabel(group).end(), p);
    for (int kind = 0; kind < KindCount; ++kind) {
      *p++ = '\t';
      if (copiesWholePlot(group, kind)) {
        p = std::copy(wholePlot[kind], wholePlot[kind] + wholePlotLength[kind], p);
        continue;
      }
      char* start = p;
      p = writeForm(p, forms[group][kind]);
      if (group == 0) {
        wholePlot[kind] = start;
        wholePlotLength[kind] = static_cast<size_t>(p - start);
      }
    }
  }
  p = std::copy(TimeLabel.begin(), TimeLabel.end(), p);
  return std::string_view(text, static_cast<size_t>(p - text));
}

bool allZero(const double (&tonnes)[GroupCount][KindCount]) {
  uint64_t any = 0;
  for (const auto& group : tonnes) {
    for (double value : group) any |= std::bit_cast<uint64_t>(value);
  }
  return any == 0;  // +0 only: -0 is written "-0"
}

std::string_view rowValues(const double (&tonnes)[GroupCount][KindCount], char (&text)[RowValuesCapacity]) {
  if (UseFastPaths && allZero(tonnes)) {
    static const std::string zeros = [] {
      const double none[GroupCount][KindCount] = {};
      char scratch[RowValuesCapacity];
      return std::string(formatRowValues(none, scratch));
    }();
    return zeros;
  }
  return formatRowValues(tonnes, text);
}

constexpr size_t longestLabel() {
  size_t longest = WholePlotLabel.size();
  for (const SpeciesGroup& group : SpeciesGroups) longest = std::max(longest, group.rowLabel.size());
  return longest;
}
static_assert(RowValuesCapacity >= GroupCount * (1 + longestLabel()) + GroupCount * KindCount * (1 + MaxNumberLength) +
                                       TimeLabel.size() + (NumberBufferLength - MaxNumberLength));

}  // namespace

std::string valueHeader(int group, int kind) {
  std::string text(groupPrefix(group));
  text += ' ';
  text += KindSuffixes[kind];
  return text;
}

std::string_view groupLabel(int group) {
  return group == 0 ? WholePlotLabel : SpeciesGroups[static_cast<size_t>(group - 1)].rowLabel;
}

std::string speciesCodeRange() {
  return std::to_string(SpeciesGroups.front().code) + " bis " + std::to_string(SpeciesGroups.back().code);
}

std::string speciesGroupNames(bool withCodes) {
  std::string text;
  for (const SpeciesGroup& group : SpeciesGroups) {
    if (!text.empty()) text += ", ";
    if (withCodes) text += std::to_string(group.code) + " ";
    text += windows1252ToUtf8(group.rowLabel);
  }
  return text;
}

const std::string& headerLine() {
  static const std::string line = buildHeaderLine();
  return line;
}

RowTonnes perHectare(const RowTonnes& tonnes, double areaHa) {
  RowTonnes values;
  for (int group = 0; group < GroupCount; ++group) {
    for (int kind = 0; kind < KindCount; ++kind) values.values[group][kind] = tonnes.values[group][kind] / areaHa;
  }
  return values;
}

void appendRowFields(std::string& out, std::string_view plotName, int period, const RowTonnes& tonnes) {
  out += plotName;
  out += '\t';
  appendInteger(out, period);
  char text[RowValuesCapacity];
  out += rowValues(tonnes.values, text);
}

namespace detail {

void appendRowTail(std::string& out, double seconds) {
  appendNumber(out, seconds);
  out += '\t';
  out += LineEnd;
}

}  // namespace detail

}  // namespace biomasse
