#include "platform/midi/jack_transport.h"

#include <jack/jack.h>
#include <jack/transport.h>

#include <algorithm>

#include "platform/midi/diagnostic_log.h"
#include "platform/midi/jack_client_opening.h"
#include "platform/midi/jack_cycle.h"

namespace sonavine {

namespace {

// How long a request nobody takes holds the transport: the application
// looks for one every few milliseconds while it is idle.
constexpr uint32_t kGraceDivisor = 5;  // a fifth of a second

int onSync(jack_transport_state_t state, jack_position_t* position, void* self) {
  return static_cast<JackTransport*>(self)->syncCycle(state == JackTransportStarting, position->frame) ? 1 : 0;
}

int onProcess(jack_nframes_t, void* self) {
  static_cast<JackTransport*>(self)->processCycle();
  return 0;
}

}  // namespace

std::unique_ptr<JackTransport> JackTransport::open(const char* clientName) {
  routeLibraryLogs();
  jack_status_t status{};
  jack_client_t* client = openJackClient(clientName, JackNoStartServer, &status);
  if (!client) {
    logFormat("JACK transport", "no JACK client (status 0x%x)", unsigned(status));
    return nullptr;
  }
  std::unique_ptr<JackTransport> t(new JackTransport);
  t->client_ = client;
  t->rate_ = jack_get_sample_rate(client);
  jack_set_sync_callback(client, &onSync, t.get());
  jack_set_process_callback(client, &onProcess, t.get());
  jack_on_shutdown(client, &JackTransport::serverGone, t.get());
  t->alive_ = true;
  if (jack_activate(client) != 0) {
    logLine("JACK transport", "cannot activate the client");
    return nullptr;
  }
  return t;
}

JackTransport::~JackTransport() {
  if (client_) closeJackClient(client_, lost());
}

void JackTransport::serverGone(void* self) {
  static_cast<JackTransport*>(self)->alive_.store(false, std::memory_order_release);
}

void JackTransport::start() {
  if (!lost()) jack_transport_start(client_);
}

void JackTransport::stop() {
  if (!lost()) jack_transport_stop(client_);
}

void JackTransport::locate(uint32_t frame) {
  if (!lost()) jack_transport_locate(client_, frame);
}

uint32_t JackTransport::frameOfTenths(int32_t tenths) const {
  return static_cast<uint32_t>(int64_t(tenths) * rate_ / 10);
}

int32_t JackTransport::tenthsAtOrAfter(uint32_t frame) const {
  return static_cast<int32_t>((int64_t(frame) * 10 + rate_ - 1) / rate_);
}

void JackTransport::publishRequest(uint32_t frame) { request_.publish({++serial_, frame}); }

JackTransport::Request JackTransport::request() const { return request_.read().value; }

void JackTransport::publishRoll(uint64_t serial, uint32_t frame, uint32_t position, MidiMoment moment) {
  roll_.publish({serial, frame, position, moment});
}

JackTransport::Roll JackTransport::roll() const {
  const Seqlock<Roll>::Read r = roll_.read();
  Roll roll = r.value;
  roll.version = r.version;
  return roll;
}

// Called every cycle while the transport starts or relocates, until it
// returns true. A roll let go here begins with the next cycle (the server
// moves to rolling at the end of this one), which is what the play is told.
bool JackTransport::syncCycle(bool starting, uint32_t frame) {
  if (!starting) return true;  // a locate while stopped, or the activation
  if (!pending_ || frame != pendingFrame_) {
    pending_ = true;
    pendingFrame_ = frame;
    heldCycles_ = 0;
    publishRequest(frame);
  }
  if (ready_.load(std::memory_order_acquire) == serial_) {
    JackCycleStart cycle;
    if (readJackCycleStart(client_, cycle)) {
      const uint32_t period = jack_get_buffer_size(client_);
      const uint32_t at = cycle.frame + period;
      predictedOffset_ = int32_t(at - frame);
      publishRoll(serial_, at, frame, cycle.moment + MidiMoment(period) * 1'000'000'000 / rate_);
    }
    pending_ = false;
    return true;
  }
  const uint32_t grace = rate_ / kGraceDivisor / std::max<uint32_t>(jack_get_buffer_size(client_), 1);
  if (taken_.load(std::memory_order_acquire) != serial_ && ++heldCycles_ > grace) {
    pending_ = false;
    return true;
  }
  return false;
}

// A roll that began elsewhere than told (another slow client held it longer,
// or the server's sync timeout let it go) is told again as it is.
void JackTransport::processCycle() {
  jack_position_t pos;
  const jack_transport_state_t state = jack_transport_query(client_, &pos);
  if (state == JackTransportStopped && lastState_ != JackTransportStopped) {
    pending_ = false;
    stops_.fetch_add(1, std::memory_order_release);
  }
  if (state == JackTransportRolling && lastState_ != JackTransportRolling && serial_ != 0) {
    JackCycleStart cycle;
    const bool told = roll_.read().value.serial == serial_ &&
                      int32_t(jack_last_frame_time(client_) - pos.frame) == predictedOffset_;
    if (!told && readJackCycleStart(client_, cycle)) publishRoll(serial_, cycle.frame, pos.frame, cycle.moment);
    pending_ = false;
  }
  lastState_ = state;
}

}  // namespace sonavine
