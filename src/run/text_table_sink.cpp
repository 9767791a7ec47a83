#include "run/text_table_sink.h"

#include <utility>

namespace biomasse {

FileRowOptions TextTableSink::rowOptions() const {
  FileRowOptions options;
  options.format = format_;
  options.dialect = form_.dialect;
  return options;
}

int64_t TextTableSink::rowsPerFile() const {
  return format_ == TableFormat::Long ? int64_t{PeriodCount} * GroupCount * KindCount : PeriodCount;
}

void TextTableSink::startWriting(SinkContext& context) {
  context_ = &context;
  writer_ = std::make_unique<WriteBehind>(
      [this](std::string_view text) {
        RunStatus status = writeText(text);
        if (status.ok()) return true;
        writeFailure_ = std::move(status);
        return false;
      },
      size_t{64} << 10, buffersRows() ? 4 : 0);
}

void TextTableSink::stopWriting() {
  if (writer_) writer_->finish();
  writer_.reset();
}

bool TextTableSink::take(const SinkFile& file) {
  std::string& text = writer_->piece();
  RunClock& clock = context_->clock;
  if (format_ == TableFormat::Legacy) {
    for (const std::string& rowStart : file.rows.rowStarts) {
      text += rowStart;
      appendRowEnd(precision_, text, clock.elapsedMs());
      clock.tick();
    }
  } else {
    text += file.rows.tableText;
  }
  if (!writer_->endPiece()) return false;
  ++filesTaken_;
  return true;
}

RunStatus TextTableSink::drain(int64_t* filesWritten) {
  if (writer_ && !writer_->finish()) {
    *filesWritten = writer_->piecesWritten();
    return writeFailure_;
  }
  *filesWritten = filesTaken_;
  return RunStatus{};
}

}  // namespace biomasse
