#pragma once
// The internal synthesiser's sound on a JACK server: client "Sonavine" with
// the audio output ports "left" and "right", connected at start to the first
// two physical playback ports. Its process callback hands each cycle's
// buffers to a renderer together with the cycle's start on the server's
// frame clock, so the synthesiser places its messages by the server's own
// time, skipped cycles included. Owned by the synthesiser device; closing it
// closes the client. A server that goes away leaves the client for closing
// only: lost() says so.

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/midi/jack_cycle.h"

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace sonavine {

class JackSynthOutput {
 public:
  // Fills left and right with frames samples each; called on JACK's thread.
  using Render = void (*)(void* data, float* left, float* right, uint32_t frames, const JackCycleStart& cycle);

  // The client with its ports, not yet running; nullptr when no server
  // answers (it never starts one).
  static std::unique_ptr<JackSynthOutput> open(const char* clientName = "Sonavine");
  ~JackSynthOutput();
  JackSynthOutput(const JackSynthOutput&) = delete;
  JackSynthOutput& operator=(const JackSynthOutput&) = delete;

  uint32_t sampleRate() const { return rate_; }
  // Starts the callbacks and connects to the playback ports.
  bool start(Render render, void* data);
  // True once the server shut down or threw the client out (any thread may
  // ask); the first to see it says so in the log.
  bool lost() const;

 private:
  JackSynthOutput() = default;
  static int process(uint32_t frames, void* self);
  static void serverGone(void* self);

  jack_client_t* client_ = nullptr;
  jack_port_t* left_ = nullptr;
  jack_port_t* right_ = nullptr;
  uint32_t rate_ = 48000;
  Render render_ = nullptr;
  void* data_ = nullptr;
  std::atomic<bool> gone_{false};  // set on JACK's thread
  mutable std::atomic<bool> told_{false};
};

}  // namespace sonavine
