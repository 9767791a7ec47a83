// The atomic writer: a CSV table (wide or long) written anew, with its
// description PATH.json. See table_sink.h.
#include <utility>

#include "build_info.h"
#include "output/csv_text.h"
#include "output/long_csv.h"
#include "output/wide_csv.h"
#include "run/messages.h"
#include "run/table_sinks.h"
#include "run/text_table_sink.h"

namespace biomasse {

namespace {

// The name of a path's last part (after the last "/" or "\\").
std::string lastPart(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class AtomicTableSink final : public TextTableSink {
 public:
  AtomicTableSink(TableFormat format, Precision precision, std::string path, const CsvTableForm& form)
      : TextTableSink(format, precision, form), path_(std::move(path)), descriptionPath_(path_ + ".json") {}
  ~AtomicTableSink() override { stopWriting(); }

  RunStatus open(SinkContext& context) override {
    context_ = &context;
    // The files as the earlier run left them: none of them is a tree list.
    for (const std::string& path : {path_, descriptionPath_}) {
      EntryInfo info = context.fs.inspect(path);
      if (info.kind == EntryKind::RegularFile && info.identity.known) files_.push_back(info.identity);
    }
    std::string error;
    if (!(table_ = context.fs.createAtomically(path_, &error))) {
      return RunStatus::output(messages::csvTableUncreatable(path_, error));
    }
    // The description is as private as the table.
    if (!(description_ = context.fs.createAtomically(descriptionPath_, path_, &error))) {
      table_.reset();
      return RunStatus::output(messages::descriptionUncreatable(descriptionPath_, error));
    }
    return RunStatus{};
  }

  std::vector<FileIdentity> files() const override { return files_; }
  std::string pathShown() const override { return context_->fs.absolutePath(path_); }
  bool buffersRows() const override { return true; }

  RunStatus begin() override {
    if (RunStatus status = writeText(csvHeaderLine(columns(), form_.dialect)); !status.ok()) return status;
    startWriting(*context_);
    return RunStatus{};
  }

  // Both made durable first; then, under the lock that other runs take for
  // the same, the old description goes, and the table and the new
  // description follow. So runs onto one path that end at once leave the pair
  // of one of them, and a crash between the renames leaves a table without
  // description, never one with another run's.
  RunStatus commit(const RunFacts& facts) override {
    std::string error;
    if (!table_->prepare(&error)) return RunStatus::output(messages::csvTableWriteFailed(path_, error));
    if (!(description_->write(renderTableDescription(describe(facts)), &error) && description_->prepare(&error))) {
      return RunStatus::output(messages::descriptionWriteFailed(descriptionPath_, error));
    }
    std::unique_ptr<ReplaceLock> lock = context_->fs.lockReplacing(path_, &error);
    if (!lock) {
      Interrupts& interrupts = context_->interrupts;
      if (int interrupt = interrupts.received()) {
        abandon();
        return RunStatus::interrupted(interrupts.exitStatus(interrupt),
                                      messages::csvInterrupted(interrupts.name(interrupt), path_));
      }
      context_->display.showMessage(messages::csvPairUnlockable(path_, error));
      ++context_->warnings;
    }
    if (!description_->removeReplaced(&error)) {
      return RunStatus::output(messages::descriptionWriteFailed(descriptionPath_, error));
    }
    if (!table_->commit(&error)) return RunStatus::output(messages::csvTableWriteFailed(path_, error));
    if (!description_->commit(&error))
      return RunStatus::output(messages::descriptionWriteFailed(descriptionPath_, error));
    return RunStatus{};
  }

  RunStatus interrupted(int interrupt, int64_t, int64_t) override {
    abandon();
    Interrupts& interrupts = context_->interrupts;
    return RunStatus::interrupted(interrupts.exitStatus(interrupt),
                                  messages::csvInterrupted(interrupts.name(interrupt), path_));
  }

  // The temporary files go; the paths keep what they held.
  void abandon() override {
    table_.reset();
    description_.reset();
  }

 protected:
  RunStatus writeText(std::string_view text) override {
    std::string error;
    if (table_->write(text, &error)) return RunStatus{};
    return RunStatus::output(messages::csvTableWriteFailed(path_, error));
  }

 private:
  const std::vector<CsvColumn>& columns() const { return csvTableColumns(format_, form_.perHectare); }

  TableDescription describe(const RunFacts& facts) const {
    TableDescription description;
    bool wide = format_ == TableFormat::Csv;
    description.name = wide ? "biomasse-breit" : "biomasse-lang";
    description.title = messages::csvTableTitle(wide);
    description.path = lastPart(path_);
    description.columns = columns();
    description.primaryKey = {"Datei", "Periode"};
    if (!wide) description.primaryKey.insert(description.primaryKey.end(), {"Gruppe", "Baeume", "Teil"});
    const LocalDateTime& t = facts.startedAt;
    description.startedAt = LocalTime{t.year, t.month, t.day, t.hour, t.minute, t.second, t.utcOffsetMinutes};
    description.dataDir = facts.dataDir;
    description.version = build::Version;
    description.precision = facts.precision == Precision::Double ? "double" : "legacy";
    description.format = wide ? "csv" : "long";
    description.filesProcessed = facts.filesProcessed;
    description.filesSkipped = facts.filesSkipped;
    description.rows = facts.rowsWritten;
    description.skipped = facts.skipped;
    description.withoutTreeLines = facts.withoutTreeLines;
    description.periodGaps = facts.periodGaps;
    description.maxFiles = facts.maxFiles;
    description.filesLeftOut = facts.filesLeftOut;
    description.dialect = form_.dialect;
    description.perHectare = form_.perHectare;
    return description;
  }

  const std::string path_;
  const std::string descriptionPath_;
  SinkContext* context_ = nullptr;
  std::vector<FileIdentity> files_;
  std::unique_ptr<AtomicFile> table_, description_;
};

}  // namespace

std::unique_ptr<TableSink> makeAtomicTableSink(TableFormat format, Precision precision, const std::string& path,
                                               const CsvTableForm& form) {
  return std::make_unique<AtomicTableSink>(format, precision, path, form);
}

}  // namespace biomasse
