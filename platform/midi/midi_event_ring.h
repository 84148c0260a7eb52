#pragma once
// A fixed-size single-producer/single-consumer queue of MIDI messages, for
// handing messages from the sending thread to an audio callback without a
// lock or an allocation. The producer only writes head_, the consumer only
// writes tail_. Owned by the device that uses it.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/midi_device.h"

namespace sonavine {

struct QueuedMidiMessage {
  MidiMoment moment = 0;
  uint8_t count = 0;
  std::array<uint8_t, 16> bytes{};
};

template <size_t Capacity>
class MidiEventRing {
  static_assert((Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

 public:
  // Producer side. False when the ring is full or the message too long.
  bool push(const uint8_t* bytes, size_t count, MidiMoment moment) {
    if (count == 0 || count > QueuedMidiMessage{}.bytes.size()) return false;
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) == Capacity) return false;
    QueuedMidiMessage& slot = slots_[head & (Capacity - 1)];
    slot.moment = moment;
    slot.count = uint8_t(count);
    std::memcpy(slot.bytes.data(), bytes, count);
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

  // Consumer side: the oldest message, or nullptr when empty. It stays in
  // the ring until pop().
  const QueuedMidiMessage* front() const {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return nullptr;
    return &slots_[tail & (Capacity - 1)];
  }
  void pop() { tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

  bool empty() const { return tail_.load(std::memory_order_acquire) == head_.load(std::memory_order_acquire); }

 private:
  std::array<QueuedMidiMessage, Capacity> slots_{};
  alignas(64) std::atomic<size_t> head_{0};
  alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace sonavine
