// A generator of realistic tree-list files, for the bundled examples, the
// tests and the benchmark. Deterministic: the same seed gives the same bytes
// on every machine.
//
// Each file holds one heading line and then, for periods 1 to 11 in ascending
// order, one 80-column line per living tree: period (columns 1-6), tree number
// (7-16), species code (17), diameter in cm (20-24), height in m (27-31),
// crown base, age and basal area (32-56), Fst flag (57-61), dead flag (63-67)
// and the tree's position (68-80). Trees grow from period to period; some die
// (they appear once more with the dead flag set, then no longer).
#pragma once

#include <cstdint>
#include <string>

namespace plotgen {

struct PlotOptions {
  int minTrees = 150;
  int maxTrees = 250;
  int periods = 11;
  bool heading = true;
  bool crlf = true;
};

// The bytes of one plot's tree list.
std::string generatePlot(uint64_t seed, const PlotOptions& options = {});

// Writes count plots named Plot_00001.txt ... into dir (which must exist);
// plot i gets the seed seed + i. False when a file cannot be written.
bool writePlots(const std::string& dir, int count, uint64_t seed, const PlotOptions& options = {});

}  // namespace plotgen
