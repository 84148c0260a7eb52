// render FILE.SON OUT.MID [--from H:M:S:T] [--wav OUT.WAV] [--soundfont SF2]:
// the whole composition on the virtual clock from a fresh program start,
// recorded into a MIDI file as the composition window records it.

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>

#include "cli/commands.h"
#include "cli/performance.h"
#include "cli/progress_line.h"
#include "engine/composition_model.h"
#include "engine/headless_view.h"
#include "engine/play_clock.h"
#include "platform/midi/fluidsynth_renderer.h"
#include "platform/midi/fluidsynth_synth.h"

namespace sonavine {
namespace {

// The renderer as the one output device: it stays ours, so its audio can be
// written once the output has closed the device it opened.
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
// (at its size limit, or for want of memory) and the WAV, if any, is full.
// Until then nothing stops it, so the file is what the whole play records.
// With a progress line, says how far the render has come at every poll.
class RenderView : public HeadlessView {
 public:
  RenderView(const Recorder& recorder, const FluidSynthRenderer* renderer, const CompositionModel& model,
             ProgressLine* progress)
      : recorder_(recorder), renderer_(renderer), model_(model), progress_(progress) {}
  PlaybackInput pollInput(int&, int&) override {
    reached_ = timeToTenths(model_.playPosition);
    if (progress_) showProgress(reached_, false);
    stopped_ = !recorder_.recording && (!renderer_ || renderer_->full());
    return stopped_ ? PlaybackInput::Stop : PlaybackInput::None;
  }
  // The last word: the end of the composition, or where the render was stopped.
  void showEnd() {
    if (progress_) showProgress(stopped_ ? reached_ : model_.totalTenths, true);
  }

 private:
  void showProgress(int32_t at, bool force) {
    const int32_t total = std::max<int32_t>(model_.totalTenths, 1);
    progress_->update("rendering " + formatTenths(at) + " / " + formatTenths(model_.totalTenths) + "  " +
                          std::to_string(std::min<int64_t>(int64_t(at) * 100 / total, 100)) + " %",
                      force);
  }

  const Recorder& recorder_;
  const FluidSynthRenderer* renderer_;
  const CompositionModel& model_;
  ProgressLine* progress_;
  int32_t reached_ = 0;
  bool stopped_ = false;
};

struct RenderOptions {
  std::string composition;
  std::string midiFile;
  int32_t from = 0;
  std::string wavFile;
  std::string soundfont;
};

// 0 when the words make a render, else the exit code.
int parse(CommandArgs args, RenderOptions& o, std::ostream& err) {
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--from" || a == "--wav" || a == "--soundfont") {
      if (!hasValue) return 2;
      const std::string& v = args[++i];
      if (a == "--from" && !parsePlayTime(v, o.from)) {
        err << "quivelda-cli: \"" << v << "\" is not a time H:M:S:T\n";
        return 2;
      }
      if (a == "--wav") o.wavFile = v;
      if (a == "--soundfont") o.soundfont = v;
    } else if (a.starts_with("--")) {
      err << "quivelda-cli: unknown option \"" << a << "\"\n";
      return 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return 2;
  o.composition = files[0];
  o.midiFile = files[1];
  if (!o.soundfont.empty() && o.wavFile.empty()) {
    err << "quivelda-cli: --soundfont goes with --wav\n";
    return 2;
  }
  return 0;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return a == b;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A target is replaced whole at the end of the render: it must be a regular
// file (or none yet), and neither the composition nor the other target.
bool targetRefused(const std::string& target, const std::string& composition, const std::string& other,
                   std::ostream& err) {
  struct stat st {};
  const char* why = nullptr;
  if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    why = "is not a regular file";
  else if (sameFile(target, composition))
    why = "is the composition itself";
  else if (!other.empty() && sameFile(target, other))
    why = "is both the MIDI and the WAV file";
  if (why) err << "quivelda-cli: \"" << target << "\" " << why << "\n";
  return why != nullptr;
}

}  // namespace

int renderCommand(CommandArgs args, std::ostream&, std::ostream& err) {
  RenderOptions o;
  if (const int code = parse(args, o, err)) return code;
  if (targetRefused(o.midiFile, o.composition, o.wavFile, err) ||
      (!o.wavFile.empty() && targetRefused(o.wavFile, o.composition, "", err)))
    return 1;
  CliSession session(err);
  if (!session.load(o.composition)) return 1;

  std::unique_ptr<FluidSynthRenderer> renderer;
  if (!o.wavFile.empty()) {
    const std::string soundfont = o.soundfont.empty() ? findSoundfont() : o.soundfont;
    if (!soundfont.empty()) renderer = FluidSynthRenderer::create(soundfont);
    if (!renderer) {
      err << "quivelda-cli: cannot load the soundfont \"" << (soundfont.empty() ? "(none found)" : soundfont)
          << "\"\n";
      return 1;
    }
  }
  SilentOutputs silent;
  std::unique_ptr<RendererOutputs> toRenderer;
  if (renderer) toRenderer = std::make_unique<RendererOutputs>(*renderer);
  Performance performance(session, toRenderer ? static_cast<OutputList&>(*toRenderer) : silent);
  freshControllerDefaults(session.model);
  if (renderer) {
    // As the program starts: the output opens and the controllers get their defaults.
    performance.output.findOutputs();
    session.model.outputChoice = 0;
    performance.output.openRememberedOutput();
    performance.output.sendControllerDefaults(kNow, Recorded::Yes);
  }
  performance.startFrom(o.from);
  // The WAV takes its time (most of a minute for an hour of music): say how far it is.
  std::unique_ptr<ProgressLine> progress;
  if (renderer) progress = std::make_unique<ProgressLine>();
  RenderView view(performance.recorder, renderer.get(), session.model, progress.get());
  OfflineClock clock(kPollTicks);
  performance.play(view, clock, true);
  view.showEnd();
  if (progress) progress->finish();
  const bool midiWritten = performance.recorder.writeMidiFile(o.midiFile);
  performance.recorder.releaseRecording();
  if (!midiWritten) {
    err << "quivelda-cli: cannot write the MIDI file \"" << o.midiFile << "\"\n";
    return 1;
  }
  if (renderer) {
    performance.output.closeOutput();
    renderer->renderUntil(clock.momentOf(clock.now()));
    renderer->renderFrames(kTailSeconds * renderer->sampleRate());
    if (!renderer->writeWav(o.wavFile)) {
      err << "quivelda-cli: cannot write the WAV file \"" << o.wavFile << "\"\n";
      return 1;
    }
    if (renderer->full()) {
      err << "quivelda-cli: the WAV file \"" << o.wavFile << "\" stops at its limit of 1 GiB\n";
      return 1;
    }
  }
  // The play told the user what went wrong; the exit code says it too.
  return performance.recorder.cutShort() || performance.output.wasLost() ? 1 : 0;
}

}  // namespace sonavine
