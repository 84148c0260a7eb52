/*
 * Runs a stereo JACK client that pulls its sound from a renderer given as a function and a data
 * pointer. open makes the client and its ports, start stores the renderer and activates the
 * callbacks, and from then on JACK's thread calls process once a cycle. The shutdown callback sets
 * gone_, which lost() reads and the destructor uses to choose how to close.
 */
#include "platform/midi/jack_synth_output.h"

#include <jack/jack.h>

#include <algorithm>
#include <string>

#include "platform/midi/diagnostic_log.h"
#include "platform/midi/jack_client_opening.h"

namespace sonavine {

std::unique_ptr<JackSynthOutput> JackSynthOutput::open(const char* clientName) {
  routeLibraryLogs();
  jack_status_t status{};
  jack_client_t* client = openJackClient(clientName, JackNoStartServer, &status);
  if (!client) {
    logFormat("synthesiser", "no JACK client for the sound (status 0x%x)", unsigned(status));
    return nullptr;
  }
  std::unique_ptr<JackSynthOutput> out(new JackSynthOutput);
  out->client_ = client;
  out->rate_ = jack_get_sample_rate(client);
  out->left_ = jack_port_register(client, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  out->right_ = jack_port_register(client, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  // client_ is already set, so returning here closes the client through the destructor.
  if (!out->left_ || !out->right_) {
    logLine("synthesiser", "cannot register the JACK audio ports");
    return nullptr;
  }
  return out;
}

JackSynthOutput::~JackSynthOutput() {
  if (!client_) return;
  closeJackClient(client_, lost());  // a loss nobody asked about is logged still
}

bool JackSynthOutput::lost() const {
  if (!gone_.load(std::memory_order_acquire)) return false;
  // The exchange lets one caller alone see false, so the loss is logged once even when several
  // threads ask together.
  if (!told_.exchange(true, std::memory_order_relaxed)) logLine("synthesiser", "the JACK server is gone");
  return true;
}

// Like a signal handler: it may only set the flag.
void JackSynthOutput::serverGone(void* self) {
  static_cast<JackSynthOutput*>(self)->gone_.store(true, std::memory_order_release);
}

bool JackSynthOutput::start(Render render, void* data) {
  // Set before activation, because process may run as soon as the client is active and calls
  // render_ without a null check.
  render_ = render;
  data_ = data;
  jack_set_process_callback(client_, &JackSynthOutput::process, this);
  jack_on_shutdown(client_, &JackSynthOutput::serverGone, this);
  if (jack_activate(client_) != 0) {
    logLine("synthesiser", "cannot activate the JACK client");
    return false;
  }
  // JACK connects only ports of active clients, so this follows jack_activate. Playback ports are
  // inputs from JACK's side.
  if (const char** playback = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput)) {
    if (playback[0]) {
      jack_connect(client_, jack_port_name(left_), playback[0]);
      // With a single playback port both channels go to it, and JACK mixes them.
      jack_connect(client_, jack_port_name(right_), playback[1] ? playback[1] : playback[0]);
    }
    jack_free(playback);
  }
  return true;
}

int JackSynthOutput::process(uint32_t frames, void* self) {
  auto* out = static_cast<JackSynthOutput*>(self);
  auto* left = static_cast<float*>(jack_port_get_buffer(out->left_, frames));
  auto* right = static_cast<float*>(jack_port_get_buffer(out->right_, frames));
  JackCycleStart cycle;
  // Without a cycle start the renderer cannot place its messages, so the cycle is filled with
  // silence rather than whatever the buffers held.
  if (!readJackCycleStart(out->client_, cycle)) {
    std::fill(left, left + frames, 0.0f);
    std::fill(right, right + frames, 0.0f);
    return 0;
  }
  out->render_(out->data_, left, right, frames, cycle);
  return 0;
}

}  // namespace sonavine
