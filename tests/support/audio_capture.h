#pragma once
// What a JACK audio port plays, recorded by a client of our own process:
// one audio input, "audio-capture-PID:input", whose samples are kept at
// their place on the server's frame clock. A cycle the server did not run
// this client for (an asynchronous server without real-time scheduling
// skips a client it finds unfinished) leaves silence where it was and is
// counted, with where it lay, so that a reader can tell a lost cycle of the
// recording from a late note of the player. How far the server's frames
// fell behind the monotonic clock is noted too: a server that cannot keep
// up runs slow, and a player that follows it with a bounded lag must break
// some intervals. Owns its client; one per JACK server at a time.

#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/midi/jack_client_opening.h"

namespace sonavine::testing {

class AudioCapture {
 public:
  // Frames the recording missed, from `frame` on (from the first cycle recorded).
  struct Gap {
    size_t frame = 0;
    size_t frames = 0;
  };

  AudioCapture(size_t mostFrames, const std::string& name = "audio-capture-" + std::to_string(getpid()))
      : samples_(mostFrames, 0.0f), gaps_(kMostGaps) {
    client_ = jack_client_open(name.c_str(), jack_options_t(JackNoStartServer | JackUseExactName), nullptr);
    if (!client_) return;
    port_ = jack_port_register(client_, "input", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    rate_ = jack_get_sample_rate(client_);
    jack_set_process_callback(client_, &AudioCapture::process, this);
    jack_on_shutdown(client_, [](void* self) { static_cast<AudioCapture*>(self)->serverGone_ = true; }, this);
    if (!port_ || jack_activate(client_) != 0) {
      jack_client_close(client_);
      client_ = nullptr;
    }
  }
  AudioCapture(const AudioCapture&) = delete;
  AudioCapture& operator=(const AudioCapture&) = delete;
  ~AudioCapture() { close(); }

  bool running() const { return client_ != nullptr; }
  // Connects the source port (e.g. "Sonavine:left") to the input.
  bool listenTo(const std::string& source) {
    return client_ && jack_connect(client_, source.c_str(), jack_port_name(port_)) == 0;
  }
  // The frames recorded so far, from the first cycle on.
  size_t frames() const { return std::min(end_.load(std::memory_order_acquire), samples_.size()); }

  // Leaves the server; what was recorded stays readable.
  void close() {
    if (!client_) return;
    if (!serverGone_) jack_deactivate(client_);
    closeJackClient(client_, serverGone_);
    client_ = nullptr;
    port_ = nullptr;
  }

  // Read after close.
  const std::vector<float>& samples() const { return samples_; }
  std::vector<Gap> gaps() const {
    return {gaps_.begin(), gaps_.begin() + std::ptrdiff_t(std::min(gapCount_, gaps_.size()))};
  }
  // Cycles missed in all, at the server's period when it was missed.
  uint64_t lostCycles() const { return lostCycles_; }
  // The most the server's frames fell behind the monotonic clock, against
  // the cycle where they were furthest ahead, in ms.
  double mostBehindMs() const { return double(mostBehind_ - leastBehind_) * 1e3 / double(std::max(rate_, 1u)); }

 private:
  static constexpr size_t kMostGaps = 4096;

  // In JACK's thread: no lock, no allocation.
  static int process(jack_nframes_t frames, void* self) {
    auto* c = static_cast<AudioCapture*>(self);
    const auto* in = static_cast<const float*>(jack_port_get_buffer(c->port_, frames));
    const jack_nframes_t now = jack_last_frame_time(c->client_);
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const int64_t ns = int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    if (!c->started_) {
      c->first_ = now;
      c->firstNs_ = ns;
      c->started_ = true;
    }
    const size_t at = jack_nframes_t(now - c->first_);
    const int64_t behind = (ns - c->firstNs_) * int64_t(c->rate_) / 1'000'000'000 - int64_t(at);
    c->mostBehind_ = std::max(c->mostBehind_, behind);
    c->leastBehind_ = std::min(c->leastBehind_, behind);
    const size_t expected = c->end_.load(std::memory_order_relaxed);
    if (at > expected) {
      if (c->gapCount_ < c->gaps_.size()) c->gaps_[c->gapCount_] = {expected, at - expected};
      ++c->gapCount_;
      c->lostCycles_ += (at - expected + frames - 1) / frames;
    }
    if (at < c->samples_.size()) std::copy(in, in + std::min<size_t>(frames, c->samples_.size() - at), c->samples_.begin() + std::ptrdiff_t(at));
    c->end_.store(std::max(expected, at + frames), std::memory_order_release);
    return 0;
  }

  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  std::vector<float> samples_;
  std::vector<Gap> gaps_;
  // JACK's thread only until close.
  bool started_ = false;
  jack_nframes_t first_ = 0;
  int64_t firstNs_ = 0;
  int64_t mostBehind_ = 0;
  int64_t leastBehind_ = 0;
  uint32_t rate_ = 48000;
  size_t gapCount_ = 0;
  uint64_t lostCycles_ = 0;
  std::atomic<size_t> end_{0};
  std::atomic<bool> serverGone_{false};  // set on libjack's thread
};

}  // namespace sonavine::testing
