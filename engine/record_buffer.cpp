/*
 * Stores bytes in a list of chunks that stay where they are as the list grows. reserve adds chunks
 * without moving the write position; a write that finds at_ equal to end_ enters the next one,
 * which must already be reserved. truncate moves the position back and keeps the chunks.
 */
#include "engine/record_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace sonavine {

namespace {

constexpr size_t kFirstChunk = 4096;
// A huge page; chunks grow to it by doubling and stay there.
constexpr size_t kLargestChunk = size_t{2} << 20;

uint8_t* allocateChunk(size_t capacity) {
  // aligned_alloc wants a size that is a multiple of the alignment; reserve asks only for powers
  // of two up to kLargestChunk, so the two are equal here.
  void* p = std::aligned_alloc(std::min(capacity, kLargestChunk), capacity);
  if (!p) throw std::bad_alloc();
  // Only advice: without huge pages the chunk is faulted in small ones.
  if (capacity == kLargestChunk) ::madvise(p, capacity, MADV_HUGEPAGE);
  return static_cast<uint8_t*>(p);
}

}  // namespace

RecordBuffer::RecordBuffer(const RecordBuffer& other) {
  reserve(other.size_);
  other.forEachPiece([this](const uint8_t* bytes, size_t n) {
    for (size_t done = 0; done < n;) {
      if (at_ == end_) enterNextChunk();
      const size_t k = std::min(n - done, static_cast<size_t>(end_ - at_));
      std::memcpy(at_, bytes + done, k);
      commit(k);
      done += k;
    }
    return true;
  });
}

RecordBuffer& RecordBuffer::operator=(const RecordBuffer& other) {
  if (this != &other) {
    // The copy is made first, so a failed allocation leaves this buffer as it was.
    RecordBuffer copy(other);
    swap(copy);
  }
  return *this;
}

RecordBuffer& RecordBuffer::operator=(RecordBuffer&& other) noexcept {
  // The old chunks are freed with gone, and a self-move gets its own bytes back.
  RecordBuffer gone(std::move(other));
  swap(gone);
  return *this;
}

RecordBuffer::~RecordBuffer() { release(); }

void RecordBuffer::release() noexcept {
  for (const Chunk& c : chunks_) std::free(c.bytes);
  chunks_.clear();
}

void RecordBuffer::reserve(size_t total) {
  while (capacity_ < total) {
    // Each chunk matches the total so far, within the limits: 4096, 4096, 8192, 16384, then 2 MiB
    // each once the total reaches 2 MiB.
    const size_t capacity = std::clamp(capacity_, kFirstChunk, kLargestChunk);
    // The list grows first, so the push cannot throw once the chunk is held.
    if (chunks_.size() == chunks_.capacity()) chunks_.reserve(2 * chunks_.size() + 8);
    chunks_.push_back({allocateChunk(capacity), capacity});
    capacity_ += capacity;
  }
}

void RecordBuffer::enterNextChunk() {
  // A null at_ means no chunk has been entered yet, so writing starts at chunk 0.
  current_ = at_ ? current_ + 1 : 0;
  at_ = chunks_[current_].bytes;
  end_ = at_ + chunks_[current_].capacity;
}

void RecordBuffer::truncate(size_t n) {
  size_ = std::min(n, size_);
  at_ = end_ = nullptr;
  size_t base = 0;
  for (size_t i = 0; i < chunks_.size(); ++i) {
    const Chunk& c = chunks_[i];
    // A size on a boundary stays at the end of the full chunk: 4096 gives chunk 0 with at_ equal
    // to end_, and the next push enters chunk 1.
    if (size_ <= base + c.capacity) {
      current_ = i;
      at_ = c.bytes + (size_ - base);
      end_ = c.bytes + c.capacity;
      return;
    }
    base += c.capacity;
  }
}

void RecordBuffer::swap(RecordBuffer& other) noexcept {
  std::swap(chunks_, other.chunks_);
  std::swap(current_, other.current_);
  std::swap(at_, other.at_);
  std::swap(end_, other.end_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
}

std::vector<uint8_t> RecordBuffer::bytes() const {
  std::vector<uint8_t> out;
  out.reserve(size_);
  forEachPiece([&out](const uint8_t* b, size_t n) {
    out.insert(out.end(), b, b + n);
    return true;
  });
  return out;
}

}  // namespace sonavine
