#include "platform/midi/composition_render.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/composition_model.h"
#include "engine/headless_view.h"
#include "engine/performance.h"
#include "engine/play_clock.h"
#include "engine/quiet_shell.h"
#include "files/configuration_file.h"
#include "platform/midi/diagnostic_log.h"
#include "platform/midi/fluidsynth_renderer.h"
#include "platform/midi/idle_cores.h"

namespace sonavine {
namespace {

// A device of ours as the one output: the output closes the forwarder it
// opened, and the device stays, so the renderer's sound can be finished.
class OneDeviceOutputs : public OutputList {
 public:
  explicit OneDeviceOutputs(MidiDevice& device) : device_(device) {}
  std::vector<OutputDescription> describe() override { return {{"renderer", OutputTechnology::Synth}}; }
  std::unique_ptr<MidiDevice> open(unsigned) override { return std::make_unique<Forward>(device_); }

 private:
  class Forward : public MidiDevice {
   public:
    explicit Forward(MidiDevice& d) : d_(d) {}
    bool send(const uint8_t* bytes, size_t count, MidiMoment moment) override { return d_.send(bytes, count, moment); }
    bool supportsVolume() const override { return d_.supportsVolume(); }
    uint32_t volume() const override { return d_.volume(); }
    void setVolume(uint32_t v) override { d_.setVolume(v); }

   private:
    MidiDevice& d_;
  };
  MidiDevice& device_;
};

// Notes sounding at once, on average over the play: the work the voices'
// threads would share.
class PolyphonyCounter : public MidiDevice {
 public:
  bool send(const uint8_t* bytes, size_t count, MidiMoment moment) override {
    if (moment > last_) {
      area_ += double(sounding_) * double(moment - last_);
      last_ = moment;
    }
    if (count < 3) return true;
    const int kind = bytes[0] & 0xF0;
    bool& on = on_[bytes[0] & 0x0F][bytes[1] & 0x7F];
    if (kind == 0x90 && bytes[2] > 0 && !on) {
      on = true;
      ++sounding_;
    } else if ((kind == 0x80 || kind == 0x90) && on && (kind == 0x80 || bytes[2] == 0)) {
      on = false;
      --sounding_;
    }
    return true;
  }
  bool supportsVolume() const override { return true; }
  uint32_t volume() const override { return 0xFFFFFFFF; }
  void setVolume(uint32_t) override {}
  double mean() const { return last_ > 0 ? area_ / double(last_) : 0; }

 private:
  bool on_[16][128] = {};
  int sounding_ = 0;
  double area_ = 0;
  MidiMoment last_ = 0;
};

// Seconds of sound after the last message, for the releases to ring out.
constexpr size_t kTailSeconds = 2;
// How often, in virtual milliseconds, the render asks whether to go on.
constexpr int64_t kPollTicks = 1000;

// Ends the play once either file meets its limit: the recording stopped
// (at its size limit, or for want of memory) or the WAV is full; or when a
// stream write failed, or when asked to. Until then nothing stops it, so the
// files hold what the whole play makes. Says how far the render has come at
// every poll.
class RenderView : public HeadlessView {
 public:
  RenderView(const Recorder* recorder, const FluidSynthRenderer* renderer, const CompositionModel& model,
             const std::function<void(const RenderProgress&)>& progress, const std::atomic<bool>* cancel)
      : recorder_(recorder), renderer_(renderer), model_(model), progress_(progress), cancel_(cancel) {}
  PlaybackInput pollInput(int&, int&) override {
    reached_ = timeToTenths(model_.playPosition);
    if (progress_) progress_({reached_, model_.totalTenths, false});
    cancelled_ = cancel_ && cancel_->load(std::memory_order_relaxed);
    stopped_ = cancelled_ || (recorder_ && !recorder_->recording) ||
               (renderer_ && (renderer_->full() || renderer_->streamFailed()));
    return stopped_ ? PlaybackInput::Stop : PlaybackInput::None;
  }
  void showEnd() {
    if (progress_) progress_({stopped_ ? reached_ : model_.totalTenths, model_.totalTenths, true});
  }
  bool cancelled() const { return cancelled_; }

 private:
  const Recorder* recorder_;
  const FluidSynthRenderer* renderer_;
  const CompositionModel& model_;
  const std::function<void(const RenderProgress&)>& progress_;
  const std::atomic<bool>* cancel_;
  int32_t reached_ = 0;
  bool stopped_ = false;
  bool cancelled_ = false;
};

}  // namespace

namespace {

// As the program starts: with a device, the output opens and the
// controllers get their defaults; then the play cursor goes to the start.
void startUp(Performance& performance, bool device, int32_t from) {
  freshControllerDefaults(performance.model);
  if (device) {
    performance.output.findOutputs();
    performance.model.outputChoice = 0;
    performance.output.openRememberedOutput();
    performance.output.sendControllerDefaults(kNow, Recorded::Yes);
  }
  performance.startFrom(from);
}

// FluidSynth's threads share the voices of one render call, and a call ends
// at the block of the next message: for a few notes at once they cost more
// in waiting for each other than they bring. One thread for every four notes
// sounding on average, at most four (more waited more than they gained in
// every piece measured), never more than the cores given.
}  // namespace

int chosenRenderThreads(CompositionModel& model, int32_t from, int cores, const std::atomic<bool>* cancel) {
  PolyphonyCounter counter;
  OneDeviceOutputs outputs(counter);
  QuietShell quiet{MessageAnswer::Cancel};
  {
    Performance dry(model, quiet, outputs);
    startUp(dry, true, from);
    // A long piece takes a while even silent: a cancel stops this play too.
    const std::function<void(const RenderProgress&)> noProgress;
    RenderView view(nullptr, nullptr, model, noProgress, cancel);
    OfflineClock clock(kPollTicks);
    dry.play(view, clock, false);
    dry.output.closeOutput();
  }
  constexpr int kMostThatPaid = 4;
  return std::clamp(int(std::lround(counter.mean() / 4)), 1, std::min(kMostThatPaid, std::max(cores, 1)));
}

namespace {

// Every call waits for the slowest of its threads, so a thread on a core
// that another process keeps busy holds all of them up: a render on a busy
// machine is slower with threads than without. The look at the idle cores
// is short against any render that wants threads.
constexpr std::chrono::milliseconds kIdleLook{50};

int threadsFor(CompositionModel& model, const RenderRequest& request, const std::atomic<bool>* cancel) {
  if (request.threads > 0) return request.threads;
  const int byNotes = chosenRenderThreads(model, request.from, FluidSynthRenderer::machineCores(), cancel);
  if (byNotes == 1) return 1;
  const double idle = idleCoresNow(kIdleLook);
  // A thread wants most of a core to itself.
  const int threads = std::clamp(int(idle + 0.25), 1, byNotes);
  logFormat("render", "%.1f cores idle, %d thread%s would pay for the notes", idle, byNotes, byNotes == 1 ? "" : "s");
  return threads;
}

}  // namespace

RenderOutcome renderComposition(CompositionModel& model, Shell& shell, const RenderRequest& request,
                                const std::function<void(const RenderProgress&)>& progress,
                                const std::atomic<bool>* cancel) {
  const bool record = !request.midiFile.empty();
  std::unique_ptr<FluidSynthRenderer> renderer;
  if (!request.wavFile.empty()) {
    if (!request.soundfont.empty()) {
      const int threads = threadsFor(model, request, cancel);
      if (cancel && cancel->load(std::memory_order_relaxed)) return RenderOutcome::Cancelled;
      renderer = FluidSynthRenderer::create(request.soundfont, 44100, threads);
      logFormat("render", "the voices on %d thread%s", threads, threads == 1 ? "" : "s");
    }
    if (!renderer) return RenderOutcome::SoundfontNotLoaded;
    if (request.maxWavDataBytes) renderer->maxWavDataBytes = request.maxWavDataBytes;
    // The sound goes to the file as it comes, so an hour costs no more memory than a minute.
    if (!renderer->streamTo(request.wavFile)) return RenderOutcome::WavNotWritten;
  }
  SilentOutputs silent;
  std::unique_ptr<OneDeviceOutputs> toRenderer;
  if (renderer) toRenderer = std::make_unique<OneDeviceOutputs>(*renderer);
  Performance performance(model, shell, toRenderer ? static_cast<OutputList&>(*toRenderer) : silent);
  if (request.maxRecordingBytes) performance.recorder.maxRecordingBytes = request.maxRecordingBytes;
  startUp(performance, renderer != nullptr, request.from);
  RenderView view(record ? &performance.recorder : nullptr, renderer.get(), model, progress, cancel);
  OfflineClock clock(kPollTicks);
  performance.play(view, clock, record);
  view.showEnd();
  if (view.cancelled()) {
    performance.recorder.releaseRecording();
    performance.output.closeOutput();
    return RenderOutcome::Cancelled;
  }
  const bool fault = performance.recorder.cutShort() || performance.output.wasLost();
  const RenderOutcome done = fault ? RenderOutcome::RenderedWithFault : RenderOutcome::Rendered;
  if (record) {
    const bool midiWritten = performance.recorder.writeMidiFile(request.midiFile);
    performance.recorder.releaseRecording();
    if (!midiWritten) return RenderOutcome::MidiNotWritten;
  }
  if (!renderer) return done;
  performance.output.closeOutput();
  renderer->renderUntil(clock.momentOf(clock.now()));
  renderer->renderFrames(kTailSeconds * renderer->sampleRate());
  if (!renderer->finishStream()) return RenderOutcome::WavNotWritten;
  return renderer->full() ? RenderOutcome::WavAtLimit : done;
}

}  // namespace sonavine
