// Prints the command line's options as they are defined (commandLineOptions),
// one a line, for tests/option_docs_test.py, which checks every document of
// the options against them:
//   argument|option TAB names, comma-separated TAB value name (empty for a flag) TAB shown|hidden
#include <iostream>

#include "run/command_line.h"

int main() {
  for (const biomasse::OptionDefinition& option : biomasse::commandLineOptions()) {
    std::cout << (option.positional ? "argument" : "option") << '\t';
    for (size_t i = 0; i < option.names.size(); ++i) std::cout << (i > 0 ? "," : "") << option.names[i];
    std::cout << '\t' << option.valueName << '\t' << (option.shownInHelp ? "shown" : "hidden") << '\n';
  }
  return std::cout.good() ? 0 : 1;
}
