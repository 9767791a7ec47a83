// The command line of biomasse. parseCommandLine returns true when the run
// should go ahead; otherwise *exitStatus is 0 (after --help or --version) or
// 2 (a usage error, already reported in German on standard error).
// commandLineOptions lists the options as they are defined, for the checks
// that keep their documentation in step. Both may be called from any thread.
#pragma once

#include <string>
#include <vector>

#include "display/display.h"
#include "run/batch.h"

namespace biomasse {

struct CommandLine {
  RunOptions run;
  DisplayOptions display;
  std::string convertTable;  // --convert-table: the result table to convert instead of a run
};

bool parseCommandLine(int argc, char** argv, CommandLine* commandLine, int* exitStatus);

// One option as the command line defines it: its names as given on the
// command line ("-o", "--output"; the argument without a name by its name,
// "DATA_DIR"), the name of its value in the help ("DATEI"; empty for a
// flag), and whether the help shows it (CLI11 hides an option of no group).
struct OptionDefinition {
  std::vector<std::string> names;
  std::string valueName;
  bool positional = false;
  bool shownInHelp = true;
};

// Every option and argument, in the order of their definition.
std::vector<OptionDefinition> commandLineOptions();

}  // namespace biomasse
