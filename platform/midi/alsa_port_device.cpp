/*
 * Hands MIDI messages to an ALSA sequencer queue, stamped with a time counted from the queue's
 * start, so the sequencer and not the calling thread decides when they leave. open() makes client,
 * port, encoder and queue in turn, then tries to link the port to a hardware destination. send()
 * needs all of these, and the destructor releases them, even when open() gave up halfway.
 */
#include "platform/midi/alsa_port_device.h"

#include <alsa/asoundlib.h>

#include <cstddef>

#include "platform/midi/alsa_queue_time.h"
#include "platform/midi/diagnostic_log.h"
#include "platform/midi/monotonic_clock.h"

namespace sonavine {

namespace {

snd_seq_t* openSequencer() {
  // alsa-lib prints to stderr when the sequencer is missing: that goes to the log.
  routeLibraryLogs();
  snd_seq_t* seq = nullptr;
  if (const int err = snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, 0); err < 0) {
    logFormat("ALSA port", "no ALSA sequencer: %s", snd_strerror(err));
    return nullptr;
  }
  return seq;
}

// Logs why the port could not be set up; the device is then dropped.
std::nullptr_t failed(const char* step, int err) {
  logFormat("ALSA port", "cannot %s: %s", step, snd_strerror(err));
  return nullptr;
}

}  // namespace

bool AlsaPortDevice::sequencerAvailable() {
  snd_seq_t* seq = openSequencer();
  if (!seq) return false;
  snd_seq_close(seq);
  return true;
}

std::unique_ptr<AlsaPortDevice> AlsaPortDevice::open(const char* clientName) {
  snd_seq_t* seq = openSequencer();
  if (!seq) return nullptr;
  // From here d owns seq: each failed return below runs the destructor, which closes the handle
  // and frees an encoder already made.
  std::unique_ptr<AlsaPortDevice> d(new AlsaPortDevice);
  d->seq_ = seq;
  snd_seq_set_client_name(seq, clientName);
  d->port_ = snd_seq_create_simple_port(seq, "MIDI out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  if (d->port_ < 0) return failed("create the port", d->port_);
  if (const int err = snd_midi_event_new(16, &d->parser_); err < 0) return failed("make the MIDI encoder", err);
  snd_midi_event_no_status(d->parser_, 1);  // every message carries its status byte

  d->queue_ = snd_seq_alloc_named_queue(seq, "Sonavine");
  if (d->queue_ < 0) return failed("make the queue", d->queue_);
  snd_seq_start_queue(seq, d->queue_, nullptr);
  // The start is itself a buffered event, so it is drained before the clock is read; queueStart_
  // then lies close to the queue's zero.
  snd_seq_drain_output(seq);
  d->queueStart_ = monotonicNow();

  const std::vector<PortCandidate> ports = d->listPorts();
  if (auto chosen = chooseHardwareDestination(ports)) {
    int client = 0, port = 0;
    // listPorts writes names as client:port, so "20:0" gives client 20, port 0. With no
    // destination chosen the port stays unconnected and open() still succeeds.
    if (std::sscanf(ports[*chosen].name.c_str(), "%d:%d", &client, &port) == 2)
      snd_seq_connect_to(seq, d->port_, client, port);
  }
  return d;
}

AlsaPortDevice::~AlsaPortDevice() {
  if (parser_) snd_midi_event_free(parser_);
  if (seq_) {
    snd_seq_drain_output(seq_);
    // Waits for events still scheduled ahead; closing at once would lose them.
    snd_seq_sync_output_queue(seq_);
    snd_seq_close(seq_);
  }
}

std::vector<PortCandidate> AlsaPortDevice::listPorts() const {
  std::vector<PortCandidate> out;
  const int self = snd_seq_client_id(seq_);
  snd_seq_client_info_t* client;
  snd_seq_port_info_t* port;
  snd_seq_client_info_alloca(&client);
  snd_seq_port_info_alloca(&port);
  // The query looks for the next higher number, so -1 makes it begin at client 0; the port loop
  // does the same.
  snd_seq_client_info_set_client(client, -1);
  while (snd_seq_query_next_client(seq_, client) >= 0) {
    const int c = snd_seq_client_info_get_client(client);
    snd_seq_port_info_set_client(port, c);
    snd_seq_port_info_set_port(port, -1);
    while (snd_seq_query_next_port(seq_, port) >= 0) {
      const unsigned type = snd_seq_port_info_get_type(port);
      const unsigned caps = snd_seq_port_info_get_capability(port);
      const int needed = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
      char name[32];
      std::snprintf(name, sizeof name, "%d:%d", c, snd_seq_port_info_get_port(port));
      out.push_back({name, (type & SND_SEQ_PORT_TYPE_HARDWARE) != 0, (caps & needed) == unsigned(needed), c == self});
    }
  }
  return out;
}

bool AlsaPortDevice::send(const uint8_t* bytes, size_t count, MidiMoment moment) {
  snd_seq_event_t ev;
  snd_seq_ev_clear(&ev);
  snd_midi_event_reset_encode(parser_);
  // An incomplete message leaves the type at NONE, and bytes after a first complete message are
  // left unconsumed; both are refused.
  if (snd_midi_event_encode(parser_, bytes, long(count), &ev) != long(count) || ev.type == SND_SEQ_EVENT_NONE)
    return false;
  snd_seq_ev_set_source(&ev, port_);
  snd_seq_ev_set_subs(&ev);
  // With the queue started at 1000 ms and the present at 3000 ms, kNow gives 3000 + 5 - 1000 =
  // 2005 ms, stamped as 2 s and 5,000,000 ns.
  lastAt_ = alsaQueueTime(moment, monotonicNow(), queueStart_, lastAt_);
  const AlsaRealTime at = alsaRealTime(lastAt_);
  snd_seq_real_time_t t{at.seconds, at.nanoseconds};
  snd_seq_ev_schedule_real(&ev, queue_, 0, &t);
  if (snd_seq_event_output(seq_, &ev) < 0) return false;
  return snd_seq_drain_output(seq_) >= 0;
}

}  // namespace sonavine
