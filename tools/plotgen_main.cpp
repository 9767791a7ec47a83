// biomasse-plotgen: writes generated tree-list files for trying out and
// measuring biomasse.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plotgen.h"

// Exit codes: 0 on success, 1 when a file could not be written, 2 when the directory or count is
// missing.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "Aufruf: biomasse-plotgen VERZEICHNIS ANZAHL [STARTWERT [MIN_BAEUME MAX_BAEUME]]\n"
                 "Schreibt ANZAHL Baumlisten Plot_00001.txt ... in das (vorhandene) VERZEICHNIS.\n");
    return 2;
  }
  std::string dir = argv[1];
  int count = std::atoi(argv[2]);
  uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
  plotgen::PlotOptions options;
  // Both limits must be given; a minimum alone is ignored and the defaults of PlotOptions stay in
  // force.
  if (argc > 5) {
    options.minTrees = std::atoi(argv[4]);
    options.maxTrees = std::atoi(argv[5]);
  }
  if (!plotgen::writePlots(dir, count, seed, options)) {
    std::fprintf(stderr, "Fehler: Baumlisten in \u201E%s\u201C konnten nicht geschrieben werden.\n", dir.c_str());
    return 1;
  }
  return 0;
}
