#include "platform/midi/fluidsynth_synth.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/regular_file.h"
#include "platform/midi/diagnostic_log.h"

namespace sonavine {

namespace {

std::string firstSoundfontIn(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string ext = entry.path().extension().string();
    if ((ext == ".sf2" || ext == ".sf3") && readableRegularFile(entry.path().string()))
      found.push_back(entry.path().string());
  }
  if (found.empty()) return {};
  return *std::min_element(found.begin(), found.end());
}

// The OpenMP runtime FluidSynth was built with, when it was: its team size
// for the calling thread's next parallel regions.
void setOpenMpThreads(int threads) {
  using SetThreads = void (*)(int);
  static const auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
  if (set) set(threads);
}

}  // namespace

void FluidSynthSynth::holdToItsCores() const { setOpenMpThreads(cores_); }

std::string findSoundfont(const std::string& root) {
  namespace fs = std::filesystem;
  for (const char* preferred : {"sf2/default-GM.sf2", "sf3/default-GM.sf3"}) {
    const fs::path p = fs::path(root) / preferred;
    if (readableRegularFile(p.string())) return p.string();  // follows the alternatives link
  }
  for (const char* folder : {"sf2", "sf3"}) {
    std::string first = firstSoundfontIn(fs::path(root) / folder);
    if (!first.empty()) return first;
  }
  return {};
}

std::unique_ptr<FluidSynthSynth> FluidSynthSynth::create(const std::string& soundfont, double sampleRate,
                                                         bool oneThread, int cores) {
  routeLibraryLogs();
  if (soundfont.empty()) {
    logLine("synthesiser", "no soundfont");
    return nullptr;
  }
  // FluidSynth opens the path itself: a FIFO would hold it for ever.
  if (namesNoRegularFile(soundfont)) {
    logFormat("synthesiser", "the soundfont \"%s\" is not a regular file", soundfont.c_str());
    return nullptr;
  }
  std::unique_ptr<FluidSynthSynth> s(new FluidSynthSynth);
  s->settings_ = new_fluid_settings();
  if (!s->settings_) {
    logLine("synthesiser", "FluidSynth cannot make its settings");
    return nullptr;
  }
  fluid_settings_setnum(s->settings_, "synth.sample-rate", sampleRate);
  fluid_settings_setnum(s->settings_, "synth.gain", kFullGain);
  // When one thread plays the synthesiser (the audio callback, the offline
  // render), its calls need no lock.
  fluid_settings_setint(s->settings_, "synth.threadsafe-api", oneThread ? 0 : 1);
  s->cores_ = std::max(cores, 1);
  fluid_settings_setint(s->settings_, "synth.cpu-cores", s->cores_);
  s->holdToItsCores();
  // The voices' threads start with the synthesiser, at the audio threads'
  // real-time priority where the system grants it (root, an rtprio limit).
  // They serve renders ahead of time, which must leave the rest of the
  // machine its cores: normal priority. The setting goes back for an audio
  // driver made later.
  int realTime = 0;
  fluid_settings_getint(s->settings_, "audio.realtime-prio", &realTime);
  fluid_settings_setint(s->settings_, "audio.realtime-prio", 0);
  s->synth_ = new_fluid_synth(s->settings_);
  fluid_settings_setint(s->settings_, "audio.realtime-prio", realTime);
  if (!s->synth_) {
    logLine("synthesiser", "FluidSynth cannot make a synthesiser");
    return nullptr;
  }
  if (fluid_synth_sfload(s->synth_, soundfont.c_str(), 1) == FLUID_FAILED) {
    logFormat("synthesiser", "the soundfont \"%s\" does not load", soundfont.c_str());
    return nullptr;
  }
  return s;
}

FluidSynthSynth::~FluidSynthSynth() {
  if (synth_) delete_fluid_synth(synth_);
  if (settings_) delete_fluid_settings(settings_);
}

bool FluidSynthSynth::accepts(const uint8_t* bytes, size_t count) {
  if (count == 0) return false;
  if (bytes[0] >= 0xF8) return true;  // Timing Clock, Start, Stop
  switch (bytes[0] & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xB0:
      return count >= 3;
    case 0xC0:
      return count >= 2;
    default:
      return false;
  }
}

bool FluidSynthSynth::apply(const uint8_t* bytes, size_t count) {
  if (!accepts(bytes, count)) return false;
  const uint8_t status = bytes[0];
  if (status >= 0xF8) return true;  // nothing to play
  const int channel = status & 0x0F;
  switch (status & 0xF0) {
    case 0x90:
      // A velocity of 0 is a note off. FluidSynth would take it as one too, but
      // report a failure when the note no longer sounds, which is no refusal.
      if (bytes[2] == 0) {
        fluid_synth_noteoff(synth_, channel, bytes[1]);
        return true;
      }
      return fluid_synth_noteon(synth_, channel, bytes[1], bytes[2]) == FLUID_OK;
    case 0x80:
      // Releasing a note that no longer sounds is not a refusal.
      fluid_synth_noteoff(synth_, channel, bytes[1]);
      return true;
    case 0xB0:
      return fluid_synth_cc(synth_, channel, bytes[1], bytes[2]) == FLUID_OK;
    default:
      // A program the soundfont lacks keeps the channel's sound; that is the
      // soundfont's gap, not a refused message.
      fluid_synth_program_change(synth_, channel, bytes[1]);
      return true;
  }
}

void FluidSynthSynth::setGain(float gain) { fluid_synth_set_gain(synth_, gain); }

float FluidSynthSynth::gain() const { return fluid_synth_get_gain(synth_); }

uint32_t FluidSynthSynth::volume() const {
  const double share = std::clamp(double(gain()) / kFullGain, 0.0, 1.0);
  const uint32_t side = uint32_t(std::lround(share * 0xFFFF));
  return side | (side << 16);
}

void FluidSynthSynth::setVolume(uint32_t volume) {
  const uint32_t side = std::max(volume & 0xFFFF, volume >> 16);
  setGain(float(kFullGain * double(side) / 0xFFFF));
}

}  // namespace sonavine
