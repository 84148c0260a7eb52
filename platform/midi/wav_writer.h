#pragma once
// A 16-bit stereo PCM WAV file written through the safe save as its samples
// come: the header goes first with its sizes filled in at the end, so no
// more than a piece of the sound is ever held. Owns its SafeFile: a writer
// that is not committed leaves the previous file as it was.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/safe_write.h"

namespace sonavine {

class WavWriter {
 public:
  // The most sound data a file gets: about 1 h 41 min of 44.1 kHz stereo,
  // well inside the format's 32-bit sizes.
  static constexpr uint64_t kMaxDataBytes = uint64_t{1} << 30;
  static constexpr size_t kBytesPerFrame = 4;  // two 16-bit samples

  // False when the temporary cannot be made or the header not written.
  bool create(const std::string& path, uint32_t sampleRate);
  // Interleaved left/right samples, about -1..1 (clipped there). False once
  // a write has failed or the data would pass kMaxDataBytes.
  bool append(const float* samples, size_t frames);
  // The sizes into the header, then the safe save's commit. After any
  // failure, removes the temporary and fails.
  bool commit();

  uint64_t frames() const { return frames_; }

 private:
  std::unique_ptr<SafeFile> file_;
  std::vector<uint8_t> piece_;
  uint32_t rate_ = 44100;
  uint64_t frames_ = 0;
  bool failed_ = false;
};

}  // namespace sonavine
