// A library caller's arguments checked by the command line's rules, with
// German messages that name the argument (as the language calls it:
// "max_files", "jobs", "areas"). Each check returns an empty string and sets
// its result when the value is good, else the message and leaves the result.
// Numbers come as doubles (R's and Python's numbers), so a whole number is
// taken up to 2^53, above which a double has no odd numbers.
//
// Pure functions; no state.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "biomass/arithmetic.h"
#include "embed/value_table.h"

namespace biomasse {

constexpr double LargestWholeArgument = 9007199254740992.0;  // 2^53

// A whole number from 0 to 2^53 (finite, no fraction).
std::string checkMaxFiles(const std::string& argument, double value, int64_t* maxFiles);
// A whole number from 1 to MaxJobs (run/batch.h).
std::string checkJobs(const std::string& argument, double value, int* jobs);
// "legacy" or "double", as --precision.
std::string checkPrecision(const std::string& argument, const std::string& text, Precision* precision);
// "wide" or "long": the wide table (--format csv) or the long one.
std::string checkTableForm(const std::string& argument, const std::string& text, MemoryTable* table);
// One area in hectares for every plot, as --flaeche takes it.
std::string checkArea(const std::string& argument, double value, double* areaHa);
// Areas by plot name: each name not empty, without line breaks, given once;
// each area as --flaeche takes it; at least one.
std::string checkAreasByName(const std::string& argument, const std::vector<std::pair<std::string, double>>& areas);
// A path of an area table: not empty.
std::string checkAreaTablePath(const std::string& argument, const std::string& path);

// The text of an area table (input/area_table.h) of checked areas by name.
std::string areaTableText(const std::vector<std::pair<std::string, double>>& areas);

}  // namespace biomasse
