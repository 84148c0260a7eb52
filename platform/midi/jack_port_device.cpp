#include "platform/midi/jack_port_device.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/midi/diagnostic_log.h"
#include "platform/midi/jack_client_opening.h"
#include "platform/midi/hardware_destination.h"
#include "platform/midi/jack_cycle.h"
#include "platform/midi/monotonic_clock.h"

namespace sonavine {

namespace {

constexpr const char* kPortShortName = "MIDI out";

jack_client_t* openClient(const char* name) {
  // libjack prints to stderr when no server runs: that goes to the log.
  routeLibraryLogs();
  jack_status_t status{};
  jack_client_t* client = openJackClient(name, JackNoStartServer, &status);
  if (!client)
    logFormat("JACK port", "no JACK client (status 0x%x%s)", unsigned(status),
              (status & JackServerFailed) ? ": no server is running" : "");
  return client;
}

// Logs why the port could not be set up; the device is then dropped.
std::nullptr_t failed(const char* step) {
  logFormat("JACK port", "cannot %s", step);
  return nullptr;
}

void connectToHardware(jack_client_t* client, const std::string& ours) {
  const char** names = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
  if (!names) return;
  std::vector<PortCandidate> candidates;
  for (const char** n = names; *n; ++n) {
    jack_port_t* p = jack_port_by_name(client, *n);
    const int flags = p ? jack_port_flags(p) : 0;
    candidates.push_back({*n, (flags & JackPortIsPhysical) != 0, (flags & JackPortIsInput) != 0,
                          p && jack_port_is_mine(client, p)});
  }
  jack_free(names);
  if (auto chosen = chooseHardwareDestination(candidates))
    jack_connect(client, ours.c_str(), candidates[*chosen].name.c_str());
}

}  // namespace

bool JackPortDevice::serverRunning() {
  jack_client_t* c = openClient("Sonavine");
  if (!c) return false;
  jack_client_close(c);
  return true;
}

std::unique_ptr<JackPortDevice> JackPortDevice::open(const char* clientName) {
  jack_client_t* client = openClient(clientName);
  if (!client) return nullptr;
  std::unique_ptr<JackPortDevice> d(new JackPortDevice);
  d->client_ = client;
  d->rate_ = jack_get_sample_rate(client);
  d->mapping_ = FrameMapping(d->rate_);
  d->period_ = jack_get_buffer_size(client);
  d->port_ = jack_port_register(client, kPortShortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  if (!d->port_) return failed("register the port");
  jack_set_process_callback(client, &JackPortDevice::process, d.get());
  jack_set_buffer_size_callback(client, &JackPortDevice::bufferSizeChanged, d.get());
  jack_on_shutdown(client, &JackPortDevice::serverGone, d.get());
  d->alive_ = true;
  if (jack_activate(client) != 0) return failed("activate the client");
  connectToHardware(client, d->portName());
  return d;
}

JackPortDevice::~JackPortDevice() {
  if (!client_) return;
  // Let the last messages (the note offs of a stop) leave, and the cycle
  // that wrote them end. A server that fell behind takes a while to reach
  // their frames, so the wait is bounded by the server's progress: it ends
  // when the callback has not run for half a second, and after 3 s at most.
  uint64_t seen = cycles_.load(std::memory_order_acquire);
  uint64_t emptyAt = ring_.empty() ? seen : UINT64_MAX;
  for (int idle = 0, waited = 0; alive_ && idle < 250 && waited < 1500; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const uint64_t now = cycles_.load(std::memory_order_acquire);
    idle = now == seen ? idle + 1 : 0;
    seen = now;
    if (emptyAt == UINT64_MAX && ring_.empty()) emptyAt = now;
    if (emptyAt != UINT64_MAX && now > emptyAt + 1) break;
  }
  closeJackClient(client_, lost());
}

std::string JackPortDevice::portName() const { return port_ ? jack_port_name(port_) : std::string(); }

uint32_t JackPortDevice::sampleRate() const { return rate_; }

bool JackPortDevice::send(const uint8_t* bytes, size_t count, MidiMoment moment) {
  if (!alive_.load(std::memory_order_relaxed)) return false;
  return ring_.push(bytes, count, moment ? moment : monotonicNow());
}

// One sender tells landings; a read that overlaps a write waits for the next message.
void JackPortDevice::tellLanding(MidiMoment moment, uint32_t frame, bool lands) {
  landing_.publish({moment, frame, lands});
}

// The mapping itself stays as the server's clock keeps it; a landing only
// shifts the frames of the play's messages, so it follows the same drift.
void JackPortDevice::takeLanding(MidiMoment moment, uint32_t latency) {
  Seqlock<Landing>::Read told;
  if (!landing_.tryRead(told) || told.version == landTaken_ || moment < told.value.moment) return;
  const Landing& l = told.value;
  earlierShift_ = shift_;
  shift_ = l.lands ? int64_t(int32_t(l.frame - latency - mapping_.frameOf(l.moment))) : 0;
  landFrom_ = l.moment;
  landTaken_ = told.version;
}

int JackPortDevice::process(uint32_t frames, void* self) {
  return static_cast<JackPortDevice*>(self)->processCycle(frames);
}

int JackPortDevice::bufferSizeChanged(uint32_t frames, void* self) {
  static_cast<JackPortDevice*>(self)->period_.store(frames, std::memory_order_relaxed);
  return 0;
}

bool JackPortDevice::lost() const {
  if (alive_.load(std::memory_order_relaxed)) return false;
  if (!told_.exchange(true, std::memory_order_relaxed)) logLine("JACK port", "the JACK server is gone");
  return true;
}

// Like a signal handler: it may only set the flag.
void JackPortDevice::serverGone(void* self) { static_cast<JackPortDevice*>(self)->alive_ = false; }

int JackPortDevice::processCycle(uint32_t frames) {
  void* buffer = jack_port_get_buffer(port_, frames);
  jack_midi_clear_buffer(buffer);

  JackCycleStart cycle;
  if (!readJackCycleStart(client_, cycle)) return 0;
  // While a landing holds, the messages keep their frames however the
  // server's clock goes against the monotonic one; the sender follows.
  Seqlock<Landing>::Read told;
  if (landing_.tryRead(told)) holding_ = told.value.lands;
  if (cycle.clean) {
    mapping_.follow(cycle.frame, cycle.moment, frames, !ring_.empty(), holding_);
    lag_.store(mapping_.lag(), std::memory_order_relaxed);
  }
  if (!mapping_.anchored()) {  // the messages wait for a cycle with a clean read
    cycles_.fetch_add(1, std::memory_order_release);
    return 0;
  }

  // A message meant for moment t goes at frame(t) plus a period the callback
  // needs to pick it up and room for the sending thread to be late by
  // without its message missing its cycle. Constant, so no jitter.
  const uint32_t latency = latencyFrames();
  uint32_t lastOffset = 0;
  while (const QueuedMidiMessage* m = ring_.front()) {
    takeLanding(m->moment, latency);
    int64_t offset = int32_t(mapping_.frameOf(m->moment) + latency - cycle.frame) + landingShift(m->moment);
    if (offset >= int64_t(frames)) break;  // meant for a later cycle
    if (offset < int64_t(lastOffset)) offset = lastOffset;  // late, or keeping the order
    if (jack_midi_event_write(buffer, uint32_t(offset), m->bytes.data(), m->count) != 0) break;
    lastOffset = uint32_t(offset);
    ring_.pop();
  }
  cycles_.fetch_add(1, std::memory_order_release);
  return 0;
}

}  // namespace sonavine
