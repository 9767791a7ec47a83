// biomasse: biomass totals per plot and period from a directory of tree lists.
//
// main reads the command line, makes the display, runs the batch over the
// system's file system, clock and interrupts, prints the run's error or
// summary, and exits with the run's status.
#include <memory>
#include <string>
#include <vector>

#include "display/display.h"
#include "output/number_format.h"
#include "platform/system.h"
#include "run/batch.h"
#include "run/command_line.h"
#include "run/messages.h"
#include "run/table_conversion.h"

namespace {

// --convert-table: no run, no display; warnings and the closing line on
// standard error unless quiet.
int convertTable(const biomasse::CommandLine& commandLine) {
  using namespace biomasse;
  const bool quiet = commandLine.display.quiet;
  std::unique_ptr<FileSystem> fileSystem = makeSystemFileSystem();
  ConversionSummary summary;
  RunStatus status = convertResultTable(
      *fileSystem, commandLine.convertTable, commandLine.run.outputPath,
      [quiet](const std::string& text) {
        if (!quiet) writeStandardError(text + "\n");
      },
      &summary);
  if (!status.ok()) {
    writeStandardError(status.message + "\n");
    return status.exitStatus;
  }
  if (!quiet) {
    const std::string& output = commandLine.run.outputPath;
    writeStandardError(messages::tableConverted(output == "-" ? messages::standardOutputName() : output,
                                                summary.rows, summary.runs, summary.linesNotTaken) +
                       "\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace biomasse;
  setMessageLocale();
  CommandLine commandLine;
  int status = 0;
  std::vector<std::string> arguments = commandLineArguments(argc, argv);
  std::vector<char*> argumentPointers = {argv[0]};
  for (std::string& argument : arguments) argumentPointers.push_back(argument.data());
  argumentPointers.push_back(nullptr);
  if (!parseCommandLine(static_cast<int>(arguments.size() + 1), argumentPointers.data(), &commandLine, &status)) {
    return status;
  }

  if (!commandLine.convertTable.empty()) return convertTable(commandLine);

  commandLine.display.texts = messages::displayTexts();
  WindowFailure failure;
  std::unique_ptr<Display> display = makeDisplay(commandLine.display, &failure);
  if (!display) {
    writeStandardError(messages::error(messages::windowUnavailable(failure)) + "\n");
    return 1;
  }
  std::unique_ptr<FileSystem> fileSystem = makeSystemFileSystem();
  std::unique_ptr<Clock> clock = makeSystemClock();
  RunSummary summary;
  RunStatus run;
  {
    // From here on an interrupt only asks the run to stop before the next
    // file's rows; once the run is over, one may end the wait for the window.
    InterruptScope interrupts;
    run = runBatch(commandLine.run, RunSystem{*fileSystem, *clock, interrupts.interrupts()}, *display, &summary);
  }
  if (!run.ok()) {
    display->showError(run.message);  // below the last status line, on a line of its own
    return run.exitStatus;
  }
  display->showFinished(messages::summary(summary.filesProcessed, summary.filesSkipped, summary.rowsWritten,
                                          summary.warnings, formatDisplayNumber(summary.elapsedMs / 1000.0),
                                          summary.diagnostics));
  display->waitForClose();
  return 0;
}
