#pragma once
// What a JACK MIDI port sends, heard by a client of the test's own: one MIDI
// input, "midi-monitor-PID:input", that notes every message with the
// server's frame time. Libjack names a client's socket by the client's name
// alone, whatever the server: the process id keeps tests that run side by
// side on servers of their own from taking each other's. The process callback only copies each message into a large
// lock-free ring; a thread of the receiver empties the ring into the list
// the test reads, so a burst of thousands of messages in one cycle loses
// none. A message the ring cannot take all the same is counted, and the
// test fails when the receiver goes: a test never passes over a lost note.
// Owns its client and its thread; one per JACK server at a time.

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/jack_client_opening.h"

namespace sonavine::testing {

struct ReceivedEvent {
  int64_t frame = 0;  // the server's, from its start
  std::vector<uint8_t> bytes;
};

class MidiReceiver {
 public:
  explicit MidiReceiver(const std::string& name = "midi-monitor-" + std::to_string(getpid())) : ring_(kRingBytes) {
    client_ = jack_client_open(name.c_str(), jack_options_t(JackNoStartServer | JackUseExactName), nullptr);
    if (!client_) return;
    port_ = jack_port_register(client_, "input", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, &MidiReceiver::process, this);
    jack_on_shutdown(client_, [](void* self) { static_cast<MidiReceiver*>(self)->serverGone_ = true; }, this);
    if (!port_ || jack_activate(client_) != 0) {
      jack_client_close(client_);
      client_ = nullptr;
      return;
    }
    drainer_ = std::thread([this] {
      while (!stopping_.load(std::memory_order_acquire)) {
        drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  MidiReceiver(const MidiReceiver&) = delete;
  MidiReceiver& operator=(const MidiReceiver&) = delete;
  ~MidiReceiver() {
    close();
    EXPECT_EQ(lost(), 0u) << "the MIDI receiver lost messages";
  }

  bool running() const { return client_ != nullptr; }
  std::string portName() const { return port_ ? jack_port_name(port_) : std::string(); }

  // Connects the output port `source` to the receiver once it exists; false
  // when it has not appeared within the limit. Never waits much longer: a
  // test that finds no port fails then instead of at ctest's timeout.
  bool listenTo(const std::string& source, std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
    if (!client_) return false;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (jack_port_by_name(client_, source.c_str())) {
        const int result = jack_connect(client_, source.c_str(), jack_port_name(port_));
        if (result == 0 || result == EEXIST) return true;
      }
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // Everything heard so far, in the order it arrived.
  std::vector<ReceivedEvent> events() {
    drain();
    std::lock_guard<std::mutex> lock(heardLock_);
    return heard_;
  }
  // Only the bytes of each message.
  std::vector<std::vector<uint8_t>> messages() {
    std::vector<std::vector<uint8_t>> out;
    for (ReceivedEvent& e : events()) out.push_back(std::move(e.bytes));
    return out;
  }
  // Forgets what was heard, for a fresh start on the same server.
  void clear() {
    drain();
    std::lock_guard<std::mutex> lock(heardLock_);
    heard_.clear();
  }
  uint64_t lost() const { return lost_.load(std::memory_order_relaxed); }

  // Leaves the server (before it is stopped); what was heard stays readable.
  void close() {
    if (!client_) return;
    if (!serverGone_) jack_deactivate(client_);
    stopping_.store(true, std::memory_order_release);
    drainer_.join();
    drain();
    closeJackClient(client_, serverGone_);
    client_ = nullptr;
    port_ = nullptr;
  }

 private:
  static constexpr size_t kRingBytes = size_t(1) << 24;  // a power of two
  struct Header {
    int64_t frame;
    uint32_t size;
  };

  // In JACK's thread: no lock, no allocation.
  static int process(jack_nframes_t frames, void* self) {
    auto* r = static_cast<MidiReceiver*>(self);
    void* buffer = jack_port_get_buffer(r->port_, frames);
    const jack_nframes_t now = jack_last_frame_time(r->client_);
    r->frame_ = r->started_ ? r->frame_ + jack_nframes_t(now - jack_nframes_t(r->frame_)) : now;  // past 32 bits
    r->started_ = true;
    const uint32_t count = jack_midi_get_event_count(buffer);
    for (uint32_t i = 0; i < count; ++i) {
      jack_midi_event_t e;
      if (jack_midi_event_get(&e, buffer, i) != 0) continue;
      const Header h{r->frame_ + e.time, uint32_t(e.size)};
      if (!r->write(h, e.buffer)) r->lost_.fetch_add(1, std::memory_order_relaxed);
    }
    return 0;
  }

  bool write(const Header& h, const uint8_t* bytes) {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (kRingBytes - (head - tail_.load(std::memory_order_acquire)) < sizeof h + h.size) return false;
    copyIn(head, &h, sizeof h);
    copyIn(head + sizeof h, bytes, h.size);
    head_.store(head + sizeof h + h.size, std::memory_order_release);
    return true;
  }
  void copyIn(size_t at, const void* from, size_t n) {
    const size_t offset = at & (kRingBytes - 1);
    const size_t first = std::min(n, kRingBytes - offset);
    std::memcpy(ring_.data() + offset, from, first);
    std::memcpy(ring_.data(), static_cast<const uint8_t*>(from) + first, n - first);
  }
  void copyOut(size_t at, void* to, size_t n) const {
    const size_t offset = at & (kRingBytes - 1);
    const size_t first = std::min(n, kRingBytes - offset);
    std::memcpy(to, ring_.data() + offset, first);
    std::memcpy(static_cast<uint8_t*>(to) + first, ring_.data(), n - first);
  }

  // The ring's one reader at a time, under the list's lock.
  void drain() {
    std::lock_guard<std::mutex> lock(heardLock_);
    const size_t head = head_.load(std::memory_order_acquire);
    size_t tail = tail_.load(std::memory_order_relaxed);
    while (tail != head) {
      Header h;
      copyOut(tail, &h, sizeof h);
      ReceivedEvent e{h.frame, std::vector<uint8_t>(h.size)};
      copyOut(tail + sizeof h, e.bytes.data(), h.size);
      heard_.push_back(std::move(e));
      tail += sizeof h + h.size;
    }
    tail_.store(tail, std::memory_order_release);
  }

  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  std::vector<uint8_t> ring_;
  std::atomic<size_t> head_{0};  // bytes ever written and read: free running
  std::atomic<size_t> tail_{0};
  std::atomic<uint64_t> lost_{0};
  bool started_ = false;  // JACK's thread only
  int64_t frame_ = 0;
  std::mutex heardLock_;
  std::vector<ReceivedEvent> heard_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> serverGone_{false};  // set on libjack's thread
  std::thread drainer_;
};

}  // namespace sonavine::testing
