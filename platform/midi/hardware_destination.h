#pragma once
// Which port the program's MIDI output connects to at open: the first
// hardware port that takes MIDI in, never a software client. Kept apart from
// the sequencers so the choice can be checked on plain lists.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace sonavine {

struct PortCandidate {
  std::string name;         // "client:port" as the sequencer names it
  bool hardware = false;    // ALSA port type HARDWARE, JACK physical port
  bool acceptsWrites = false;
  bool ours = false;        // a port of this program's own client
};

// Index of the chosen port in candidates, in their order; none when there is
// no hardware port that accepts writes.
std::optional<size_t> chooseHardwareDestination(const std::vector<PortCandidate>& candidates);

}  // namespace sonavine
