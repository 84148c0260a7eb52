// The chunked record buffer against a plain vector doing the same writes:
// every byte where it was put, across chunk edges, after truncations to
// and across them, and in copies.

#include "engine/record_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace sonavine {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes `n` bytes as the recorder does: in one piece when the chunk has
// room, byte by byte across its edge otherwise.
void write(RecordBuffer& buffer, Bytes& mirror, size_t n, uint8_t seed) {
  buffer.reserve(buffer.size() + n);
  Bytes piece(n);
  for (size_t i = 0; i < n; ++i) piece[i] = static_cast<uint8_t>(seed + 7 * i);
  if (uint8_t* out = buffer.contiguous(n)) {
    for (size_t i = 0; i < n; ++i) out[i] = piece[i];
    buffer.commit(n);
  } else {
    for (uint8_t b : piece) buffer.push(b);
  }
  mirror.insert(mirror.end(), piece.begin(), piece.end());
}

Bytes pieces(const RecordBuffer& buffer) {
  Bytes out;
  buffer.forEachPiece([&out](const uint8_t* b, size_t n) {
    out.insert(out.end(), b, b + n);
    return true;
  });
  return out;
}

TEST(RecordBuffer, HoldsWhatWasWrittenAcrossChunksAndTruncations) {
  struct Case {
    const char* name;
    size_t eventBytes;         // the size of each write
    size_t total;              // bytes written before the truncation
    size_t truncateTo;         // then cut back to here
    size_t writtenAfter;       // and written on
  };
  const Case cases[] = {
      {"nothing", 4, 0, 0, 0},
      {"within the first chunk", 4, 100, 50, 20},
      {"events meeting the first edge", 3, 4096 + 30, 4096, 9},
      {"cut back across an edge", 7, 3 * 4096 + 5, 4000, 5000},
      {"cut to an edge then written on", 5, 20000, 8192, 100},
      {"cut to nothing", 6, 10000, 0, 7000},
      {"into the large chunks", 4093, (size_t{5} << 20) + 11, (size_t{3} << 20) - 2, (size_t{1} << 20) + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordBuffer buffer;
    Bytes mirror;
    uint8_t seed = 1;
    while (mirror.size() < c.total) write(buffer, mirror, std::min(c.eventBytes, c.total - mirror.size()), seed++);
    ASSERT_EQ(buffer.size(), c.total);
    EXPECT_EQ(buffer.bytes(), mirror);
    buffer.truncate(c.truncateTo);
    mirror.resize(c.truncateTo);
    EXPECT_EQ(buffer.bytes(), mirror);
    const size_t capacity = buffer.capacity();
    while (mirror.size() < c.truncateTo + c.writtenAfter)
      write(buffer, mirror, std::min(c.eventBytes, c.truncateTo + c.writtenAfter - mirror.size()), seed++);
    EXPECT_EQ(buffer.size(), mirror.size());
    EXPECT_EQ(buffer.bytes(), mirror);
    EXPECT_EQ(pieces(buffer), mirror);
    if (c.writtenAfter <= c.total - c.truncateTo) {
      EXPECT_EQ(buffer.capacity(), capacity);  // the memory was kept
    }

    const RecordBuffer copy = buffer;
    EXPECT_EQ(copy.bytes(), mirror);
    EXPECT_TRUE(copy == buffer);
    RecordBuffer moved = std::move(buffer);
    EXPECT_EQ(moved.bytes(), mirror);
  }
}

TEST(RecordBuffer, ClearKeepsTheMemoryAndWritesFromTheStart) {
  RecordBuffer buffer;
  Bytes mirror;
  for (int i = 0; i < 3000; ++i) write(buffer, mirror, 4, static_cast<uint8_t>(i));
  const size_t capacity = buffer.capacity();
  buffer.clear();
  mirror.clear();
  EXPECT_EQ(buffer.size(), 0u);
  EXPECT_TRUE(buffer.bytes().empty());
  for (int i = 0; i < 2000; ++i) write(buffer, mirror, 5, static_cast<uint8_t>(3 * i));
  EXPECT_EQ(buffer.bytes(), mirror);
  EXPECT_EQ(buffer.capacity(), capacity);
}

TEST(RecordBuffer, PiecesStopAtTheFirstRefusal) {
  RecordBuffer buffer;
  Bytes mirror;
  write(buffer, mirror, 20000, 3);
  int calls = 0;
  EXPECT_FALSE(buffer.forEachPiece([&calls](const uint8_t*, size_t) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace sonavine
