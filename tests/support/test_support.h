// What the unit tests and the end-to-end tests share: scratch directories and
// directories of generated plots, reading and writing files, tree lines in
// the simulator's layout, splitting tables, counting occurrences.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "plotgen.h"

namespace testsupport {

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it
// when the object goes (permissions a test took away are given back first).
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A scratch directory with Data/ holding count generated plots
// (Plot_00001.txt ...; plot i from seed + i).
struct PlotDir {
  ScratchDir root;
  std::string data = root / "Data";
  explicit PlotDir(int count, const plotgen::PlotOptions& options = {}, uint64_t seed = 42);
  std::string table() const;  // Data/Zdatei_schreiben.txt
};

// Plots of 5 to 12 trees: quick to run, a millisecond or so each.
plotgen::PlotOptions smallPlots();

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);  // "" when it cannot be read
bool fileExists(const std::string& path);       // links not followed
// The temporary files that writing path atomically leaves beside it
// (PATH.tmp...): none once the writer has committed or given up.
std::vector<std::string> temporaryFilesOf(const std::string& path);
void makeDir(const std::string& path);

// The lines of a text, split after each LF (each line keeps its CR LF).
std::vector<std::string> splitLines(const std::string& text);
// The tab-separated fields of a line without its CR LF.
std::vector<std::string> splitFields(const std::string& line);

// A table line, or every line of a table, with the run time (field 104)
// blanked: what two runs over the same data must agree on.
std::string withoutRunTime(const std::string& line);
std::vector<std::string> linesWithoutRunTime(const std::string& table);

// A tree line in the 80-column layout of the generated files, CR LF included.
std::string treeLine(int period, int species, double diameter, double height, int fst = 0, int dead = 0);

// How often part occurs in text (overlapping occurrences counted).
size_t occurrences(const std::string& text, const std::string& part);

}  // namespace testsupport
