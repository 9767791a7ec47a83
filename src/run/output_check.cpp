#include "run/output_check.h"

#include <memory>
#include <optional>

#include "output/table_header.h"
#include "platform/path_text.h"
#include "run/messages.h"

namespace biomasse {

namespace {

bool isTableRole(OutputRole role) { return role == OutputRole::Table || role == OutputRole::DefaultTable; }

// What tells two outputs apart: the identity of a file that is there, the
// normal path of one that is not.
struct OutputKey {
  FileIdentity identity;  // known: the file exists
  std::string normalPath;
  bool operator==(const OutputKey& other) const {
    return identity.known || other.identity.known ? identity == other.identity : normalPath == other.normalPath;
  }
};

bool exists(const EntryInfo& info) {
  return info.identity.known && (info.kind == EntryKind::RegularFile || info.kind == EntryKind::Unreadable ||
                                 info.kind == EntryKind::Directory);
}

// What the file at path starts as: Empty, one of this program's tables, or
// None. A file that cannot be read counts as empty (opening it to write says
// what is wrong).
enum class Found { Empty, None, Legacy, Csv };
Found foundAt(FileSystem& fs, const std::string& path) {
  std::string error;
  FailureKind kind = FailureKind::File;
  std::unique_ptr<ReadableFile> file = fs.openForReading(path, &error, &kind);
  if (!file) return Found::Empty;
  char bytes[TableHeaderProbeBytes];
  size_t have = 0;
  while (have < sizeof bytes) {
    int64_t n = file->read(bytes + have, sizeof bytes - have, &error, &kind);
    if (n < 0) return Found::Empty;
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  if (have == 0) return Found::Empty;
  switch (tableKindOf(std::string_view(bytes, have))) {
    case TableKind::Legacy:
      return Found::Legacy;
    case TableKind::Csv:
      return Found::Csv;
    case TableKind::None:
      break;
  }
  return Found::None;
}

bool isEmptyOrTable(FileSystem& fs, const std::string& path) { return foundAt(fs, path) != Found::None; }

// A table of the other format at the table's path: a CSV table would replace
// a legacy table's runs, legacy rows would be appended to a CSV table.
bool ofOtherFormat(TableFormat format, Found found) {
  return format == TableFormat::Legacy ? found == Found::Csv : found == Found::Legacy;
}

}  // namespace

std::vector<OutputFile> outputFilesOf(const RunOptions& options, const std::string& tablePath) {
  std::vector<OutputFile> outputs;
  outputs.push_back(
      {options.outputPath.empty() ? OutputRole::DefaultTable : OutputRole::Table, tablePath, options.format});
  if (options.format != TableFormat::Legacy && tablePath != "-") {
    outputs.push_back({OutputRole::Description, tablePath + ".json"});
  }
  if (!options.treesPath.empty()) outputs.push_back({OutputRole::Trees, options.treesPath});
  if (!options.logPath.empty()) outputs.push_back({OutputRole::Log, options.logPath});
  if (!options.reportPath.empty()) outputs.push_back({OutputRole::Report, options.reportPath});
  return outputs;
}

std::string checkOutputs(FileSystem& fs, const std::string& dataDir, const std::vector<OutputFile>& outputs) {
  const EntryInfo dataDirInfo = fs.inspect(dataDir);
  const FileIdentity dataDirIdentity = dataDirInfo.kind == EntryKind::Directory ? dataDirInfo.identity : FileIdentity{};
  const FileIdentity defaultTable = fs.inspect(fs.joinPath(dataDir, ResultFileName)).identity;
  std::vector<std::pair<const OutputFile*, OutputKey>> checked;
  std::optional<bool> tableMayBeInput;  // the table's verdict, which its description shares
  for (const OutputFile& output : outputs) {
    if (output.path == "-") continue;
    EntryInfo info = fs.inspect(output.path);
    if (info.kind == EntryKind::Other) continue;  // a device or FIFO: nothing there to destroy
    OutputKey key{exists(info) ? info.identity : FileIdentity{}, fs.normalPath(output.path)};
    for (const auto& [earlier, earlierKey] : checked) {
      if (earlierKey == key) return messages::outputsCollide(earlier->role, output.role, output.path);
    }
    checked.push_back({&output, key});
    bool isInput = false;
    if (key.identity.known && dataDirIdentity.known) {
      FileIdentity parent = fs.inspect(parentDirectory(key.normalPath)).identity;
      isInput = parent.known && parent == dataDirIdentity;
    }
    if (isTableRole(output.role)) {
      // The default table is read by nothing here: only -o can be a CSV table.
      bool named = output.role == OutputRole::Table && info.kind == EntryKind::RegularFile;
      Found found = named ? foundAt(fs, output.path) : Found::Empty;
      if (ofOtherFormat(output.format, found)) {
        return messages::tableOfOtherFormat(output.role, output.path, output.format != TableFormat::Legacy);
      }
      // The default table is the table whatever it holds (a run cut short
      // may have left it anywhere); another one must be a table already.
      tableMayBeInput = !isInput || output.role == OutputRole::DefaultTable || key.identity == defaultTable ||
                        found != Found::None;
      if (!*tableMayBeInput) return messages::tableOntoTreeList(output.role, output.path, dataDir);
      continue;
    }
    if (!isInput) continue;
    if (output.role == OutputRole::Description && tableMayBeInput.value_or(true)) continue;
    // A per-tree file of an earlier run is no input either.
    if (output.role == OutputRole::Trees && isEmptyOrTable(fs, output.path)) continue;
    return messages::outputOntoInput(output.role, output.path, dataDir);
  }
  return std::string();
}

}  // namespace biomasse
