#pragma once
// A few values one thread publishes for others to read whole, without a lock
// and without waiting for the writer (a sequence lock). Exactly one thread
// writes; any number read. The payload is copied in and out through atomic
// words, so a read that overlaps a write is no data race, only a read the
// count tells to throw away. Owned by whoever publishes through it.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace sonavine {

template <class T>
class Seqlock {
  static_assert(std::is_trivially_copyable_v<T>, "the payload is copied as bytes");
  static_assert(std::atomic<uint64_t>::is_always_lock_free);

 public:
  // A value read whole, with the count it was published under: 0 before the
  // first publish, then it grows with every publish.
  struct Read {
    T value{};
    uint64_t version = 0;
  };

  // Reads a default T until the first publish.
  Seqlock() { store(T{}); }

  // The writer's thread only.
  void publish(const T& value) {
    const uint64_t seq = seq_.load(std::memory_order_relaxed);
    seq_.store(seq + 1, std::memory_order_relaxed);
    store(value);
    seq_.store(seq + 2, std::memory_order_release);
  }

  // One attempt, for a thread that must not wait (an audio callback): false
  // while a write is under way or when one came between the reads.
  bool tryRead(Read& out) const {
    const uint64_t seq = seq_.load(std::memory_order_acquire);
    if (seq & 1) return false;
    Words words;
    // A word of a later write brings its odd count with it (release, then
    // acquire), so the count read again differs: no fence is needed.
    for (size_t i = 0; i < words.size(); ++i) words[i] = words_[i].load(std::memory_order_acquire);
    if (seq != seq_.load(std::memory_order_relaxed)) return false;
    std::memcpy(static_cast<void*>(&out.value), words.data(), sizeof(T));  // trivially copyable
    out.version = seq / 2;
    return true;
  }

  // Retries until a read comes out whole; a write takes a handful of stores.
  Read read() const {
    Read out;
    while (!tryRead(out)) {
    }
    return out;
  }

 private:
  void store(const T& value) {
    Words words{};
    std::memcpy(words.data(), &value, sizeof(T));
    for (size_t i = 0; i < words.size(); ++i) words_[i].store(words[i], std::memory_order_release);
  }

  using Words = std::array<uint64_t, (sizeof(T) + sizeof(uint64_t) - 1) / sizeof(uint64_t)>;
  std::atomic<uint64_t> seq_{0};
  std::array<std::atomic<uint64_t>, std::tuple_size_v<Words>> words_{};
};

}  // namespace sonavine
