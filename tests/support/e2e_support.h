// Helpers for the end-to-end tests: scratch directories, files, and running
// the biomasse binary as a user would.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct RunResult {
  int exitStatus = -1;  // the exit status, or 128 + signal number
  std::string out;      // standard output
  std::string err;      // standard error
};

// Runs the binary with the arguments, in the working directory cwd ("" for
// the current one), with standard input from /dev/null.
RunResult runProgram(const std::string& binary, const std::vector<std::string>& args, const std::string& cwd = "");

// Runs biomasse.
RunResult runBiomasse(const std::vector<std::string>& args, const std::string& cwd = "");

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it
// when the object goes.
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

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
void makeDir(const std::string& path);

// The lines of a text, split after each LF (each line keeps its CR LF).
std::vector<std::string> splitLines(const std::string& text);
// The tab-separated fields of a line without its CR LF.
std::vector<std::string> splitFields(const std::string& line);

// A tree line in the 80-column layout of the generated files.
std::string treeLine(int period, int species, double diameter, double height, int fst = 0, int dead = 0);

}  // namespace e2e
