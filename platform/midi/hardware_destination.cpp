/*
 * Takes the first candidate in list order that passes all three tests, so the caller's ordering
 * settles ties.
 */
#include "platform/midi/hardware_destination.h"

namespace sonavine {

std::optional<size_t> chooseHardwareDestination(const std::vector<PortCandidate>& candidates) {
  for (size_t i = 0; i < candidates.size(); ++i) {
    const PortCandidate& p = candidates[i];
    if (p.hardware && p.acceptsWrites && !p.ours) return i;
  }
  return std::nullopt;
}

}  // namespace sonavine
