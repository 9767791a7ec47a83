/*
 * Runs WriteBehind against sinks that append to a string, and compares the table with what writing
 * each piece alone would give. The cases vary the chunk size, the room in the table and whether
 * there is a thread. Results are read only after finish(), which waits for the sink, so the plain
 * variables it changes need no lock.
 */
#include "run/write_behind.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace biomasse {
namespace {

// Lengths vary so that chunk ends fall at changing places: piece 0 has 7 bytes, piece 12 has 20.
std::string pieceText(int i) {
  return "file " + std::to_string(i) + std::string(static_cast<size_t>(i % 13), '.') + "\n";
}

TEST(WriteBehind, WritesEveryPieceInOrderOnItsOwnThreadWhateverTheChunkSize) {
  struct Case {
    size_t chunkBytes;
    int chunksAhead;  // 0: no thread, each piece at once
  };
  // With 1 byte every piece is a chunk; with 1 MiB the 3000 pieces, under 22 bytes each on
  // average, first go out in finish().
  for (Case c : {Case{1, 2}, Case{64, 2}, Case{4096, 2}, Case{size_t{1} << 20, 2}, Case{4096, 0}}) {
    const size_t chunkBytes = c.chunkBytes;
    SCOPED_TRACE(::testing::Message() << "chunks of " << chunkBytes << " bytes, " << c.chunksAhead << " ahead");
    std::string table, expected;
    std::atomic<int> inSink{0};
    bool otherThread = true;
    const std::thread::id caller = std::this_thread::get_id();
    WriteBehind writer(
        [&](std::string_view text) {
          EXPECT_EQ(++inSink, 1);
          otherThread = otherThread && std::this_thread::get_id() != caller;
          table += text;
          --inSink;
          return true;
        },
        chunkBytes, c.chunksAhead);
    for (int i = 0; i < 3000; ++i) {
      writer.piece() += pieceText(i);
      expected += pieceText(i);
      ASSERT_TRUE(writer.endPiece());
    }
    ASSERT_TRUE(writer.finish());
    EXPECT_EQ(table, expected);
    EXPECT_EQ(writer.piecesWritten(), 3000);
    EXPECT_EQ(otherThread, c.chunksAhead > 0);
  }
}

// A table on a disk with room for `room` bytes: a write that does not fit
// whole leaves the table as it was.
TEST(WriteBehind, AFailedChunkLeavesTheTableAtTheLastPieceThatFitsAndEndsTheWriting) {
  struct Case {
    int chunksAhead;
    size_t room;
  };
  for (Case c : {Case{2, 0}, Case{2, 5}, Case{2, 1000}, Case{2, 20000}, Case{0, 5}, Case{0, 20000}}) {
    const size_t room = c.room;
    const int chunksAhead = c.chunksAhead;
    SCOPED_TRACE(::testing::Message() << room << " bytes of room, " << chunksAhead << " chunks ahead");
    std::string table;
    int failures = 0;
    WriteBehind writer(
        [&](std::string_view text) {
          if (table.size() + text.size() > room) {
            ++failures;
            return false;
          }
          table += text;
          return true;
        },
        512, chunksAhead);
    std::string fitting;
    int fit = 0;
    bool goOn = true;
    int i = 0;
    for (; i < 2000 && goOn; ++i) {
      // Once a piece does not fit, fit stays behind i, so a later, shorter piece is not counted
      // even if it had room.
      if (fit == i && fitting.size() + pieceText(i).size() <= room) {
        fitting += pieceText(i);
        ++fit;
      }
      writer.piece() += pieceText(i);
      goOn = writer.endPiece();
    }
    EXPECT_FALSE(goOn) << "the failure is known before the end";
    EXPECT_FALSE(writer.finish());
    EXPECT_EQ(table, fitting);
    EXPECT_EQ(writer.piecesWritten(), fit);
    EXPECT_LE(failures, 2) << "one failed chunk, then its pieces up to the first that fails";
  }
}

TEST(WriteBehind, NothingOrAnUnfinishedPieceWritesNothing) {
  int calls = 0;
  {
    WriteBehind writer([&](std::string_view) { return ++calls > 0; });
    EXPECT_TRUE(writer.finish());
    // finish() cuts the text back to the last ended piece, here to nothing. The destructor
    // finishes again, so calls is checked after the block.
    writer.piece() += "half a file";
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(writer.piecesWritten(), 0);
  }
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace biomasse
