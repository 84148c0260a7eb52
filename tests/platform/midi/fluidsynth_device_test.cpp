#include "platform/midi/fluidsynth_device.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/midi/diagnostic_log.h"
#include "platform/midi/fluidsynth_renderer.h"
#include "platform/midi/jack_client_opening.h"
#include "platform/midi/monotonic_clock.h"
#include "tests/support/audio_capture.h"
#include "tests/support/audio_onsets.h"
#include "tests/support/file_bytes.h"
#include "tests/support/jack_dummy_server.h"
#include "tests/support/playback_rig.h"

namespace sonavine {
namespace {

using namespace std::chrono_literals;
using testing::JackDummyServer;

bool connectedTo(const char* port) {
  jack_client_t* c = openJackClient("sonavine_probe", JackNoStartServer, nullptr);
  if (!c) return false;
  jack_port_t* p = jack_port_by_name(c, port);
  const bool connected = p && jack_port_connected(p) > 0;
  jack_client_close(c);
  return connected;
}

// The internal synthesiser on a JACK dummy server of the test's own, its
// left output recorded by jack_rec.
class FluidSynthDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (soundfont.empty()) GTEST_SKIP() << "no soundfont installed";
  }
  // Opens the synthesiser and records `seconds` of it into wav.
  void startRecording(const std::string& wav, int seconds) {
    server = std::make_unique<JackDummyServer>(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(server->running());
    synth = FluidSynthDevice::open(soundfont, {"jack"});
    ASSERT_TRUE(synth);
    ASSERT_TRUE(rec.start({"jack_rec", "-f", wav, "-d", std::to_string(seconds), "Sonavine:left"}));
    ASSERT_TRUE(testing::waitUntil([] { return connectedTo("Sonavine:left"); }, 10s));
  }

  const std::string soundfont = findSoundfont();
  std::unique_ptr<JackDummyServer> server;
  std::unique_ptr<FluidSynthDevice> synth;
  testing::ChildProcess rec;
};

// A steady pulse of claves played live into a JACK dummy server and recorded
// by jack_rec: each onset lies at the 64-sample block that holds its moment,
// so the intervals heard are the intervals meant to within a block. The
// messages are queued ahead, so how late this thread runs does not matter.
TEST_F(FluidSynthDeviceTest, ASteadyPulseKeepsItsIntervalsToTheBlockOnTheServersFrameClock) {
  ASSERT_NO_FATAL_FAILURE(startRecording("pulse.wav", 3));

  constexpr int kCount = 8;
  constexpr MidiMoment kSpacing = 231'000'000;
  const uint8_t drums[2] = {0xC9, 0};
  ASSERT_TRUE(synth->send(drums, 2, 0));
  const MidiMoment first = monotonicNow() + 300'000'000;
  for (int i = 0; i < kCount; ++i) {
    const uint8_t claves[3] = {0x99, 75, 127};
    const uint8_t release[3] = {0x89, 75, 0};
    ASSERT_TRUE(synth->send(claves, 3, first + i * kSpacing));
    ASSERT_TRUE(synth->send(release, 3, first + i * kSpacing + 100'000'000));
  }
  ASSERT_EQ(rec.wait(), 0);

  const std::vector<float> sound = testing::readFirstChannel("pulse.wav");
  const std::vector<size_t> heard = testing::onsets(sound, 0.01f, 2400);
  ASSERT_EQ(heard.size(), size_t(kCount));
  const double frames = double(kSpacing) * JackDummyServer::kRate / 1e9;  // 11088
  for (int i = 1; i < kCount; ++i)
    EXPECT_NEAR(double(heard[i] - heard[i - 1]), frames, 64.0) << "between claves " << i - 1 << " and " << i;
}

// A server that goes away in the middle of a play, killed as a crash ends
// it or stopped: the device (our own JACK client, not FluidSynth's driver)
// says it is lost, as the MIDI port and the PulseAudio stream do, so that
// the play ends with the lost output's message; it refuses what comes
// after, says so once in the log, and closes without the server. Until
// then it is not lost.
TEST_F(FluidSynthDeviceTest, AServerGoneDuringAPlayIsReportedLost) {
  const struct {
    const char* how;
    void (JackDummyServer::*end)();
  } cases[] = {{"killed", &JackDummyServer::kill}, {"stopped", &JackDummyServer::stop}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    server.reset();
    server = std::make_unique<JackDummyServer>(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(server->running());
    const std::string log = std::string(c.how) + ".log";
    configureLog(log.c_str());
    synth = FluidSynthDevice::open(soundfont, {"jack"});
    ASSERT_TRUE(synth);
    EXPECT_NE(testing::readFileText(log).find("playing through JACK"), std::string::npos) << testing::readFileText(log);
    testing::AudioCapture capture(60 * JackDummyServer::kRate);
    ASSERT_TRUE(capture.running());
    ASSERT_TRUE(capture.listenTo("Sonavine:left"));

    // Claves for longer than the test waits: the play goes on when the server goes.
    const uint8_t drums[2] = {0xC9, 0};
    ASSERT_TRUE(synth->send(drums, 2, 0));
    const MidiMoment first = monotonicNow() + 300'000'000;
    for (int i = 0; i < 200; ++i) {
      const uint8_t claves[3] = {0x99, 75, 100};
      const uint8_t release[3] = {0x89, 75, 0};
      ASSERT_TRUE(synth->send(claves, 3, first + MidiMoment(i) * 231'000'000));
      ASSERT_TRUE(synth->send(release, 3, first + MidiMoment(i) * 231'000'000 + 100'000'000));
    }
    // Two seconds of the server's frames hold the first claves, however
    // late the server ran them.
    ASSERT_TRUE(testing::waitUntil([&] { return capture.frames() >= size_t(2 * JackDummyServer::kRate); }, 30s));
    capture.close();
    EXPECT_FALSE(testing::onsets(capture.samples(), 0.01f, 2400).empty());
    EXPECT_FALSE(synth->lost());

    ((*server).*c.end)();
    EXPECT_TRUE(testing::waitUntil([&] { return synth->lost(); }, 20s));
    const uint8_t claves[3] = {0x99, 75, 100};
    EXPECT_FALSE(synth->send(claves, 3, monotonicNow()));
    synth.reset();
    configureLog("0");
    const std::string said = testing::readFileText(log);
    const size_t gone = said.find("the JACK server is gone");
    EXPECT_NE(gone, std::string::npos) << said;
    EXPECT_EQ(said.find("the JACK server is gone", gone + 1), std::string::npos) << said;
  }
}

// The messages of a short composition as the play loop stamps them: two drum
// loops of different sounds, a fifth of a second apart, so every onset
// stands alone. A message meant for "now" goes with the one before it.
std::vector<testing::RecordedMessage> drumComposition() {
  testing::PlaybackRig rig;
  rig.storeLoop(0, {.channel = 9, .values = {75, 76, 77}, .unitTime = 40});
  rig.storeLoop(1, {.channel = 9, .values = {37, 56, 37}, .unitTime = 40});
  rig.event(0, 0, 0);
  rig.event(1, 1, 2);
  rig.outputs.messages.clear();
  rig.playComposition(24);
  std::vector<testing::RecordedMessage> out = rig.outputs.messages;
  for (size_t i = 1; i < out.size(); ++i)
    if (out[i].moment == kNow) out[i].moment = out[i - 1].moment;
  return out;
}

// The frames after an onset, for telling two sounds apart.
std::vector<float> soundAt(const std::vector<float>& samples, size_t onset, size_t frames) {
  const size_t end = std::min(samples.size(), onset + frames);
  return {samples.begin() + std::ptrdiff_t(std::min(onset, end)), samples.begin() + std::ptrdiff_t(end)};
}

// The best normalised correlation of two sounds over small shifts: near 1
// for the same note of the same instrument.
double likeness(const std::vector<float>& a, const std::vector<float>& b) {
  double best = -1;
  for (int shift = -32; shift <= 32; ++shift) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      const std::ptrdiff_t j = std::ptrdiff_t(i) + shift;
      if (j < 0 || j >= std::ptrdiff_t(b.size())) continue;
      ab += double(a[i]) * b[size_t(j)];
      aa += double(a[i]) * a[i];
      bb += double(b[size_t(j)]) * b[size_t(j)];
    }
    if (aa > 0 && bb > 0) best = std::max(best, ab / std::sqrt(aa * bb));
  }
  return best;
}

// The live synthesiser on a JACK server and the offline WAV render place the
// same composition alike: the same sounds, in the same order, at the same
// frames from the first, each render to its own 64-frame grid. The live
// messages are queued ahead, so how late this thread runs does not matter.
TEST_F(FluidSynthDeviceTest, LiveAndOfflineRendersHoldTheSameOnsets) {
  const std::vector<testing::RecordedMessage> messages = drumComposition();
  ASSERT_GT(messages.size(), 20u);

  auto renderer = FluidSynthRenderer::create(soundfont, JackDummyServer::kRate);
  ASSERT_TRUE(renderer);
  constexpr MidiMoment kOfflineStart = 100'000'000;
  for (const testing::RecordedMessage& m : messages)
    ASSERT_TRUE(renderer->send(m.bytes.data(), m.bytes.size(), kOfflineStart + m.moment));
  renderer->renderFrames(JackDummyServer::kRate);
  std::vector<float> offline;
  for (size_t f = 0; f < renderer->frames(); ++f) offline.push_back(renderer->samples()[2 * f]);

  ASSERT_NO_FATAL_FAILURE(startRecording("live.wav", 4));
  const MidiMoment liveStart = monotonicNow() + 300'000'000;
  for (const testing::RecordedMessage& m : messages)
    ASSERT_TRUE(synth->send(m.bytes.data(), m.bytes.size(), liveStart + m.moment));
  ASSERT_EQ(rec.wait(), 0);
  const std::vector<float> live = testing::readFirstChannel("live.wav");

  const std::vector<size_t> heardLive = testing::onsets(live, 0.01f, 2400);
  const std::vector<size_t> heardOffline = testing::onsets(offline, 0.01f, 2400);
  size_t notes = 0;
  for (const testing::RecordedMessage& m : messages) notes += (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0;
  ASSERT_EQ(heardOffline.size(), notes);
  ASSERT_EQ(heardLive.size(), heardOffline.size());
  for (size_t i = 0; i < heardLive.size(); ++i) {
    SCOPED_TRACE(i);
    const double fromFirstLive = double(heardLive[i] - heardLive[0]);
    const double fromFirstOffline = double(heardOffline[i] - heardOffline[0]);
    EXPECT_NEAR(fromFirstLive, fromFirstOffline, 2 * SynthSchedule::kBlock);
    const std::vector<float> heard = soundAt(live, heardLive[i], 1024);
    EXPECT_GT(likeness(heard, soundAt(offline, heardOffline[i], 1024)), 0.9);
    // Neighbours are different sounds, so a note out of place would show.
    if (i > 0) {
      EXPECT_LT(likeness(heard, soundAt(offline, heardOffline[i - 1], 1024)), 0.5);
    }
  }
}

}  // namespace
}  // namespace sonavine
