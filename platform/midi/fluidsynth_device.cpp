#include "platform/midi/fluidsynth_device.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/midi/diagnostic_log.h"
#include "platform/midi/jack_synth_output.h"
#include "platform/midi/monotonic_clock.h"
#include "platform/midi/pulse_synth_output.h"

namespace sonavine {

std::vector<std::string> defaultAudioDrivers() { return {"pipewire", "pulseaudio", "jack", "alsa", "sdl2", "oss"}; }

namespace {

void configure(fluid_settings_t* settings) {
  fluid_settings_setstr(settings, "audio.jack.id", "Sonavine");
  fluid_settings_setint(settings, "audio.jack.autoconnect", 1);
  fluid_settings_setstr(settings, "audio.pulseaudio.media-role", "music");
  // Trying the JACK driver must not start a server behind the user's back
  // (its failure would also be printed on the terminal).
  setenv("JACK_NO_START_SERVER", "1", 0);
}

// The first driver of the list that starts, made by start; nullptr when none.
template <typename Start>
fluid_audio_driver_t* firstDriver(fluid_settings_t* settings, const std::vector<std::string>& drivers, Start start) {
  for (const std::string& name : drivers) {
    if (fluid_settings_setstr(settings, "audio.driver", name.c_str()) != FLUID_OK) {
      logFormat("synthesiser", "audio driver \"%s\": not built into this FluidSynth", name.c_str());
      continue;
    }
    if (fluid_audio_driver_t* driver = start(settings)) {
      logFormat("synthesiser", "playing through the audio driver \"%s\"", name.c_str());
      return driver;
    }
    logFormat("synthesiser", "audio driver \"%s\": did not start", name.c_str());
  }
  return nullptr;
}

}  // namespace

bool FluidSynthDevice::makeSynth(const std::string& soundfont, uint32_t rate, bool scheduled) {
  if (synth_ && rate_ == rate && bool(schedule_) == scheduled) return true;
  schedule_.reset();
  synth_ = FluidSynthSynth::create(soundfont, rate, scheduled);
  if (!synth_) return false;
  rate_ = rate;
  configure(synth_->settings());
  if (scheduled) schedule_ = std::make_unique<SynthSchedule>(*synth_);
  mapping_ = FrameMapping(rate);
  return true;
}

std::unique_ptr<FluidSynthDevice> FluidSynthDevice::open(const std::string& soundfont,
                                                         const std::vector<std::string>& drivers) {
  std::unique_ptr<FluidSynthDevice> d(new FluidSynthDevice);
  for (const std::string& name : drivers) {
    if (name == "jack") {
      // Our own client, so that the messages go by the server's frame time.
      std::unique_ptr<JackSynthOutput> out = JackSynthOutput::open();
      if (!out) continue;
      if (!d->makeSynth(soundfont, out->sampleRate(), true)) return nullptr;
      if (!out->start(&FluidSynthDevice::renderJack, d.get())) continue;
      d->jack_ = std::move(out);
      logLine("synthesiser", "playing through JACK");
      return d;
    }
    // PipeWire's pulse server speaks PulseAudio's protocol: our own stream
    // places the messages by its clock; FluidSynth's driver only if no
    // server answers.
    if ((name == "pulseaudio" || name == "pipewire") && d->openPulse(soundfont)) return d;
    if (!d->makeSynth(soundfont, kDefaultRate, true)) return nullptr;
    d->driver_ = firstDriver(d->synth_->settings(), {name}, [&](fluid_settings_t* s) {
      return new_fluid_audio_driver2(s, &FluidSynthDevice::render, d.get());
    });
    if (d->driver_) return d;
  }
  // A driver that cannot call us back (the file driver) pulls from the
  // synthesiser itself: messages are then played at once, from the sender.
  logLine("synthesiser", "no audio driver calls back: trying them unscheduled");
  if (!d->makeSynth(soundfont, kDefaultRate, false)) return nullptr;
  d->driver_ = firstDriver(d->synth_->settings(), drivers,
                           [&](fluid_settings_t* s) { return new_fluid_audio_driver(s, d->synth_->synth()); });
  if (d->driver_) return d;
  logLine("synthesiser", "no audio driver started: the internal synthesiser is not available");
  return nullptr;
}

bool FluidSynthDevice::openPulse(const std::string& soundfont) {
  if (std::exchange(pulseTried_, true)) return false;
  std::unique_ptr<PulseSynthOutput> out = PulseSynthOutput::open();
  if (!out) return false;
  if (!makeSynth(soundfont, out->sampleRate(), true)) return false;
  if (!out->start(&FluidSynthDevice::renderPulse, this)) {
    out.reset();
    // Its requests may have begun: the next output starts afresh.
    mapping_ = FrameMapping(rate_);
    allowance_ = LatencyAllowance();
    return false;
  }
  pulse_ = std::move(out);
  logFormat("synthesiser", "playing through PulseAudio, our own stream at %u Hz", rate_);
  return true;
}

FluidSynthDevice::~FluidSynthDevice() {
  // The drivers pull from the synthesiser: they go first.
  if (driver_) delete_fluid_audio_driver(driver_);
  jack_.reset();
  pulse_.reset();
}

bool FluidSynthDevice::lost() const { return (pulse_ && pulse_->lost()) || (jack_ && jack_->lost()); }

bool FluidSynthDevice::send(const uint8_t* bytes, size_t count, MidiMoment moment) {
  if (lost()) return false;
  if (!schedule_) return synth_->apply(bytes, count);
  const MidiMoment now = monotonicNow();
  if (moment && moment < now) {
    // Told before the message is queued, so the callback widens its
    // latency before it places the message rather than after it slipped.
    const uint32_t late = uint32_t(std::min<MidiMoment>((now - moment) * rate_ / 1'000'000'000, UINT32_MAX));
    if (late > senderLate_.load(std::memory_order_relaxed)) senderLate_.store(late, std::memory_order_relaxed);
  }
  return schedule_->push(bytes, count, moment ? moment : now);
}

uint32_t FluidSynthDevice::volume() const { return schedule_ ? schedule_->volume() : synth_->volume(); }

void FluidSynthDevice::setVolume(uint32_t volume) {
  if (!schedule_) return synth_->setVolume(volume);
  schedule_->pushVolume(volume, monotonicNow());
}

void FluidSynthDevice::renderJack(void* self, float* left, float* right, uint32_t frames, const JackCycleStart& cycle) {
  auto* d = static_cast<FluidSynthDevice*>(self);
  const bool anchored = d->mapping_.anchored();
  const uint32_t frameBefore = d->mapping_.frameOf(cycle.moment);
  if (cycle.clean) d->mapping_.follow(cycle.frame, cycle.moment, frames, d->schedule_->queued());
  // Messages come late through no fault of the sender after cycles the
  // server skipped, or when the mapping moved to catch up with the server.
  const bool steady = anchored && d->mapping_.frameOf(cycle.moment) == frameBefore && d->cycled_ &&
                      cycle.frame == d->nextCycleFrame_;
  d->cycled_ = true;
  d->nextCycleFrame_ = cycle.frame + frames;
  d->render(left, right, frames, cycle.frame, steady);
}

void FluidSynthDevice::renderPulse(void* self, float* interleaved, uint32_t frames, const StreamWriteStart& start) {
  auto* d = static_cast<FluidSynthDevice*>(self);
  const bool anchored = d->mapping_.anchored();
  const uint32_t frameBefore = d->mapping_.frameOf(start.moment);
  if (start.clean) d->mapping_.follow(start.frame, start.moment, frames, d->schedule_->queued());
  const bool steady = anchored && d->mapping_.frameOf(start.moment) == frameBefore;
  // In slices of a fixed size, so that the allowance does not follow the
  // size of the server's requests, which vary.
  constexpr uint32_t kSlice = 2 * SynthSchedule::kBlock;
  float left[kSlice];
  float right[kSlice];
  for (uint32_t done = 0; done < frames;) {
    const uint32_t n = std::min(kSlice, frames - done);
    d->render(left, right, n, start.frame + done, steady);
    for (uint32_t i = 0; i < n; ++i) {
      interleaved[2 * (done + i)] = left[i];
      interleaved[2 * (done + i) + 1] = right[i];
    }
    done += n;
  }
}

void FluidSynthDevice::render(float* left, float* right, uint32_t frames, uint32_t start, bool steady) {
  if (allowance_.frames() == 0) allowance_ = LatencyAllowance(rate_, frames, SynthSchedule::kBlock);
  allowance_.senderLate(senderLate_.exchange(0, std::memory_order_relaxed));
  schedule_->render(left, right, 1, frames, start, mapping_, allowance_.frames());
  const uint32_t slip = schedule_->takeLateness();
  if (steady) allowance_.slipped(slip);
  latencyShown_.store(allowance_.frames(), std::memory_order_relaxed);
}

int FluidSynthDevice::render(void* self, int frames, int, float*[], int nout, float* out[]) {
  auto* d = static_cast<FluidSynthDevice*>(self);
  if (frames <= 0 || nout < 2) return FLUID_OK;
  // The callback comes when the driver wants the next buffer: its start on
  // the monotonic clock, give or take the callback's own lateness, which the
  // mapping absorbs.
  d->mapping_.follow(d->streamFrame_, monotonicNow(), uint32_t(frames), d->schedule_->queued());
  d->render(out[0], out[1], uint32_t(frames), d->streamFrame_, true);
  d->streamFrame_ += uint32_t(frames);
  return FLUID_OK;
}

}  // namespace sonavine
