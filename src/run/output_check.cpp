#include "run/output_check.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "output/table_header.h"
#include "run/messages.h"

namespace biomasse {

namespace {

bool isTableRole(OutputRole role) { return role == OutputRole::Table || role == OutputRole::DefaultTable; }

// What tells two outputs apart: the identity of what is there, or for a
// name not there yet its folder's identity and the name.
struct OutputKey {
  OutputPlace place;
  bool operator==(const OutputKey& other) const {
    const OutputPlace& a = place;
    const OutputPlace& b = other.place;
    if (a.kind == OutputKind::New || b.kind == OutputKind::New) {
      return a.kind == b.kind && a.folder.known && a.folder == b.folder && a.name == b.name;
    }
    return a.identity.known && a.identity == b.identity;
  }
};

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

const InputFile* inputWith(const std::vector<InputFile>& inputs, const FileIdentity& identity) {
  if (!identity.known) return nullptr;
  for (const InputFile& input : inputs) {
    if (input.identity.known && input.identity == identity) return &input;
  }
  return nullptr;
}

// An input with that identity other than the entry at path.
const InputFile* otherEntryWith(const std::vector<InputFile>& inputs, const FileIdentity& identity,
                                const std::string& path) {
  for (const InputFile& input : inputs) {
    if (input.identity.known && input.identity == identity && input.path != path) return &input;
  }
  return nullptr;
}

// Why an output cannot be written whatever the other outputs are, or "".
std::string refusalOf(const OutputFile& output, const OutputPlace& place) {
  switch (place.kind) {
    case OutputKind::Loop:
      return messages::outputLinkLoop(output.role, output.path);
    case OutputKind::SharedLink:
      return messages::outputThroughSharedLink(output.role, output.path, place.link, place.dangling);
    case OutputKind::Directory:  // opening it says so, before the table is touched
    case OutputKind::File:
    case OutputKind::New:
    case OutputKind::Special:
    case OutputKind::Unreachable:
      break;
  }
  return std::string();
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

FileIdentity checkedIdentity(FileSystem& fs, const std::string& path) {
  OutputPlace place = fs.locateOutput(path);
  return place.kind == OutputKind::File ? place.identity : FileIdentity{};
}

std::string checkOutputs(FileSystem& fs, const std::string& dataDir, const std::vector<InputFile>& inputs,
                         const std::vector<OutputFile>& outputs) {
  const std::string defaultTablePath = dataDir.empty() ? std::string() : fs.joinPath(dataDir, ResultFileName);
  const FileIdentity defaultTable = dataDir.empty() ? FileIdentity{} : fs.inspect(defaultTablePath).identity;
  // The table --convert-table reads is an input like any other (the inputs
  // are copied only then: a data directory may list a hundred thousand).
  std::vector<InputFile> withConverted;
  for (const OutputFile& output : outputs) {
    if (output.role != OutputRole::ConvertedTable) continue;
    EntryInfo info = fs.inspect(output.path);
    if (!info.identity.known) continue;
    if (withConverted.empty()) withConverted = inputs;
    withConverted.push_back({output.path, info.identity, InputKind::ConvertedTable});
  }
  const std::vector<InputFile>& allInputs = withConverted.empty() ? inputs : withConverted;
  std::vector<std::pair<const OutputFile*, OutputKey>> checked;
  std::optional<bool> tableMayBeInput;  // the table's verdict, which its description shares
  for (const OutputFile& output : outputs) {
    if (output.role == OutputRole::ConvertedTable) continue;
    OutputKey key{fs.locateOutput(output.path)};
    if (std::string refusal = refusalOf(output, key.place); !refusal.empty()) return refusal;
    // A device, FIFO or terminal: nothing there to destroy. A way that
    // cannot be followed: opening it says why.
    if (key.place.kind == OutputKind::Special || key.place.kind == OutputKind::Unreachable) continue;
    for (const auto& [earlier, earlierKey] : checked) {
      if (earlierKey == key) return messages::outputsCollide(earlier->role, output.role, output.path);
    }
    checked.push_back({&output, key});
    const InputFile* input = key.place.kind == OutputKind::File ? inputWith(allInputs, key.place.identity) : nullptr;
    if (input && input->kind == InputKind::ConvertedTable) {
      return messages::outputsCollide(OutputRole::ConvertedTable, output.role, output.path);
    }
    if (input && input->kind == InputKind::AreaTable) {
      return messages::outputOntoAreaTable(output.role, output.path, input->path);
    }
    const bool isInput = input != nullptr;
    if (isTableRole(output.role)) {
      // The default table is the table whatever it holds (a run cut short
      // may have left it anywhere), unless it is a second name of another
      // entry (a link to a tree list): then it is that file. Another table
      // must be a table already.
      const InputFile* other = isInput ? otherEntryWith(allInputs, key.place.identity, defaultTablePath) : nullptr;
      const bool theDefaultTable = (output.role == OutputRole::DefaultTable || key.place.identity == defaultTable) &&
                                   other == nullptr;
      // The default table is read by nothing here: only -o can be a CSV table.
      bool named = key.place.kind == OutputKind::File && (output.role == OutputRole::Table || !theDefaultTable);
      // Standard output is read back by the input's name: onto an empty file
      // (one the shell has just created) or a table it may go, onto a tree
      // list not.
      Found found = !named               ? Found::Empty
                    : output.path != "-" ? foundAt(fs, output.path)
                    : isInput            ? foundAt(fs, input->path)
                                         : Found::None;
      if (ofOtherFormat(output.format, found)) {
        return messages::tableOfOtherFormat(output.role, output.path, output.format != TableFormat::Legacy);
      }
      tableMayBeInput = !isInput || theDefaultTable || found != Found::None;
      if (!*tableMayBeInput) {
        return messages::tableOntoTreeList(output.role, output.path, (other ? other : input)->path, dataDir);
      }
      continue;
    }
    if (!isInput) continue;
    if (output.role == OutputRole::Description && tableMayBeInput.value_or(true)) continue;
    // A per-tree file of an earlier run is no input either.
    if (output.role == OutputRole::Trees && isEmptyOrTable(fs, output.path)) continue;
    return messages::outputOntoInput(output.role, output.path, input->path, dataDir);
  }
  return std::string();
}

std::string checkOpenedOutputs(const std::vector<InputFile>& inputs, const std::vector<FileIdentity>& passed,
                               const std::vector<OpenedOutput>& outputs) {
  for (const OpenedOutput& output : outputs) {
    if (!output.opened.known || std::find(passed.begin(), passed.end(), output.opened) != passed.end()) continue;
    if (const InputFile* input = inputWith(inputs, output.opened)) {
      return messages::openedOutputIsInput(output.role, output.path, input->path);
    }
  }
  return std::string();
}

}  // namespace biomasse
