// The MIDI files quivelda-cli render writes, held to the byte: the demo and
// a busy piece that uses every kind of loop and event. The figures are the
// FNV-1a hashes of the files as the program has written them for long; work
// on the speed of the play loop, the output or the recorder that moves any
// byte fails here. Only a change meant to alter a performance updates them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/composition_file.h"
#include "tests/cli/cli_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/playback_rig.h"
#include "tests/support/smf_checker.h"

namespace sonavine {
namespace {

using testing::PlaybackRig;

uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
  return h;
}

// Sixteen tracks for three minutes: notes at 11 ms and slower, sweeping
// unit times, random values and times, a notes filter, controller loops,
// silences, syncs between tracks and a channel above its track.
void writeBusyPiece(const std::string& path) {
  PlaybackRig rig;
  NotesFilter whiteKeys{};
  for (int n = 0; n < 128; ++n) whiteKeys.allowed[n] = (0xAB5 >> (n % 12)) & 1;
  rig.storeLoop(0, {.channel = 0, .values = {40, 43, 47, 50, 55, 59, 62}, .unitTime = 1, .symmetrical = 1});
  rig.storeLoop(1, {.channel = 1, .values = {60, 61, 62, 63, 64, 65}, .unitTime = 2, .unitTimeEnd = 9,
                    .program = 33, .randomSpace = 3},
                whiteKeys);
  rig.storeLoop(2, {.channel = 9, .values = {36, 38, 42, 38}, .unitTime = 1, .randomTime = 4});
  rig.storeLoop(3, {.channel = 3, .values = {0, 8000, 16000, 24000, 32767}, .unitTime = 3, .valueKind = kControl,
                    .controller = 10, .randomSpace = 900});
  rig.storeLoop(4, {.channel = 4, .values = {72, 72, 74, 74, 76}, .unitTime = 12, .unitTimeEnd = 1,
                    .symmetrical = 1, .randomSpace = 2, .randomTime = 2, .lowValue = 60, .highValue = 90},
                whiteKeys);
  rig.storeLoop(5, {.channel = 5, .values = {50, 57, 64, 71}, .unitTime = 1, .unitTimeEnd = 4, .program = 90});
  for (int t = 0; t < kTracks; ++t) {
    const int32_t start = (t * 7) % 23;
    rig.event(t, static_cast<int16_t>(t % 6), start);
    rig.event(t, static_cast<int16_t>((t + 2) % 6), start + 300 + 40 * t);
    if (t % 3 == 0) rig.event(t, kSilenceCode, start + 700);
    if (t % 4 == 1) rig.event(t, static_cast<int16_t>(kFirstSyncCode + (t + 1) % kTracks), start + 900);
    rig.event(t, static_cast<int16_t>((t + 4) % 6), start + 1100 + 10 * t);
  }
  rig.model.totalTenths = 1800;
  saveComposition(rig.model, path);
  ASSERT_TRUE(rig.shell.messages.empty());
}

TEST(RenderBytes, MidiFilesStayByteForByte) {
  // A copy under a plain name: the source path may hold characters that the
  // composition file-name rule refuses.
  std::filesystem::copy_file(SONAVINE_SOURCE_DIR "/demo/CPPP1.SON", "DEMO.SON",
                             std::filesystem::copy_options::overwrite_existing);
  writeBusyPiece("BUSY.SON");
  struct Case {
    const char* args;
    uint64_t hash;
  };
  const Case cases[] = {
      {"DEMO.SON OUT.MID", 0xe6a9af0b0154b25cull},
      {"DEMO.SON OUT.MID --from 0:0:41:5", 0x56310b55ceef00a9ull},
      {"BUSY.SON OUT.MID", 0x1924a59cda4e2d4cull},
      {"BUSY.SON OUT.MID --from 0:1:33:7", 0x49e20b12dd50c7caull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::remove("OUT.MID");
    const auto r = testing::runProgram("quivelda-cli", std::string("render ") + c.args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto bytes = testing::readFileBytes("OUT.MID");
    std::string error;
    ASSERT_TRUE(testing::checkSmf(bytes, error)) << error;
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%016llx", static_cast<unsigned long long>(fnv1a(bytes)));
    EXPECT_EQ(fnv1a(bytes), c.hash) << hex << ", " << bytes.size() << " bytes";
  }
}

}  // namespace
}  // namespace sonavine
