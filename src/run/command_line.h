// The command line of biomasse. parseCommandLine returns true when the run
// should go ahead; otherwise *exitStatus is 0 (after --help or --version) or
// 2 (a usage error, already reported in German on standard error).
#pragma once

#include "display/display.h"
#include "run/batch.h"

namespace biomasse {

struct CommandLine {
  RunOptions run;
  DisplayOptions display;
  std::string convertTable;  // --convert-table: the result table to convert instead of a run
};

bool parseCommandLine(int argc, char** argv, CommandLine* commandLine, int* exitStatus);

}  // namespace biomasse
