#include "platform/midi/fluidsynth_device.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <cstdlib>

#include "platform/midi/monotonic_clock.h"
#include "tests/support/audio_onsets.h"
#include "tests/support/jack_dummy_server.h"

namespace sonavine {
namespace {

using namespace std::chrono_literals;
using testing::JackDummyServer;

bool connectedTo(const char* port) {
  jack_client_t* c = jack_client_open("sonavine_probe", JackNoStartServer, nullptr);
  if (!c) return false;
  jack_port_t* p = jack_port_by_name(c, port);
  const bool connected = p && jack_port_connected(p) > 0;
  jack_client_close(c);
  return connected;
}

// A steady pulse of claves played live into a JACK dummy server and recorded
// by jack_rec: each onset lies at the 64-sample block that holds its moment,
// so the intervals heard are the intervals meant to within a block. The
// messages are queued ahead, so how late this thread runs does not matter.
TEST(FluidSynthDeviceTest, ASteadyPulseKeepsItsIntervalsToTheBlockOnTheServersFrameClock) {
  const std::string soundfont = findSoundfont();
  if (soundfont.empty()) GTEST_SKIP() << "no soundfont installed";
  JackDummyServer server(::testing::UnitTest::GetInstance()->current_test_info()->name());
  ASSERT_TRUE(server.running());
  std::unique_ptr<FluidSynthDevice> synth = FluidSynthDevice::open(soundfont, {"jack"});
  ASSERT_TRUE(synth);
  testing::ChildProcess rec;
  ASSERT_TRUE(rec.start({"jack_rec", "-f", "pulse.wav", "-d", "3", "Sonavine:left"}));
  ASSERT_TRUE(testing::waitUntil([] { return connectedTo("Sonavine:left"); }, 10s));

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

}  // namespace
}  // namespace sonavine
