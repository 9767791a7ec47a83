#include "run/write_behind.h"

#include <utility>

namespace biomasse {

WriteBehind::WriteBehind(Sink sink, size_t chunkBytes, int chunksAhead)
    : sink_(std::move(sink)),
      chunkBytes_(chunkBytes),
      chunksAhead_(static_cast<size_t>(chunksAhead < 0 ? 0 : chunksAhead)) {
  if (chunksAhead_ > 0) thread_ = std::thread([this] { writeChunks(); });
}

WriteBehind::~WriteBehind() {
  finish();
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

bool WriteBehind::endPiece() {
  if (chunksAhead_ == 0) {  // no thread: this piece alone, now
    if (!failed_ && sink_(current_.text)) {
      ++piecesWritten_;
    } else {
      failed_ = true;
    }
    current_.text.clear();
    return !failed_;
  }
  current_.pieceEnds.push_back(current_.text.size());
  if (current_.text.size() >= chunkBytes_) handOver();
  std::lock_guard<std::mutex> lock(mutex_);
  return !failed_;
}

bool WriteBehind::finish() {
  // A piece begun but never ended is no piece.
  current_.text.resize(current_.pieceEnds.empty() ? 0 : current_.pieceEnds.back());
  if (!current_.pieceEnds.empty()) handOver();
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return waiting_.empty() && !writing_; });
  return !failed_;
}

int64_t WriteBehind::piecesWritten() {
  std::lock_guard<std::mutex> lock(mutex_);
  return piecesWritten_;
}

// The current chunk (whole pieces) goes to the thread; a written chunk's
// buffer, or a new one, takes its place.
void WriteBehind::handOver() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return waiting_.size() < chunksAhead_ || failed_; });
  Chunk next;
  if (!spare_.empty()) {
    next = std::move(spare_.back());
    spare_.pop_back();
  }
  if (!failed_) waiting_.push_back(std::move(current_));  // after a failure nothing more is written
  lock.unlock();
  changed_.notify_all();
  current_ = std::move(next);
  current_.text.clear();
  current_.pieceEnds.clear();
}

void WriteBehind::writeChunks() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return !waiting_.empty() || closing_; });
    if (waiting_.empty()) return;  // closing
    Chunk chunk = std::move(waiting_.front());
    waiting_.pop_front();
    bool skip = failed_;
    writing_ = true;
    lock.unlock();
    bool ok = skip || writeChunk(chunk);
    lock.lock();
    writing_ = false;
    if (!ok) failed_ = true;
    spare_.push_back(std::move(chunk));
    changed_.notify_all();
  }
}

bool WriteBehind::writeChunk(const Chunk& chunk) {
  if (sink_(chunk.text)) {
    std::lock_guard<std::mutex> lock(mutex_);
    piecesWritten_ += static_cast<int64_t>(chunk.pieceEnds.size());
    return true;
  }
  // The chunk did not go in whole: piece by piece, up to the one that fails,
  // so that the table ends where it would have without chunks. The run has
  // failed either way.
  size_t start = 0;
  for (size_t end : chunk.pieceEnds) {
    if (!sink_(std::string_view(chunk.text).substr(start, end - start))) break;
    std::lock_guard<std::mutex> lock(mutex_);
    ++piecesWritten_;
    start = end;
  }
  return false;
}

}  // namespace biomasse
