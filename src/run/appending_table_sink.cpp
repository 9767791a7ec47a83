// The appender: the earlier program's table (or any format onto standard
// output), appended to under an exclusive lock. See table_sink.h.
#include <utility>

#include "output/csv_text.h"
#include "output/long_csv.h"
#include "output/result_table.h"
#include "output/wide_csv.h"
#include "run/messages.h"
#include "run/table_sinks.h"
#include "run/text_table_sink.h"

namespace biomasse {

namespace {

class AppendingTableSink final : public TextTableSink {
 public:
  AppendingTableSink(TableFormat format, Precision precision, std::string path, const CsvTableForm& form)
      : TextTableSink(format, precision, form), path_(std::move(path)) {}
  ~AppendingTableSink() override { stopWriting(); }

  RunStatus open(SinkContext& context) override {
    context_ = &context;
    std::string error;
    table_ = context.fs.openForAppending(path_, &error);
    if (!table_) return RunStatus::output(messages::resultFileUnopenable(path_, error));
    if (format_ != TableFormat::Legacy) return RunStatus{};  // CSV onto standard output: nothing to lock
    return lock();
  }

  std::vector<FileIdentity> files() const override {
    if (table_ && table_->isRegularFile() && table_->identity().known) return {table_->identity()};
    return {};
  }

  std::string pathShown() const override {
    return path_ == "-" ? messages::standardOutputName() : context_->fs.absolutePath(path_);
  }

  bool buffersRows() const override { return table_->isRegularFile(); }

  RunStatus begin() override {
    if (RunStatus lost = checkPath(); !lost.ok()) return lost;
    std::string header;
    if (format_ == TableFormat::Legacy) {
      header = lineEndRepair();
      header += headerLine();
    } else {
      header = csvHeaderLine(csvTableColumns(format_, form_.perHectare), form_.dialect);
    }
    if (RunStatus status = append(header); !status.ok()) return status;
    startWriting(*context_);
    return RunStatus{};
  }

  RunStatus commit(const RunFacts&) override {
    if (RunStatus lost = checkPath(); !lost.ok()) return lost;
    std::string error;
    if (!table_->sync(&error) || !table_->close(&error)) {
      return RunStatus::output(messages::resultFileCloseFailed(path_, error));
    }
    return RunStatus{};
  }

  RunStatus interrupted(int interrupt, int64_t filesProcessed, int64_t fileCount) override {
    std::string ignored;
    table_->close(&ignored);
    Interrupts& interrupts = context_->interrupts;
    return RunStatus::interrupted(interrupts.exitStatus(interrupt),
                                  messages::interrupted(interrupts.name(interrupt), filesProcessed, fileCount, true));
  }

  void abandon() override {
    std::string ignored;
    if (table_ && table_->sync(&ignored)) table_->close(&ignored);
  }

 protected:
  RunStatus writeText(std::string_view text) override {
    if (RunStatus lost = checkPath(); !lost.ok()) return lost;
    return append(text);
  }

 private:
  // Waits for the lock while another run holds it, saying so.
  RunStatus lock() {
    std::string error;
    LockStatus lock = table_->lock(false, &error);
    if (lock == LockStatus::Busy) {
      context_->display.showMessage(messages::resultFileBusy(path_));
      lock = table_->lock(true, &error);
    }
    switch (lock) {
      case LockStatus::Locked:
      case LockStatus::Busy:
        break;
      case LockStatus::Failed:
        context_->display.showMessage(messages::resultFileUnlockable(path_, error));
        ++context_->warnings;
        break;
      case LockStatus::Interrupted: {
        Interrupts& interrupts = context_->interrupts;
        int interrupt = interrupts.received();
        return RunStatus::interrupted(interrupts.exitStatus(interrupt),
                                      messages::interrupted(interrupts.name(interrupt), 0, 0, false));
      }
    }
    return RunStatus{};
  }

  // A table cut in the middle of a line (a run killed while writing, a file
  // saved without a final line end) gets its line end first, so that the
  // header does not run on from its last line.
  std::string lineEndRepair() {
    int lastByte = table_->lastByte();
    if (lastByte < 0 || lastByte == '\n') return "";
    context_->display.showMessage(messages::resultFileWithoutLineEnd(path_));
    ++context_->warnings;
    return lastByte == '\r' ? "\n" : "\r\n";
  }

  RunStatus append(std::string_view text) {
    std::string error;
    if (table_->append(text, &error)) return RunStatus{};
    return RunStatus::output(messages::resultFileWriteFailed(path_, error));
  }

  // Rows written to a table that was removed or replaced meanwhile are not
  // under its name: that is a failure, not a success.
  RunStatus checkPath() {
    std::string error;
    PathCheck check = table_->checkPath(&error);
    if (check == PathCheck::Same) return RunStatus{};
    return RunStatus::output(messages::resultFileLost(path_, check, error));
  }

  const std::string path_;
  SinkContext* context_ = nullptr;
  std::unique_ptr<AppendTarget> table_;
};

}  // namespace

std::unique_ptr<TableSink> makeAppendingTableSink(TableFormat format, Precision precision, const std::string& path,
                                                  const CsvTableForm& form) {
  return std::make_unique<AppendingTableSink>(format, precision, path, form);
}

}  // namespace biomasse
