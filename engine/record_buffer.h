#pragma once
// The bytes of one recorded track, in chunks: growing never copies what is
// written and never zeroes what is about to be, and the large chunks are
// aligned for the kernel's huge pages (an hour's recording is tens of
// megabytes, faulted in 4 KB pages otherwise). The bytes come out chunk by
// chunk, in order. Owns its memory.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sonavine {

class RecordBuffer {
 public:
  RecordBuffer() = default;
  RecordBuffer(const RecordBuffer& other);
  RecordBuffer(RecordBuffer&& other) noexcept { swap(other); }
  RecordBuffer& operator=(const RecordBuffer& other);
  RecordBuffer& operator=(RecordBuffer&& other) noexcept;
  ~RecordBuffer();

  // The bytes written.
  size_t size() const { return size_; }
  // Room for `total` bytes in all, so that writing up to there cannot fail.
  // Throws std::bad_alloc when the memory cannot grow; the bytes held are
  // then unchanged.
  void reserve(size_t total);
  size_t capacity() const { return capacity_; }

  // The writes go within what is reserved.
  void push(uint8_t byte) {
    if (at_ == end_) enterNextChunk();
    *at_++ = byte;
    ++size_;
  }
  // Where `n` bytes can be written in one piece, or null when the chunk has
  // less room left than that; commit(n) then counts them.
  uint8_t* contiguous(size_t n) { return static_cast<size_t>(end_ - at_) >= n ? at_ : nullptr; }
  void commit(size_t n) {
    at_ += n;
    size_ += n;
  }
  // Forgets the bytes from `n` on (n at most size()).
  void truncate(size_t n);
  // Keeps the memory for the next recording.
  void clear() { truncate(0); }
  void swap(RecordBuffer& other) noexcept;

  // f(const uint8_t* bytes, size_t count) for every written piece, in order;
  // stops at the first false.
  template <class F>
  bool forEachPiece(F f) const {
    size_t left = size_;
    for (const Chunk& c : chunks_) {
      if (left == 0) break;
      const size_t n = left < c.capacity ? left : c.capacity;
      if (!f(static_cast<const uint8_t*>(c.bytes), n)) return false;
      left -= n;
    }
    return true;
  }
  std::vector<uint8_t> bytes() const;

  friend bool operator==(const RecordBuffer& a, const RecordBuffer& b) { return a.bytes() == b.bytes(); }

 private:
  struct Chunk {
    uint8_t* bytes;
    size_t capacity;
  };
  void enterNextChunk();
  void release() noexcept;

  // Every chunk before the one written is full.
  std::vector<Chunk> chunks_;
  size_t current_ = 0;  // the chunk at_ points into, when at_ is set
  uint8_t* at_ = nullptr;
  uint8_t* end_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace sonavine
