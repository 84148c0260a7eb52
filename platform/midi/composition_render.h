#pragma once
// The whole composition rendered on the virtual clock from a fresh program
// start (random state 1, the controller defaults of a fresh configuration),
// recorded into a MIDI file as the composition window records it and, when
// asked, played through the internal synthesiser into a WAV file. The one
// render of the command-line tool and of the window's sound export; it may
// run on a worker thread as long as nothing else touches the model and
// shell it is given. Borrows them; owns the renderer it makes.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace sonavine {

class CompositionModel;
class Shell;

inline constexpr int kMostRenderThreads = 256;

struct RenderRequest {
  // Where the play starts, in tenths (the play cursor goes to its pixel).
  int32_t from = 0;
  // Either may be empty: that file is not written (a render with neither
  // plays nothing).
  std::string midiFile;
  std::string wavFile;
  // The soundfont of the WAV's synthesiser.
  std::string soundfont;
  // Threads for the synthesiser's voices, at most kMostRenderThreads; 0
  // lets the render choose what pays for the piece on the idle cores.
  int threads = 0;
  // The files' limits, 0 for the formats' own; let a test meet them with a
  // short render.
  uint64_t maxWavDataBytes = 0;
  uint32_t maxRecordingBytes = 0;
};

struct RenderProgress {
  int32_t doneTenths = 0;
  int32_t totalTenths = 0;
  // The last call: the end of the composition, or where the render stopped.
  bool finished = false;
};

enum class RenderOutcome {
  Rendered,
  // Rendered to the end, but the play met a fault it has told the user of
  // (a recording cut short, an output lost).
  RenderedWithFault,
  // Stopped on request: nothing was written, earlier files are as they were.
  Cancelled,
  SoundfontNotLoaded,
  MidiNotWritten,
  WavNotWritten,
  // Written whole up to the WAV format's limit, where the render stopped
  // (and the MIDI file with it). A recording that meets its own limit says
  // so through the shell and ends the WAV there too.
  WavAtLimit,
};

// The threads that pay for a render of the composition from `from` on
// `cores` free cores: a quick silent play counts the notes sounding at once.
// Leaves the model as a play does. A render that is left to choose gives it
// the cores it may use that are idle at its start. A cancel, when given,
// ends the silent play at its next poll.
int chosenRenderThreads(CompositionModel& model, int32_t from, int cores,
                        const std::atomic<bool>* cancel = nullptr);

// progress is called every virtual second or so on the rendering thread;
// cancel, when given, is read as often, until the play has ended (what is
// left then is the short ring-out and the writing).
RenderOutcome renderComposition(CompositionModel& model, Shell& shell,
                                const RenderRequest& request,
                                const std::function<void(const RenderProgress&)>& progress = {},
                                const std::atomic<bool>* cancel = nullptr);

}  // namespace sonavine
