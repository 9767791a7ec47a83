// Every text the run shows the user, in one place. UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "display/display.h"
#include "input/area_table.h"
#include "output/result_table_reader.h"
#include "platform/file_system.h"
#include "run/file_rows.h"
#include "run/output_check.h"
#include "run/run_status.h"

namespace biomasse::messages {

// The data directory as given, as absolute path, and the system's reason; for
// the default directory also where the program looked and how to start it.
std::string dataDirUnreadable(const std::string& dir, const std::string& absolute, const std::string& reason);
std::string resultFileUnopenable(const std::string& path, const std::string& reason);
std::string resultFileWriteFailed(const std::string& path, const std::string& reason);
std::string resultFileCloseFailed(const std::string& path, const std::string& reason);
std::string resultFileBusy(const std::string& path);
std::string resultFileUnlockable(const std::string& path, const std::string& reason);
// The table's path no longer names the file the run writes to (reason: the
// system's, when check is PathCheck::Failed).
std::string resultFileLost(const std::string& path, PathCheck check, const std::string& reason);
// Warning: the table's last byte was no line end; one is written before the header.
std::string resultFileWithoutLineEnd(const std::string& path);
// How the report names the table when it went to standard output.
std::string standardOutputName();
// The run was ended by a signal: filesDone of fileCount files have all their
// rows in the table; wroteLines tells whether the run wrote anything at all.
std::string interrupted(const std::string& signal, int64_t filesDone, int64_t fileCount, bool wroteLines);

std::string skippedDirectory(const std::string& path);
std::string skippedDanglingLink(const std::string& path);
std::string skippedNotRegular(const std::string& path);
std::string skippedUnreadable(const std::string& path, const std::string& reason);
std::string skippedVanished(const std::string& path, const std::string& reason);
// An entry whose first line is a table's header: an earlier run's output,
// no tree list; and the short reason for the log, report and description.
std::string skippedTable(const std::string& path);
std::string tableReason();
std::string passedOverLines(const std::string& path, int64_t count, int64_t firstLine);
std::string noInputFiles(const std::string& dir);
// leftOut: the tree lists beyond the first maxFiles.
std::string moreFilesThanMaximum(const std::string& dir, int64_t maxFiles, int64_t leftOut);
// Files whose rows carry the same plot name (UTF-8), and the count of such
// names beyond those shown.
std::string samePlotName(const std::string& plotName, const std::vector<std::string>& paths);
std::string moreSamePlotNames(int64_t names);
// An output that lies in the data directory, where the next run reads it.
std::string logInsideDataDir(const std::string& path, const std::string& dir);
std::string reportInsideDataDir(const std::string& path, const std::string& dir);
std::string tableInsideDataDir(const std::string& path, const std::string& dir);
std::string treesInsideDataDir(const std::string& path, const std::string& dir);

// Usage errors (without "Fehler im Aufruf: ") of outputs that would destroy
// another output or an input: how the messages name an output ("--log",
// "-o", ...), two outputs naming one file, an output onto an entry of the
// data directory, a table onto a file there that is no table.
std::string outputName(OutputRole role);
std::string outputsCollide(OutputRole first, OutputRole second, const std::string& path);
// inputPath: the entry of the data directory the output's path reaches
// (named when it is another name than path).
std::string outputOntoInput(OutputRole role, const std::string& path, const std::string& inputPath,
                            const std::string& dir);
std::string tableOntoTreeList(OutputRole role, const std::string& path, const std::string& inputPath,
                              const std::string& dir);
// A table of the other format at the table's path: a CSV table onto a legacy
// table (csvOntoLegacy), or legacy rows onto a CSV table.
std::string tableOfOtherFormat(OutputRole role, const std::string& path, bool csvOntoLegacy);

// The diagnostics part is left out when nothing was found.
std::string summary(int64_t files, int64_t skipped, int64_t rows, int64_t warnings, const std::string& seconds,
                    const std::array<DiagnosticTotal, DiagnosticKindCount>& diagnostics = {});

// The window's end screen below "Fertig...": files processed, skipped and
// left out beyond maxFiles (these two when there are any), and warnings (and
// of them the files with a gap between periods) on one line; where the table
// went; where the details are (details: a path, or one of the places below).
// The counts fit the window's 82 columns up to six-digit numbers.
std::vector<std::string> endScreenOutcome(int64_t files, int64_t skipped, int64_t leftOut, int64_t warnings,
                                          const std::string& table, const std::string& details, int64_t gapFiles = 0);
std::string detailsInTerminal();
std::string detailsOnStandardError();
std::string detailsNowhere();

// --- The protocol of a run without a console (run/transcript.h) ---
// Its first line.
std::string protocolHeading(const std::string& version, const std::string& dateTime, const std::string& dataDir);
// Where the table went.
std::string protocolTable(const std::string& table);
// The tree lists left out beyond maxFiles, one line each: all of them up to
// ProtocolLeftOutNamed, else that many and a line with the count of the rest.
constexpr size_t ProtocolLeftOutNamed = 100;
std::vector<std::string> protocolLeftOut(const std::vector<std::string>& paths, int64_t maxFiles);
// The protocol could be written in none of the places (path, the system's
// reason); the table is complete all the same.
std::string protocolWriteFailed(const std::vector<std::pair<std::string, std::string>>& tried);
// The end screen's details when no protocol could be written.
std::string detailsNoProtocol();

// Input diagnostics: the warning line for one file and kind (lineCount: the
// file's lines), a file's short reason for being skipped, the line after the
// capped warnings of a kind, and the kind's name in the log and the report.
// legacyRows: the table has a file's eleven rows whatever it holds (the
// legacy table); a CSV table or a table in memory has none for a file
// without tree lines.
std::string diagnostic(DiagnosticKind kind, const std::string& path, const Diagnostic& found, int64_t lineCount,
                       bool legacyRows = true);
std::string moreDiagnostics(DiagnosticKind kind, int64_t files, const std::string& logPath);
std::string diagnosticKindName(DiagnosticKind kind);
std::string skipReason(EntryKind kind, const std::string& reason);
std::string vanishedReason(const std::string& reason);
// The reason for an entry that is no longer a regular file when its turn comes.
std::string notRegularFile();
// The log's or report's file cannot be created at the start of the run.
std::string logUncreatable(const std::string& path, const std::string& reason);
std::string reportUncreatable(const std::string& path, const std::string& reason);
std::string logWriteFailed(const std::string& path, const std::string& reason);
std::string reportWriteFailed(const std::string& path, const std::string& reason);

// The CSV table (--format csv or long), its description FILE.json and the
// per-tree file (--trees): cannot be created at the start, or writing them
// failed (the earlier file at the path stays as it was).
std::string csvTableUncreatable(const std::string& path, const std::string& reason);
std::string csvTableWriteFailed(const std::string& path, const std::string& reason);
std::string descriptionUncreatable(const std::string& path, const std::string& reason);
std::string descriptionWriteFailed(const std::string& path, const std::string& reason);
std::string treesUncreatable(const std::string& path, const std::string& reason);
std::string treesWriteFailed(const std::string& path, const std::string& reason);
// A tree list read a second time for its per-tree rows gave other rows than
// the first time: it was changed during the run.
std::string inputChangedDuringRun(const std::string& path);
// A CSV table was interrupted: the earlier file stays.
std::string csvInterrupted(const std::string& signal, const std::string& path);
// The CSV table and its description cannot be put in place under the lock
// between runs (a warning: they are put in place without it).
std::string csvPairUnlockable(const std::string& path, const std::string& reason);
// A tree list could not be opened or read because the process or the system
// ran out of file descriptors or memory: the run ends (the file is not bad).
std::string inputResourcesExhausted(const std::string& path, const std::string& reason, int64_t filesDone,
                                    int64_t fileCount);
// The title of the description FILE.json of a wide or long CSV table.
std::string csvTableTitle(bool wide);

// Converting a result table (--convert-table): a line not taken (why, from
// the reader), the line after the warnings shown, the table cannot be read
// or holds no header line, and the closing line.
std::string tableLineNotTaken(const std::string& path, const TableLineIssue& issue);
std::string moreTableLinesNotTaken(int64_t lines);
std::string tableUnreadable(const std::string& path, const std::string& reason);
std::string noResultTable(const std::string& path);
std::string tableConverted(const std::string& path, int64_t rows, int64_t runs, int64_t linesNotTaken);
// The CSV cannot be created or written; an earlier file at the path stays.
std::string conversionUnwritable(const std::string& path, const std::string& reason);
std::string convertNeedsOutput();

// A run whose table is kept in memory (the R package): its name in
// messages, the interrupt from the user, and the run so ended.
std::string inMemoryTableName();
std::string userInterruptName();
std::string inMemoryRunInterrupted(const std::string& interrupt, int64_t filesDone, int64_t fileCount);

// Usage errors of the outputs' options (without "Fehler im Aufruf: ").
std::string formatNeedsOutput(const std::string& format);
// What --carbon-fraction accepts, for usageBadValue.
std::string usageFraction();

// The plots' areas and the CSV dialect: what --flaeche accepts, the usage
// error of both kinds of areas (without "Fehler im Aufruf: "), and the
// warnings for areas or a dialect that no output of the run shows.
std::string usageArea();
std::string areaOptionsTogether();
std::string areasWithoutOutput();
std::string dialectWithoutCsv();
// The area table (--flaechen) before the run: it cannot be read, one of its
// problems (with its line), all the problems the reader kept (one a line,
// then how many more), the files of the run it has no area for (their
// paths, the first few named), and the warning for its rows that no file of
// the run takes (the first of them named with their lines).
std::string areaTableUnreadable(const std::string& path, const std::string& reason);
std::string areaProblem(const std::string& path, const AreaProblem& problem);
std::string areaProblems(const std::string& path, const AreaTableReader& table);
std::string areasMissing(const std::string& tablePath, const std::vector<std::string>& filePaths);
std::string areasUnused(const std::string& tablePath, int64_t rows, const std::vector<UnusedAreaRow>& firstRows);
// The run or the conversion of a table ran out of memory.
std::string runOutOfMemory();
std::string runOutOfResources();
std::string internalError(const std::string& what);
std::string conversionOutOfMemory(const std::string& tablePath);

// The progress window cannot be opened (without the "Fehler: " prefix), and
// the warning when its connection is lost during the run.
std::string windowUnavailable(const WindowFailure& failure);
std::string windowConnectionLost();
// The labels of the window and the status line, and windowConnectionLost().
DisplayTexts displayTexts();

// The texts of --help: the description before the options, the examples and
// exit statuses after them, the help formatter's labels (English label, text),
// the options' group, the names of their values, and one text per option.
struct HelpTexts {
  std::string description, footer;
  std::vector<std::pair<std::string, std::string>> labels;
  std::string group;
  std::string directoryValue, fileValue, numberValue, modeValue, formatValue, fractionValue, areaValue;
  std::string help, version, dataDir, output, maxFiles, precision, jobs, log, report, format, trees, carbonFraction,
      display, closeWhenDone, quiet, convertTable, plotArea, areas, csvDialect;
};
const HelpTexts& helpTexts();

// An error line: "Fehler: " and the text.
std::string error(const std::string& text);
// A status as standard error, the window and the protocol show it: each line
// of a failure after "Fehler: ", a usage error after "Fehler im Aufruf: " and
// followed by the hint to --help, an interrupt's text as it is; empty for an
// ok status.
std::string statusText(const RunStatus& status);

// The terminal's status line after filesDone of fileCount files, elapsedMs
// into the run: the file number and the total, the run time, the progress in
// percent (one decimal, 100.0 only when every file is done) and, after the
// first second, the time left.
std::string statusLine(int64_t filesDone, int64_t fileCount, double elapsedMs);

// Usage errors: the text after usagePrefix(), and the hint after it.
std::string usagePrefix();
std::string usageHelpHint();
std::string usageOneOf(const std::vector<std::string>& words);  // "auto, window, terminal oder none"
std::string usageWholeNumber(int64_t min, int64_t max);
std::string usageFileName(bool dashIsStandardOutput);
std::string usageBadValue(const std::string& option, const std::string& accepts, const std::string& value);
// An option given to an action that would ignore it (without "Fehler im
// Aufruf: "): the option, the action ("--convert-table", or the run's name),
// and the options the action takes. The help's addition to --convert-table
// naming what it takes.
std::string usageOptionIgnored(const std::string& option, const std::string& action,
                               const std::vector<std::string>& taken);
std::string runActionName();
std::string helpConversionTakes(const std::vector<std::string>& taken);
std::string usageMissingValue(const std::string& option, const std::string& accepts);
std::string usageRepeated(const std::string& option);
std::string usageFlagWithValue(const std::string& option);
std::string usageUnknownOption(const std::string& argument);
std::string usageTooManyArguments(const std::string& dataDir, const std::vector<std::string>& extra);
std::string usageUnreadable();

// A library caller's run (src/embed: the R package, the Python module): a
// warning as the display shows it without its "Warnung: ", out of memory, no thread for the run, and the areas given by
// name (argument: the argument's name; entry: 1-based).
std::string withoutWarningPrefix(const std::string& text);
std::string outOfMemory();
std::string threadUnstartable(const std::string& reason);
std::string areasByNameEmpty(const std::string& argument);
std::string areaNameEmpty(const std::string& argument, int64_t entry);
std::string areaNameLineBreak(const std::string& argument, int64_t entry);
std::string areaNameRepeated(const std::string& argument, const std::string& name);
std::string areaOfNameBad(const std::string& argument, const std::string& name, const std::string& value);

// Outputs by what they reach (run/output_check.h): usage errors of an
// output that leads through a loop of links or through
// a link in a shared sticky folder that is not followed, or that is the area
// table; the error of an output that, once opened, reached an input (a link
// changed since the check); and the note of a stale temporary file removed.
std::string outputLinkLoop(OutputRole role, const std::string& path);
std::string outputThroughSharedLink(OutputRole role, const std::string& path, const std::string& link, bool dangling);
std::string outputOntoAreaTable(OutputRole role, const std::string& path, const std::string& areasPath);
std::string openedOutputIsInput(OutputRole role, const std::string& path, const std::string& inputPath);
std::string staleTemporaryRemoved(const std::string& path);
std::string staleTemporaryKind();

// A gap between a plot's periods (run/period_gaps.h): the warning naming the
// periods missing (ascending) and the first counted line after the first gap,
// the text of the log's and report's "Hinweis" column, and the note on the
// window's warnings line (files: the files with a gap; "" for none).
std::string periodGapWarning(const std::string& path, const std::vector<int>& periods, int64_t lineAfter);
std::string periodGapNote(const std::vector<int>& periods);
std::string periodGapOutcome(int64_t files);

// The Python module (python/): the one warning of tree_biomass for the trees
// it gives no values (their species no group 1 to 9, or an input NaN;
// firstWithout the index of the first) and those whose equations give no
// finite value (firstNonFinite the first); empty when there are none. A
// Python argument that takes none of the values it names (what: "format",
// accepts: usageOneOf(...)); value as Python's repr() shows it.
std::string pythonTreesWithoutValues(int64_t invalidSpecies, int64_t missing, int64_t firstWithout, int64_t nonFinite,
                                     int64_t firstNonFinite);
std::string pythonBadArgument(const std::string& name, const std::string& accepts, const std::string& value);
// What an argument of the module takes, for pythonBadArgument: "path",
// "areas", "areas_frame", "number", "numbers", "text", "jobs".
std::string pythonAccepted(const std::string& what);
// A DataFrame's columns as pythonBadArgument names them: "3 Spalten (a, b, c)".
std::string pythonFrameColumns(const std::vector<std::string>& names);
// tree_biomass's three arrays have shapes that do not broadcast to one.
std::string pythonShapesDiffer(const std::string& species, const std::string& d, const std::string& h);

}  // namespace biomasse::messages
