// A table's text written on a thread of its own, in the order it was made.
//
// The threads that make the rows hand each file's text to a WriteBehind and
// go on at once; its thread gathers the pieces into chunks of about
// chunkBytes and passes each chunk to the sink, in order, one call at a time.
// So the file system's copy of the text overlaps the computation instead of
// holding up the thread that takes the results in order.
//
// A piece is one file's rows; the sink must take a chunk whole or leave the
// table as it was (an AppendTarget truncates back) and return false. Then the
// WriteBehind gives the chunk's pieces to the sink one by one up to the first
// that fails, so that the table ends with the last piece that could be
// written, as if every piece had been written alone; it writes nothing more,
// and endPiece() and finish() return false from then on. The sink keeps its
// reason itself (for instance in a status of the caller's, which the caller
// reads after finish()).
//
// Thread-safety: one thread at a time calls piece(), endPiece() and finish()
// (not always the same one); the sink runs on the WriteBehind's thread. At
// most chunksAhead chunks wait for the sink: endPiece() waits while they do.
// With chunksAhead 0 there is no thread: endPiece() gives each piece to the
// sink at once, on the calling thread (for a pipe, whose reader sets the pace
// anyway, a hand-over per piece would cost more than it saves).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace biomasse {

class WriteBehind {
 public:
  using Sink = std::function<bool(std::string_view text)>;

  explicit WriteBehind(Sink sink, size_t chunkBytes = size_t{64} << 10, int chunksAhead = 4);
  ~WriteBehind();  // finishes first
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // The text of the piece being made: append to it, then call endPiece().
  std::string& piece() { return current_.text; }
  // Ends the piece. False once a write failed: nothing more will be written.
  bool endPiece();
  // Writes what is left and waits for it. True when every piece was written.
  bool finish();
  // Pieces in the table so far (all of them once finish() returned true).
  int64_t piecesWritten();

 private:
  struct Chunk {
    std::string text;
    std::vector<size_t> pieceEnds;  // where each piece ends in text
  };
  void handOver();
  void writeChunks();
  bool writeChunk(const Chunk& chunk);

  Sink sink_;
  const size_t chunkBytes_;
  const size_t chunksAhead_;
  Chunk current_;  // whole pieces up to pieceEnds.back(), then the piece being made

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Chunk> waiting_;
  std::vector<Chunk> spare_;  // written chunks, kept for their buffers
  bool writing_ = false;      // the thread is in the sink
  bool failed_ = false;
  bool closing_ = false;
  int64_t piecesWritten_ = 0;
  std::thread thread_;
};

}  // namespace biomasse
