// biomasse: biomass totals per plot and period from a directory of tree lists.
//
// main reads the command line, makes the display, runs the batch over the
// system's file system, clock and interrupts, prints the run's error or
// summary, and exits with the run's status. When the program has no console
// to write to (a double-click on Windows), what a console would have shown
// also goes into the protocol beside the program (run/transcript.h).
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "build_info.h"
#include "display/display.h"
#include "output/number_format.h"
#include "platform/system.h"
#include "platform/text_encoding.h"
#include "run/batch.h"
#include "run/command_line.h"
#include "run/messages.h"
#include "run/table_conversion.h"
#include "run/transcript.h"

namespace {

using namespace biomasse;

// Where the end screen says the details are.
std::string detailsPlace(const CommandLine& commandLine, FileSystem& fileSystem) {
  if (!commandLine.run.logPath.empty()) return fileSystem.absolutePath(commandLine.run.logPath);
  if (commandLine.display.quiet) return messages::detailsNowhere();
  return standardErrorIsTerminal() ? messages::detailsInTerminal() : messages::detailsOnStandardError();
}

// Writes the protocol beside the program, else into the user's own folder;
// returns the path written, or "" after showing why it could be written
// nowhere. The run's exit status stays that of the table.
std::string saveProtocol(const std::string& besideProgram, const TranscriptDisplay& transcript, FileSystem& fileSystem,
                         Clock& clock, const RunOptions& run, Display& display) {
  std::vector<std::string> heading = {
      messages::protocolHeading(build::Version, clock.localDateTime(), fileSystem.absolutePath(run.dataDir))};
  std::vector<std::pair<std::string, std::string>> tried;
  std::string written = writeProtocolSomewhere(fileSystem, ProtocolPlaces{besideProgram, userStateDirectory},
                                               renderProtocol(heading, transcript.lines(), windowsConventions()),
                                               &tried);
  if (written.empty()) display.showError(messages::error(messages::protocolWriteFailed(tried)));
  return written;
}

// --convert-table: no run, no display; warnings and the closing line on
// standard error unless quiet.
int convertTable(const biomasse::CommandLine& commandLine) {
  using namespace biomasse;
  const bool quiet = commandLine.display.quiet;
  std::unique_ptr<FileSystem> fileSystem = makeSystemFileSystem();
  ConversionSummary summary;
  RunStatus status = convertResultTable(
      *fileSystem, commandLine.convertTable, commandLine.run.outputPath, commandLine.run.csvDialect,
      [quiet](const std::string& text) {
        if (!quiet) writeStandardError(text + "\n");
      },
      &summary);
  if (!status.ok()) {
    writeStandardError(messages::statusText(status) + "\n");
    return status.exitStatus;
  }
  if (!quiet) {
    const std::string& output = commandLine.run.outputPath;
    writeStandardError(messages::tableConverted(output == "-" ? messages::standardOutputName() : output, summary.rows,
                                                summary.runs, summary.linesNotTaken) +
                       "\n");
  }
  return 0;
}

int runProgram(int argc, char** argv) {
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
    writeStandardError(terminalText(messages::error(messages::windowUnavailable(failure))) + "\n");
    return 1;
  }
  std::unique_ptr<FileSystem> fileSystem = makeSystemFileSystem();
  std::unique_ptr<Clock> clock = makeSystemClock();
  // Nobody reads a console given back: the protocol keeps what it would have shown.
  std::string protocolPath;
  std::unique_ptr<TranscriptDisplay> transcript;
  Display* shown = display.get();
  if (consoleReleased()) {
    protocolPath = fileSystem->absolutePath(fileSystem->joinPath(directoryOfProgram(), ProtocolFileName));
    transcript = std::make_unique<TranscriptDisplay>(*display, commandLine.display.texts.finished);
    shown = transcript.get();
  }
  RunSummary summary;
  RunStatus run;
  {
    // From here on an interrupt only asks the run to stop before the next
    // file's rows; once the run is over, one may end the wait for the window.
    InterruptScope interrupts;
    run = runBatch(commandLine.run, RunSystem{*fileSystem, *clock, interrupts.interrupts()}, *shown, &summary);
  }
  if (!run.ok()) {
    shown->showError(messages::statusText(run));  // below the last status line, on a line of its own
    if (transcript) saveProtocol(protocolPath, *transcript, *fileSystem, *clock, commandLine.run, *display);
    return run.exitStatus;
  }
  // One reading of the run's time for the window, the summary, the protocol,
  // the log and the report.
  const std::string seconds = formatDisplayNumber(summary.elapsedMs / 1000.0);
  EndScreen end;
  end.progress = formatDisplayNumber(100.0);
  end.elapsedSeconds = seconds;
  end.summary = messages::summary(summary.filesProcessed, summary.filesSkipped, summary.rowsWritten, summary.warnings,
                                  seconds, summary.diagnostics);
  std::string details = detailsPlace(commandLine, *fileSystem);
  if (transcript) {
    // Written before the end screen, so that it names the place written.
    transcript->keep(messages::protocolTable(summary.tablePath));
    for (std::string& line : messages::protocolLeftOut(summary.leftOutPaths, commandLine.run.maxFiles)) {
      transcript->keep(std::move(line));
    }
    transcript->keepFinished(end);
    details = saveProtocol(protocolPath, *transcript, *fileSystem, *clock, commandLine.run, *display);
    if (details.empty()) details = messages::detailsNoProtocol();
  }
  end.outcome = messages::endScreenOutcome(summary.filesProcessed, summary.filesSkipped, summary.filesLeftOut,
                                           summary.warnings, summary.tablePath, details,
                                           summary.diagnostics[DiagnosticPeriodGap].files);
  display->showFinished(end);
  display->waitForClose();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setMessageLocale();
  // Out of memory, a thread the system refuses, or any other exception on
  // this thread ends the program with its own message and status 1;
  // unwinding removes the temporary files. The texts of exhausted memory
  // are made first, since no more may be had once it is.
  using biomasse::RunStatus;
  namespace messages = biomasse::messages;
  const std::string outOfMemory = messages::statusText(RunStatus::exhausted(messages::runOutOfMemory())) + "\n";
  const std::string outOfResources = messages::statusText(RunStatus::exhausted(messages::runOutOfResources())) + "\n";
  try {
    return runProgram(argc, argv);
  } catch (const std::bad_alloc&) {
    biomasse::writeStandardError(outOfMemory);
    return 1;
  } catch (const std::system_error&) {
    biomasse::writeStandardError(outOfResources);
    return 1;
  } catch (const std::exception& e) {
    biomasse::writeStandardError(biomasse::messages::error(biomasse::messages::internalError(e.what())) + "\n");
    return 1;
  }
}
