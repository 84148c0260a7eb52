#include "platform/midi/composition_render.h"

#include <memory>
#include <vector>

#include "engine/composition_model.h"
#include "engine/headless_view.h"
#include "engine/performance.h"
#include "engine/play_clock.h"
#include "files/configuration_file.h"
#include "platform/midi/fluidsynth_renderer.h"

namespace sonavine {
namespace {

// The renderer as the one output device: it stays ours, so its audio can be
// finished once the output has closed the device it opened.
class RendererOutputs : public OutputList {
 public:
  explicit RendererOutputs(FluidSynthRenderer& renderer) : renderer_(renderer) {}
  std::vector<OutputDescription> describe() override { return {{"renderer", OutputTechnology::Synth}}; }
  std::unique_ptr<MidiDevice> open(unsigned) override { return std::make_unique<Forward>(renderer_); }

 private:
  class Forward : public MidiDevice {
   public:
    explicit Forward(FluidSynthRenderer& r) : r_(r) {}
    bool send(const uint8_t* bytes, size_t count, MidiMoment moment) override { return r_.send(bytes, count, moment); }
    bool supportsVolume() const override { return r_.supportsVolume(); }
    uint32_t volume() const override { return r_.volume(); }
    void setVolume(uint32_t v) override { r_.setVolume(v); }

   private:
    FluidSynthRenderer& r_;
  };
  FluidSynthRenderer& renderer_;
};

// Seconds of sound after the last message, for the releases to ring out.
constexpr size_t kTailSeconds = 2;
// How often, in virtual milliseconds, the render asks whether to go on.
constexpr int64_t kPollTicks = 1000;

// Ends the play once nothing more can come of it: the recording stopped
// (at its size limit, or for want of memory) and the WAV, if any, is full;
// or when asked to. Until then nothing stops it, so the files hold what the
// whole play makes. Says how far the render has come at every poll.
class RenderView : public HeadlessView {
 public:
  RenderView(const Recorder& recorder, const FluidSynthRenderer* renderer, const CompositionModel& model,
             const std::function<void(const RenderProgress&)>& progress, const std::atomic<bool>* cancel)
      : recorder_(recorder), renderer_(renderer), model_(model), progress_(progress), cancel_(cancel) {}
  PlaybackInput pollInput(int&, int&) override {
    reached_ = timeToTenths(model_.playPosition);
    if (progress_) progress_({reached_, model_.totalTenths, false});
    cancelled_ = cancel_ && cancel_->load(std::memory_order_relaxed);
    stopped_ = cancelled_ || (!recorder_.recording && (!renderer_ || renderer_->full()));
    return stopped_ ? PlaybackInput::Stop : PlaybackInput::None;
  }
  void showEnd() {
    if (progress_) progress_({stopped_ ? reached_ : model_.totalTenths, model_.totalTenths, true});
  }
  bool cancelled() const { return cancelled_; }

 private:
  const Recorder& recorder_;
  const FluidSynthRenderer* renderer_;
  const CompositionModel& model_;
  const std::function<void(const RenderProgress&)>& progress_;
  const std::atomic<bool>* cancel_;
  int32_t reached_ = 0;
  bool stopped_ = false;
  bool cancelled_ = false;
};

}  // namespace

RenderOutcome renderComposition(CompositionModel& model, Shell& shell, ProgramFile& file,
                                const RenderRequest& request,
                                const std::function<void(const RenderProgress&)>& progress,
                                const std::atomic<bool>* cancel) {
  std::unique_ptr<FluidSynthRenderer> renderer;
  if (!request.wavFile.empty()) {
    const int threads = request.threads > 0 ? request.threads : FluidSynthRenderer::machineCores();
    if (!request.soundfont.empty()) renderer = FluidSynthRenderer::create(request.soundfont, 44100, threads);
    if (!renderer) return RenderOutcome::SoundfontNotLoaded;
  }
  SilentOutputs silent;
  std::unique_ptr<RendererOutputs> toRenderer;
  if (renderer) toRenderer = std::make_unique<RendererOutputs>(*renderer);
  Performance performance(model, shell, file, toRenderer ? static_cast<OutputList&>(*toRenderer) : silent);
  freshControllerDefaults(model);
  if (renderer) {
    // As the program starts: the output opens and the controllers get their defaults.
    performance.output.findOutputs();
    model.outputChoice = 0;
    performance.output.openRememberedOutput();
    performance.output.sendControllerDefaults(kNow, Recorded::Yes);
  }
  performance.startFrom(request.from);
  RenderView view(performance.recorder, renderer.get(), model, progress, cancel);
  OfflineClock clock(kPollTicks);
  const bool record = !request.midiFile.empty();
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
  if (!renderer->writeWav(request.wavFile)) return RenderOutcome::WavNotWritten;
  return renderer->full() ? RenderOutcome::WavAtLimit : done;
}

}  // namespace sonavine
