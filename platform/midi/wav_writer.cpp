/*
 * Turns float samples into a WAV file as they arrive. create() writes a header for zero bytes of
 * sound, each append() converts and writes its samples in pieces, and commit() writes the header
 * again at offset 0 with the final size. A failure on the way sticks in failed_, and append() and
 * commit() then refuse until the next create().
 */
#include "platform/midi/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/byte_codec.h"

namespace sonavine {

namespace {
constexpr size_t kHeaderBytes = 44;
constexpr size_t kPieceSamples = 1 << 16;
// Keeps the sizes positive when header() casts them to int32_t.
static_assert(WavWriter::kMaxDataBytes + kHeaderBytes < INT32_MAX);

// A sample in -1..1 to 16 bits, rounded half away from zero as std::lround
// rounds it, without a call for each sample. v - t is exact (|v| < 2^15).
// A NaN gives 0, as it did through lround.
int16_t sampleOf(float s) {
  if (std::isnan(s)) return 0;
  const float v = std::clamp(s, -1.0f, 1.0f) * 32767.0f;
  const auto t = static_cast<int32_t>(v);
  // The cast cut towards zero, so r has the sign of v. For s = 0.5, v is 16383.5, t 16383 and r
  // 0.5, giving 16384; -0.5 gives -16384.
  const float r = v - static_cast<float>(t);
  return static_cast<int16_t>(t + (r >= 0.5f) - (r <= -0.5f));
}

void header(uint8_t (&bytes)[kHeaderBytes], uint32_t rate, uint32_t dataBytes) {
  ByteWriter w(bytes);
  w.bytes("RIFF", 4);
  // The RIFF size leaves out its own 8 bytes of tag and size: 44 - 8 = 36, plus the sound.
  w.i32(int32_t(36 + dataBytes));
  w.bytes("WAVEfmt ", 8);
  w.i32(16);
  w.u16(1);  // PCM
  w.u16(2);
  w.i32(int32_t(rate));
  w.i32(int32_t(rate * 4));
  w.u16(4);
  w.u16(16);
  w.bytes("data", 4);
  w.i32(int32_t(dataBytes));
}
}  // namespace

bool WavWriter::create(const std::string& path, uint32_t sampleRate) {
  rate_ = sampleRate;
  frames_ = 0;
  uint8_t bytes[kHeaderBytes];
  header(bytes, rate_, 0);
  file_ = std::make_unique<SafeFile>();
  failed_ = !file_->create(path) || !file_->write(bytes, sizeof bytes);
  return !failed_;
}

bool WavWriter::append(const float* samples, size_t frames) {
  // Checked before anything is written, so an append that would pass the limit adds nothing, yet
  // it still fails the whole file.
  if (!file_ || failed_ || (frames_ + frames) * kBytesPerFrame > kMaxDataBytes) {
    failed_ = true;
    return false;
  }
  piece_.resize(kPieceSamples * 2);
  const size_t count = 2 * frames;
  for (size_t done = 0; done < count;) {
    // 100000 samples go out as 65536 and then 34464.
    const size_t n = std::min(kPieceSamples, count - done);
    ByteWriter p(std::span<uint8_t>(piece_.data(), 2 * n));
    for (size_t i = done; i < done + n; ++i)
      p.i16(sampleOf(samples[i]));
    if (!file_->write(piece_.data(), 2 * n)) {
      failed_ = true;
      return false;
    }
    done += n;
  }
  frames_ += frames;
  return true;
}

bool WavWriter::commit() {
  // Taken out of the member, so the file is gone on every return and a second commit() fails.
  std::unique_ptr<SafeFile> file = std::move(file_);
  if (!file || failed_) return false;  // the temporary goes with it
  uint8_t bytes[kHeaderBytes];
  header(bytes, rate_, uint32_t(frames_ * kBytesPerFrame));
  return file->rewrite(0, bytes, sizeof bytes) && file->commit();
}

}  // namespace sonavine
