#pragma once
// The start of the current JACK process cycle on the server's frame clock and
// on the monotonic clock, for the callbacks that place messages by it (the
// MIDI port, the synthesiser's audio output). Call from a process callback.

#include <cstdint>

#include "engine/midi_device.h"

typedef struct _jack_client jack_client_t;

namespace sonavine {

struct JackCycleStart {
  uint32_t frame = 0;
  MidiMoment moment = 0;
  // False when the thread was held up between the clock reads: the moment is
  // then not to be trusted for the mapping.
  bool clean = false;
};

// False when the server gives no cycle times.
bool readJackCycleStart(jack_client_t* client, JackCycleStart& out);

}  // namespace sonavine
