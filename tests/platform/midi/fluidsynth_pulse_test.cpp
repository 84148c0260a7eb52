#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/diagnostic_log.h"
#include "platform/midi/fluidsynth_device.h"
#include "platform/midi/monotonic_clock.h"
#include "tests/support/audio_onsets.h"
#include "tests/support/file_bytes.h"
#include "tests/support/pulse_server.h"

namespace sonavine {
namespace {

using namespace std::chrono_literals;
using testing::PulseServer;

constexpr uint8_t kDrums[2] = {0xC9, 0};
constexpr MidiMoment kSpacing = 231'000'000;

// The internal synthesiser on a PulseAudio server of the test's own, the
// default "pulseaudio" choice of the device.
class FluidSynthPulseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PulseServer::installed()) GTEST_SKIP() << "pulseaudio is not installed";
    if (soundfont.empty()) GTEST_SKIP() << "no soundfont installed";
    server = std::make_unique<PulseServer>(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(server->running()) << "see " << server->dir() << "/server.log";
    configureLog(log().c_str());
    synth = FluidSynthDevice::open(soundfont, {"pulseaudio"});
    configureLog("0");
    ASSERT_TRUE(synth);
    ASSERT_TRUE(synth->send(kDrums, 2, 0));
  }
  std::string log() const { return (server->dir() / "sonavine.log").string(); }
  // What pactl prints of the server.
  std::string pactl(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"pactl"};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string out = (server->dir() / "pactl.out").string();
    if (testing::runToEnd(argv, out) != 0) return {};
    const std::vector<uint8_t> bytes = testing::readFileBytes(out);
    return {bytes.begin(), bytes.end()};
  }
  // Claves from 300 ms on, one every kSpacing, at these velocities.
  MidiMoment sendClaves(const std::vector<uint8_t>& velocities) {
    const MidiMoment first = monotonicNow() + 300'000'000;
    for (size_t i = 0; i < velocities.size(); ++i) {
      const uint8_t claves[3] = {0x99, 75, velocities[i]};
      const uint8_t release[3] = {0x89, 75, 0};
      EXPECT_TRUE(synth->send(claves, 3, first + MidiMoment(i) * kSpacing));
      EXPECT_TRUE(synth->send(release, 3, first + MidiMoment(i) * kSpacing + 100'000'000));
    }
    return first + MidiMoment(velocities.size()) * kSpacing;
  }

  const std::string soundfont = findSoundfont();
  std::unique_ptr<PulseServer> server;
  std::unique_ptr<FluidSynthDevice> synth;
};

// The device plays through a stream of its own (not FluidSynth's driver),
// named and with the role a desktop's mixer shows, and every note sent is
// heard once, in the order sent: the velocities rise, so do the onsets'
// peaks. The sink's monitor is recorded until the last note has had time
// to sound, however slowly the machine runs.
TEST_F(FluidSynthPulseTest, NotesAreHeardInOrderThroughTheSynthesisersOwnStream) {
  const std::string inputs = pactl({"list", "sink-inputs"});
  EXPECT_NE(inputs.find("application.name = \"Sonavine\""), std::string::npos) << inputs;
  EXPECT_NE(inputs.find("media.role = \"music\""), std::string::npos) << inputs;
  EXPECT_NE(testing::readFileText(log()).find("playing through PulseAudio"), std::string::npos);

  const std::string wav = (server->dir() / "heard.wav").string();
  testing::ChildProcess rec;
  ASSERT_TRUE(rec.start({"parec", "-d", PulseServer::kMonitor, "--rate=48000", "--channels=2", "--format=float32le",
                         "--latency-msec=10", "--file-format=wav", wav}));
  ASSERT_TRUE(testing::waitUntil([this] { return !pactl({"list", "short", "source-outputs"}).empty(); }, 20s));

  const std::vector<uint8_t> velocities = {50, 70, 90, 110, 127};
  const MidiMoment end = sendClaves(velocities);
  while (monotonicNow() < end + 1'000'000'000) std::this_thread::sleep_for(50ms);
  rec.stop();

  const std::vector<float> sound = testing::readFirstChannel(wav);
  const std::vector<size_t> heard = testing::onsets(sound, 0.01f, 2400);
  std::string seen;
  for (size_t f : heard) seen += " " + std::to_string(f);
  ASSERT_EQ(heard.size(), velocities.size()) << "onsets at" << seen << " of " << sound.size();
  float last = 0;
  for (size_t i = 0; i < heard.size(); ++i) {
    const auto from = sound.begin() + std::ptrdiff_t(heard[i]);
    const auto to = sound.begin() + std::ptrdiff_t(std::min(sound.size(), heard[i] + 2400));
    const float peak =
        std::fabs(*std::max_element(from, to, [](float a, float b) { return std::fabs(a) < std::fabs(b); }));
    EXPECT_GT(peak, last * 1.05f) << "clave " << i << " at velocity " << int(velocities[i]);
    last = peak;
  }
}

// Closing in the middle of a play returns, and the server keeps no stream
// of ours behind.
TEST_F(FluidSynthPulseTest, ClosingWhilePlayingEndsTheStream) {
  sendClaves(std::vector<uint8_t>(20, 100));
  std::this_thread::sleep_for(600ms);
  ASSERT_NE(pactl({"list", "short", "sink-inputs"}), "");
  synth.reset();
  EXPECT_TRUE(testing::waitUntil([this] { return pactl({"list", "short", "sink-inputs"}).empty(); }, 20s));
}

// A server that dies during a play: the device says it is lost, as a JACK
// port whose server stopped does, refuses what comes after and closes
// without waiting on the server.
TEST_F(FluidSynthPulseTest, AServerGoneDuringAPlayIsReportedLost) {
  sendClaves(std::vector<uint8_t>(20, 100));
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(synth->lost());
  server->kill();
  ASSERT_TRUE(testing::waitUntil([this] { return synth->lost(); }, 20s));
  const uint8_t claves[3] = {0x99, 75, 100};
  EXPECT_FALSE(synth->send(claves, 3, monotonicNow()));
  synth.reset();
}

// With no server answering, the device says so in the log and opens
// without starting one; FluidSynth's own driver then finds none either.
TEST(FluidSynthPulse, NoServerAnsweringIsSaidAndNoneStarted) {
  if (!PulseServer::installed()) GTEST_SKIP() << "pulseaudio is not installed";
  const std::string soundfont = findSoundfont();
  if (soundfont.empty()) GTEST_SKIP() << "no soundfont installed";
  const std::filesystem::path dir = std::filesystem::current_path() / "no-server";
  std::filesystem::create_directories(dir);
  setenv("PULSE_SERVER", ("unix:" + (dir / "native").string()).c_str(), 1);
  const std::string log = (dir / "sonavine.log").string();
  std::filesystem::remove(log);
  configureLog(log.c_str());
  EXPECT_FALSE(FluidSynthDevice::open(soundfont, {"pulseaudio"}));
  configureLog("0");
  EXPECT_NE(testing::readFileText(log).find("no PulseAudio server"), std::string::npos) << testing::readFileText(log);
  EXPECT_FALSE(std::filesystem::exists(dir / "native"));
}

}  // namespace
}  // namespace sonavine
