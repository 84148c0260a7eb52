/*
 * Checks the conversion of float samples to 16 bits by writing a WAV file, reading its bytes back
 * and comparing them with expectedSample or a known value. The tests share the file t.wav, which
 * each write replaces.
 */
#include "platform/midi/wav_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace sonavine {
namespace {

// What each sample has always become: clipped to -1..1, scaled, and rounded
// half away from zero.
int16_t expectedSample(float s) { return int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)); }

// Samples are taken as stereo frames, so their count must be even: an odd last one would not be
// written. Reading starts at 44, past the header.
std::vector<int16_t> writtenSamples(const std::vector<float>& samples) {
  WavWriter writer;
  EXPECT_TRUE(writer.create("t.wav", 44100));
  EXPECT_TRUE(writer.append(samples.data(), samples.size() / 2));
  EXPECT_TRUE(writer.commit());
  std::ifstream in("t.wav", std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<int16_t> out;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2) out.push_back(int16_t(bytes[i] | bytes[i + 1] << 8));
  return out;
}

TEST(WavWriter, EverySampleRoundsAsItAlwaysDid) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  std::vector<float> samples = {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, -2.0f, kInf, -kInf,
                                std::numeric_limits<float>::denorm_min(), 0.5f / 32767, -0.5f / 32767};
  // Around every half of the scale, a few steps of the float either side:
  // where rounding towards zero and half away part.
  for (int k = -32767; k < 32767; k += 97)
    for (float s = (k + 0.5f) / 32767, i = 0; i < 4; ++i) {
      // Each turn adds s and its two neighbouring floats, then moves s one float up, so the run
      // crosses the half step by step.
      samples.push_back(s);
      samples.push_back(std::nextafter(s, 2.0f));
      samples.push_back(std::nextafter(s, -2.0f));
      s = std::nextafter(s, 2.0f);
    }
  for (int i = 0; i < 200001; ++i) samples.push_back(-1.1f + 2.2f * float(i) / 200000);
  if (samples.size() % 2) samples.push_back(0.25f);

  const std::vector<int16_t> written = writtenSamples(samples);
  ASSERT_EQ(written.size(), samples.size());
  for (size_t i = 0; i < samples.size(); ++i)
    ASSERT_EQ(written[i], expectedSample(samples[i])) << "sample " << i << ": " << samples[i];
}

TEST(WavWriter, ANotANumberSampleIsSilence) {
  const std::vector<int16_t> written = writtenSamples({std::numeric_limits<float>::quiet_NaN(), 0.5f});
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0], 0);
  // 0.5 * 32767 is 16383.5, which rounds away from zero to 16384.
  EXPECT_EQ(written[1], 16384);
}

}  // namespace
}  // namespace sonavine
