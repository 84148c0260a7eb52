#pragma once
// FluidSynth in-process: the settings, the synthesiser and its soundfont,
// and the translation of our MIDI messages into synthesiser calls. Shared by
// the live device (with an audio driver) and the offline renderer. Owns the
// FluidSynth objects it creates.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;

namespace sonavine {

// The system's GM soundfont under root: sf2/default-GM.sf2, else
// sf3/default-GM.sf3, else the first soundfont (by name) in sf2/ then sf3/.
// Empty when there is none.
std::string findSoundfont(const std::string& root = "/usr/share/sounds");

// Full volume of the program is this synthesiser gain: loud, with headroom
// for a chord on every channel.
inline constexpr float kFullGain = 0.5f;

class FluidSynthSynth {
 public:
  // nullptr when the synthesiser cannot be made or the soundfont does not load.
  // oneThread: only one thread will ever call it, so it takes no lock.
  // cores: how many threads render its voices (FluidSynth's own workers
  // beside the calling thread).
  static std::unique_ptr<FluidSynthSynth> create(const std::string& soundfont, double sampleRate = 44100.0,
                                                 bool oneThread = true, int cores = 1);
  ~FluidSynthSynth();
  FluidSynthSynth(const FluidSynthSynth&) = delete;
  FluidSynthSynth& operator=(const FluidSynthSynth&) = delete;

  // Plays one message. Real-time messages mean nothing to a synthesiser and
  // are accepted; false for anything it cannot take.
  bool apply(const uint8_t* bytes, size_t count);
  // Whether apply can take the message, judged before it is queued.
  static bool accepts(const uint8_t* bytes, size_t count);

  void setGain(float gain);
  float gain() const;
  // The gain as a volume word: low 16 bits left, high 16 right, 0xFFFF at
  // kFullGain. One gain serves both sides; the louder side wins.
  uint32_t volume() const;
  void setVolume(uint32_t volume);

  // FluidSynth spreads its soundfont loading and its render calls over an
  // OpenMP team that, left alone, has a thread for every core of the
  // machine, spinning between calls: on a busy machine they cost far more
  // than they bring. The calling thread's team is held to the synthesiser's
  // cores; the thread that renders calls this before its first block.
  void holdToItsCores() const;

  fluid_settings_t* settings() const { return settings_; }
  fluid_synth_t* synth() const { return synth_; }

 private:
  FluidSynthSynth() = default;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  int cores_ = 1;
};

}  // namespace sonavine
