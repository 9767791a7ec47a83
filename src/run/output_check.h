// The run's outputs checked against each other and against the run's inputs
// before any of them is opened, so that no output destroys another or an
// input; and checked once more when they are open, before the first byte.
//
// What decides is the file a write would reach (FileSystem::locateOutput):
// every link on the way followed as the system follows it, then the identity
// of what is there, or for a name not there yet the identity of its folder
// and the name. So hard links, bind mounts, links and ".." after a link, and
// standard output redirected onto a file ("-", /dev/stdout, /proc/self/fd/1)
// are all caught. Devices, FIFOs, pipes and terminals collide with nothing:
// writing to them destroys no file.
//
// Rules: the table (-o, or DATA_DIR/Zdatei_schreiben.txt), the CSV table's
// description (-o + ".json"), --trees, --log and --report must be distinct
// files, and none may be an input: an entry of the data directory (as the
// listing found it), the area table, or the table --convert-table reads.
// Excepted are the table (and its description with it) when it is the
// default table, empty or already one of this program's tables
// (output/table_header.h), and the per-tree file when it is empty or such a
// table: those the run skips as input. An output that leads through a loop
// of links, or through a link in a shared sticky folder that the system would
// not follow, is refused too. (A directory is found when the outputs are
// opened, before the table is touched.) Whatever the directory,
// a CSV table is not written over a result table of the legacy format (it
// would replace every earlier run), and legacy rows are not appended to a
// CSV table.
//
// checkOutputs only looks and reads; it creates, opens for writing and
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

// A file the run reads: an entry of the data directory (a tree list, or
// whatever else the listing found), the area table, or the table
// --convert-table reads.
enum class InputKind { DataDirEntry, AreaTable, ConvertedTable };

struct InputFile {
  std::string path;
  FileIdentity identity;
  InputKind kind = InputKind::DataDirEntry;
};

// The files the run with these options writes, "-" included; tablePath is
// the table's path (the default one when -o is not given).
std::vector<OutputFile> outputFilesOf(const RunOptions& options, const std::string& tablePath);

// Empty when the outputs may be written; otherwise the usage error's German
// text (without messages::usagePrefix()) naming both options (or the
// option and the input) and the path. inputs: the entries of dataDir and
// the other files the run reads.
std::string checkOutputs(FileSystem& fs, const std::string& dataDir, const std::vector<InputFile>& inputs,
                         const std::vector<OutputFile>& outputs);

// An output as opened: the file its writes reach now (that it appends to, or
// that its commit replaces; unknown for a new one).
struct OpenedOutput {
  OutputRole role;
  std::string path;
  FileIdentity opened;
};

// Empty when no open output reaches an input other than the files the check
// passed (passed: checkedIdentity of each output); otherwise the German
// error text. So a link changed between the check and the open is caught.
std::string checkOpenedOutputs(const std::vector<InputFile>& inputs, const std::vector<FileIdentity>& passed,
                               const std::vector<OpenedOutput>& outputs);

// What checkOutputs finds at an output's path: the identity of the file
// there (unknown when none).
FileIdentity checkedIdentity(FileSystem& fs, const std::string& path);

}  // namespace biomasse
