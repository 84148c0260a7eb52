// Loads any bytes as a composition and does with it what the program does
// before and during a play: computes every stored loop's value table (as
// keeping a loop does, without the check), plays a few seconds of the
// composition on the virtual clock with recording on (the last seconds
// after a fast-forward, when it is longer), writes the MIDI file, then plays
// the first stored loop alone in the graph for a second. Beyond crashes,
// leaks and undefined behaviour it checks what must hold whatever the file
// held: every message sent is well formed, and the MIDI file passes the
// strict reader with no note left on.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/time_line.h"
#include "files/composition_file.h"
#include "fuzz/scratch.h"
#include "loops/formula.h"
#include "tests/support/file_bytes.h"
#include "tests/support/playback_rig.h"
#include "tests/support/smf_checker.h"

namespace {

using namespace sonavine;

constexpr int32_t kPlayedTenths = 30;
constexpr int kLoopPolls = 20;  // of 50 ms: a second of the single loop

bool wellFormed(const std::vector<uint8_t>& m) {
  if (m.empty() || m[0] < 0x80) return false;
  if (m[0] >= 0xF0) return m.size() == 1 && (m[0] == 0xF8 || m[0] == 0xFA || m[0] == 0xFC);
  const size_t size = (m[0] & 0xF0) == 0xC0 ? 2 : 3;
  return m.size() == size && std::all_of(m.begin() + 1, m.end(), [](uint8_t b) { return b < 0x80; });
}

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in = fuzzing::scratchPath("IN.SON");
  const std::string midi = fuzzing::scratchPath("OUT.MID");
  fuzzing::writeInput(in, data, size);
  testing::PlaybackRig rig;
  CompositionModel& model = rig.model;
  loadComposition(model, in, nullptr);
  for (LoopSlot& slot : model.slots)
    if (slot.loop) ComputeValueTable(*slot.loop, rig.shell);

  // A few seconds: the last of them after the fast-forward when it is longer.
  const int32_t played = std::min(model.totalTenths, 2 * kPlayedTenths);
  model.totalTenths = played;
  moveTimeLine(model, timeLinePixelAt(model, std::max(played - kPlayedTenths, 0)));
  const size_t messagesBefore = rig.shell.messages.size();
  rig.playComposition(played, true);
  const bool recordingWhole = rig.shell.messages.size() == messagesBefore;
  check(rig.recorder.writeMidiFile(midi));
  rig.recorder.releaseRecording();
  std::string error;
  const auto smf = testing::checkSmf(testing::readFileBytes(midi), error);
  check(smf.has_value());
  if (recordingWhole) check(testing::notesLeftOn(*smf).empty());

  for (int s = 0; s < kSlots; ++s) {
    if (!model.loadLoop(s, 0)) continue;
    int polls = 0;
    rig.view.input = [&polls](int&, int&) { return ++polls < kLoopPolls ? PlaybackInput::None : PlaybackInput::Stop; };
    OfflineClock clock(50);
    const int units = model.workingLoops[0].units;
    rig.engine.runPlayback(rig.view, clock, true, 496.0 / std::max(1, units));
    break;
  }

  for (const testing::RecordedMessage& m : rig.outputs.messages) check(wellFormed(m.bytes));
  return 0;
}
