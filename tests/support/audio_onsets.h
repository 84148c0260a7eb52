#pragma once
// Reading recorded sound back for timing checks: a WAV file's first channel
// as floats (through sox), and the frames where sounds start.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

namespace sonavine::testing {

// The first channel of a sound file, as sox reads it; empty when it cannot.
inline std::vector<float> readFirstChannel(const std::string& path) {
  const std::string raw = path + ".f32";
  if (runToEnd({"sox", path, "-t", "f32", raw, "remix", "1"}) != 0) return {};
  const std::vector<uint8_t> bytes = readFileBytes(raw);
  std::vector<float> out(bytes.size() / sizeof(float));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
  return out;
}

// Frames where the sound rises above threshold after at least quietFrames
// below it.
inline std::vector<size_t> onsets(const std::vector<float>& samples, float threshold, size_t quietFrames) {
  std::vector<size_t> out;
  size_t quiet = quietFrames;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (std::fabs(samples[i]) < threshold) {
      ++quiet;
      continue;
    }
    if (quiet >= quietFrames) out.push_back(i);
    quiet = 0;
  }
  return out;
}

}  // namespace sonavine::testing
