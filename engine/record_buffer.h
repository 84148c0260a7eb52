#pragma once
// The bytes of one recorded track: a resizable byte array like
// std::vector<uint8_t>, but grown with realloc, so a large buffer moves by
// remapping its pages instead of being copied into fresh ones (an hour's
// recording is tens of megabytes). Owns its memory.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace sonavine {

class RecordBuffer {
 public:
  using value_type = uint8_t;
  using iterator = uint8_t*;
  using const_iterator = const uint8_t*;

  RecordBuffer() = default;
  RecordBuffer(const RecordBuffer& other) { *this = other; }
  RecordBuffer(RecordBuffer&& other) noexcept { swap(other); }
  RecordBuffer& operator=(const RecordBuffer& other) {
    if (this != &other) {
      clear();
      resize(other.size_);
      if (size_ > 0) std::memcpy(bytes_, other.bytes_, size_);
    }
    return *this;
  }
  RecordBuffer& operator=(RecordBuffer&& other) noexcept {
    RecordBuffer gone(std::move(other));
    swap(gone);
    return *this;
  }
  ~RecordBuffer() { std::free(bytes_); }

  size_t size() const { return size_; }
  uint8_t* data() { return bytes_; }
  const uint8_t* data() const { return bytes_; }
  uint8_t& operator[](size_t i) { return bytes_[i]; }
  uint8_t operator[](size_t i) const { return bytes_[i]; }
  iterator begin() { return bytes_; }
  iterator end() { return bytes_ + size_; }
  const_iterator begin() const { return bytes_; }
  const_iterator end() const { return bytes_ + size_; }

  // New bytes are 0. Throws std::bad_alloc when the memory cannot grow; the
  // buffer is then unchanged.
  void resize(size_t n) {
    const size_t old = size_;
    extend(n);
    if (n > old) std::memset(bytes_ + old, 0, n - old);
  }
  // As resize, but the new bytes are left as they come, for a writer that
  // fills them before anything reads them: the recorder grows by a step
  // ahead of what it writes, and zeroing it first would touch every byte twice.
  void extend(size_t n) {
    if (n > capacity_) {
      const size_t capacity = std::max(n, 2 * capacity_);
      void* grown = std::realloc(bytes_, capacity);
      if (!grown) throw std::bad_alloc();
      bytes_ = static_cast<uint8_t*>(grown);
      capacity_ = capacity;
    }
    size_ = n;
  }
  // Keeps the memory for the next recording.
  void clear() { size_ = 0; }
  void swap(RecordBuffer& other) noexcept {
    std::swap(bytes_, other.bytes_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  friend bool operator==(const RecordBuffer& a, const RecordBuffer& b) {
    return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.bytes_, b.bytes_, a.size_) == 0);
  }

 private:
  uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace sonavine
