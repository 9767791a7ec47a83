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

namespace {

// The table's text goes to the file in chunks of 64 KiB, and up to 16 of
// them (1 MiB, a few milliseconds of a run with every core) may wait for
// its thread. With as many workers as cores that thread now and then waits
// a millisecond or more for a core of its own; with fewer chunks ahead the
// thread taking the files' rows in order then waited for it, and every
// worker for a free slot behind that one.
constexpr size_t ChunkBytes = size_t{64} << 10;
constexpr int ChunksAhead = 16;

}  // namespace

void TextTableSink::startWriting(SinkContext& context) {
  context_ = &context;
  writer_ = std::make_unique<WriteBehind>(
      [this](std::string_view text) {
        RunStatus status = writeText(text);
        if (status.ok()) return true;
        writeFailure_ = std::move(status);
        return false;
      },
      ChunkBytes, buffersRows() ? ChunksAhead : 0);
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
