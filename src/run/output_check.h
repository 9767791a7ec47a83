// The run's outputs checked against each other and against the data
// directory before any of them is opened, so that no output destroys another
// or an input.
//
// Rules: the table (-o, or DATA_DIR/Zdatei_schreiben.txt), the CSV table's
// description (-o + ".json"), --trees, --log and --report must be distinct
// files, and none may be an entry of the data directory, except the table
// (and its description with it) when it is the default table, empty or
// already one of this program's tables (output/table_header.h), and the
// per-tree file when it is empty or such a table: those the run skips as
// input.
// Files that exist are compared by identity (FileSystem::inspect), files not
// there yet by FileSystem::normalPath. "-" (standard output) and outputs that
// are no regular files (devices such as /dev/null, FIFOs) collide with
// nothing: writing to them destroys no file.
// Whatever the directory, a CSV table is not written over a result table of
// the legacy format (it would replace every earlier run), and legacy rows are
// not appended to a CSV table.
//
// checkOutputs only inspects and reads; it creates, opens for writing and
// changes nothing. Thread-safety: as the FileSystem it is given.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "run/batch.h"

namespace biomasse {

// ConvertedTable: the table --convert-table reads, which its -o must not be.
enum class OutputRole { Table, DefaultTable, Description, Trees, Log, Report, ConvertedTable };

struct OutputFile {
  OutputRole role;
  std::string path;
  TableFormat format = TableFormat::Legacy;  // the table's (Table and DefaultTable)
};

// The files the run with these options writes, "-" included; tablePath is
// the table's path (the default one when -o is not given).
std::vector<OutputFile> outputFilesOf(const RunOptions& options, const std::string& tablePath);

// Empty when the outputs may be written; otherwise the usage error's German
// text (without messages::usagePrefix()) naming both options and the path.
std::string checkOutputs(FileSystem& fs, const std::string& dataDir, const std::vector<OutputFile>& outputs);

}  // namespace biomasse
