#pragma once
// The internal synthesiser's sound on a PulseAudio server (PipeWire's pulse
// server too): one float stereo playback stream of the client "Sonavine",
// media role "music", on the default sink. Its write requests hand a
// renderer the frames to fill together with the moment the first of them
// will be heard on the stream's own clock, so the synthesiser places its
// messages by when they sound, not by when the server happens to ask.
// Never starts a server. Runs its own thread (libpulse's threaded main
// loop). Owned by the synthesiser device; destroying it stops the thread
// first, so no request comes after.

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/midi_device.h"
#include "platform/midi/stream_write_start.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace sonavine {

class PulseSynthOutput {
 public:
  // Fills frames interleaved stereo frames; called on the output's thread.
  using Render = void (*)(void* data, float* interleaved, uint32_t frames, const StreamWriteStart& start);

  // Connected to the server, no stream yet; nullptr when no server answers.
  static std::unique_ptr<PulseSynthOutput> open(const char* clientName = "Sonavine");
  ~PulseSynthOutput();
  PulseSynthOutput(const PulseSynthOutput&) = delete;
  PulseSynthOutput& operator=(const PulseSynthOutput&) = delete;

  // The rate of the sink the stream goes to, so that the server does not
  // resample.
  uint32_t sampleRate() const { return rate_; }
  // Opens the stream and waits, a few seconds at most, until the server
  // plays it; the requests begin at once. False when it does not open.
  bool start(Render render, void* data);
  // True once the server or the stream is gone (any thread may ask).
  bool lost() const { return lost_.load(std::memory_order_relaxed); }

 private:
  PulseSynthOutput() = default;
  // Waits, with the loop locked, until done() or lost, for at most seconds.
  template <typename Done>
  bool waitFor(Done done, int seconds);
  static void contextChanged(pa_context* context, void* self);
  static void streamChanged(pa_stream* stream, void* self);
  static void writeRequested(pa_stream* stream, size_t bytes, void* self);
  void write(size_t bytes);

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  uint32_t rate_ = 44100;
  // How much later than its moment a message is heard at most: the stream's
  // buffer and the sink's latency as the server gives them, widened when
  // they grow. The loop's thread only, or its lock held.
  MidiMoment lead_ = 0;
  std::atomic<bool> lost_{false};
  bool connected_ = false;  // the loop's thread only
  Render render_ = nullptr;
  void* data_ = nullptr;
  // The loop's thread only, or its lock held:
  uint64_t written_ = 0;   // frames handed to the stream
  uint64_t bufferUs_ = 0;  // the stream's buffer as granted
  bool playing_ = false;   // the server has begun to play the stream
};

}  // namespace sonavine
