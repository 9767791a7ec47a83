// What the two sinks that write text share: each taken file's rows become one
// piece of text (the legacy rows with the run time at their end, or the CSV
// rows), which a WriteBehind writes through writeText(): into a file on a
// thread of its own in chunks of many files, into a pipe or terminal file by
// file on the taking thread. A chunk that fails is written again file by
// file, so the table ends with its last whole file (write_behind.h).
//
// Thread-safety: as TableSink; writeText() runs on the writer's thread, one
// call at a time, and keeps its failure for drain(), which waits for it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "run/table_sink.h"
#include "run/write_behind.h"

namespace biomasse {

class TextTableSink : public TableSink {
 public:
  TextTableSink(TableFormat format, Precision precision, const CsvTableForm& form = CsvTableForm{})
      : format_(format), precision_(precision), form_(form) {}

  FileRowOptions rowOptions() const override;
  int64_t rowsPerFile() const override;
  bool take(const SinkFile& file) override;
  RunStatus drain(int64_t* filesWritten) override;

 protected:
  // Starts the writer; begin() calls it once the header is written.
  void startWriting(SinkContext& context);
  // Waits for the writer to write what it was given and ends it. Each sink
  // calls it in its destructor, since writeText() is its own: a run that
  // ends by an exception destroys the sink with the writer still busy.
  void stopWriting();
  // Writes text to the table whole, or leaves it as it was and says why.
  virtual RunStatus writeText(std::string_view text) = 0;

  const TableFormat format_;
  const Precision precision_;
  const CsvTableForm form_;  // of a CSV table

 private:
  SinkContext* context_ = nullptr;
  std::unique_ptr<WriteBehind> writer_;
  RunStatus writeFailure_;  // set on the writer's thread, read after its finish()
  int64_t filesTaken_ = 0;
};

}  // namespace biomasse
