// Link-time stand-ins for the recorder calls of the output layer, used only
// while the recorder itself is not part of the build. Tests never record
// through them: they construct the output without a recorder.
#include "engine/recorder.h"

#include <cstdlib>

namespace sonavine {

uint32_t Recorder::deltaTicks(int) const { std::abort(); }
void Recorder::markRecorded(int) { std::abort(); }
void Recorder::recordEvent(uint32_t, uint8_t, int, const uint8_t*, int) { std::abort(); }

}  // namespace sonavine
