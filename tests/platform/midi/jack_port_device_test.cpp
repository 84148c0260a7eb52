#include "platform/midi/jack_port_device.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <csignal>
#include <map>
#include <utility>
#include <vector>

#include "engine/composition_model.h"
#include "engine/midi_output.h"
#include "platform/midi/jack_client_opening.h"
#include "platform/midi/monotonic_clock.h"
#include "platform/midi/system_outputs.h"
#include "tests/support/jack_dummy_server.h"
#include "tests/support/midi_receiver.h"
#include "tests/support/recording_shell.h"
#include "tests/support/sounding_notes.h"

namespace sonavine {
namespace {

using namespace std::chrono_literals;
using testing::JackDummyServer;
using testing::runToEnd;
using testing::waitUntil;

using ReceivedEvent = testing::ReceivedEvent;

// The program's MIDI output wired to the real devices, with the recorder
// left out (recording is the engine's business).
struct RealOutput {
  explicit RealOutput(SystemOutputsOptions options = {}) : outputs(std::move(options)), model(shell),
                                                           output(model, shell, outputs, nullptr) {
    model.initComposition();
  }
  void start(int16_t choice) {
    output.findOutputs();
    model.outputChoice = choice;
    output.openRememberedOutput();
  }
  testing::RecordingShell shell;
  SystemOutputs outputs;
  CompositionModel model;
  MidiOutput output;
};

// A dummy server with a receiver listening.
class JackPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.running());
    ASSERT_TRUE(receiver.running());
  }
  void connect(const std::string& ours) { ASSERT_EQ(runToEnd({"jack_connect", ours, receiver.portName()}), 0); }
  std::vector<ReceivedEvent> heard(size_t expected, std::chrono::milliseconds wait = 3s) {
    waitUntil([&] { return receiver.events().size() >= expected; }, wait);
    std::this_thread::sleep_for(50ms);  // anything beyond the expected would show up now
    return receiver.events();
  }

  JackDummyServer server{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  testing::MidiReceiver receiver;  // after the server: it leaves first
};

TEST_F(JackPortTest, EveryMessageKindArrivesWithItsBytesInTheOrderSent) {
  RealOutput real;
  real.start(1);
  ASSERT_EQ(real.model.outputChoice, 1);
  ASSERT_TRUE(real.output.isOpen());
  EXPECT_TRUE(real.shell.messages.empty());

  // Nothing connects to a software client uninvited: the receiver waits for us.
  jack_client_t* probe = openJackClient("sonavine_probe", JackNoStartServer, nullptr);
  ASSERT_TRUE(probe);
  EXPECT_EQ(jack_port_connected(jack_port_by_name(probe, "Sonavine:MIDI out")), 0);
  jack_client_close(probe);
  connect("Sonavine:MIDI out");

  MidiOutput& out = real.output;
  out.noteOn(kNow, 0, 60, 100);
  out.noteOff(kNow, 0, 60);
  out.controlChange(kNow, 7, 3, 32767);
  out.controlChange(kNow, 7, 3, 255);
  out.controlChange(kNow, 7, 3, 256);
  out.programChange(kNow, 9, 5);
  real.model.sendProgramChange = 0;
  out.programChange(kNow, 9, 6);
  out.startMessage(kNow);
  out.stopMessage(kNow);
  out.clockMessage(kNow);
  real.model.controllerDefaults[1] = 0;
  real.model.controllerDefaults[7] = 100 << 8;
  out.sendControllerDefaults(kNow, Recorded::Yes);

  std::vector<std::vector<uint8_t>> expected = {{0x90, 60, 100}, {0x80, 60, 0}, {0xB3, 7, 127}, {0xB3, 7, 0},
                                                {0xB3, 7, 1},    {0xC9, 5},     {0xFA},        {0xFC},
                                                {0xF8}};
  for (int c : {1, 7})
    for (int k = 0; k < 16; ++k) expected.push_back({uint8_t(0xB0 + k), uint8_t(c), uint8_t(c == 7 ? 100 : 0)});
  const std::vector<ReceivedEvent> events = heard(expected.size());
  std::vector<std::vector<uint8_t>> got;
  for (const ReceivedEvent& e : events) got.push_back(e.bytes);
  EXPECT_EQ(got, expected);
  for (size_t i = 1; i < events.size(); ++i) EXPECT_GE(events[i].frame, events[i - 1].frame);
  EXPECT_EQ(real.shell.beeps, 0);
}

// A start with a default for every controller sends 96 x 16 messages at
// once, far more than one cycle carries: the receiver hears each of them,
// in order.
TEST_F(JackPortTest, TheStartsBurstOfControllerDefaultsArrivesWhole) {
  RealOutput real;
  real.start(1);
  ASSERT_TRUE(real.output.isOpen());
  connect("Sonavine:MIDI out");
  std::vector<std::vector<uint8_t>> expected;
  for (int c = 0; c < kControllers; ++c) {
    real.model.controllerDefaults[c] = int16_t((127 - c) << 8);
    for (int k = 0; k < kMidiChannels; ++k) expected.push_back({uint8_t(0xB0 + k), uint8_t(c), uint8_t(127 - c)});
  }
  ASSERT_EQ(expected.size(), 1536u);
  real.output.sendControllerDefaults(kNow, Recorded::No);

  std::vector<std::vector<uint8_t>> got;
  for (ReceivedEvent& e : heard(expected.size(), 10s)) got.push_back(std::move(e.bytes));
  EXPECT_EQ(got, expected);
  EXPECT_EQ(receiver.lost(), 0u);
}

TEST_F(JackPortTest, MessagesMeantApartArriveApartToTheFrameHoweverLateTheSenderWakes) {
  std::unique_ptr<JackPortDevice> device = JackPortDevice::open();
  ASSERT_TRUE(device);
  connect(device->portName());
  ASSERT_EQ(device->sampleRate(), uint32_t(JackDummyServer::kRate));

  // Each message is meant for a moment up to 4 ms before it is sent, as a
  // busy sending thread would be late (less than a period). The moments are
  // taken from the wake, so a machine that holds the test up longer only
  // spaces them further apart; the frames must follow the moments.
  constexpr int kCount = 12;
  constexpr MidiMoment kSpacing = 51'000'000;  // 2448 frames at 48 kHz
  std::vector<MidiMoment> meant;
  MidiMoment wake = monotonicNow() + 30'000'000;
  for (int i = 0; i < kCount; ++i) {
    while (monotonicNow() < wake) std::this_thread::sleep_for(std::chrono::nanoseconds(wake - monotonicNow()));
    meant.push_back(monotonicNow() - (i % 5) * 1'000'000);
    const uint8_t note[3] = {0x90, uint8_t(40 + i), 100};
    ASSERT_TRUE(device->send(note, 3, meant.back()));
    wake = meant.back() + kSpacing;
  }
  const std::vector<ReceivedEvent> events = heard(kCount);
  ASSERT_EQ(events.size(), size_t(kCount));
  for (int i = 1; i < kCount; ++i) {
    EXPECT_EQ(events[i].bytes[1], 40 + i);
    const double frames = double(meant[i] - meant[i - 1]) * JackDummyServer::kRate / 1e9;
    EXPECT_NEAR(double(events[i].frame - events[i - 1].frame), frames, 1.0) << "between messages " << i - 1 << " and " << i;
  }
}

// A server held up for seconds in the middle of a pulse, as a busy machine
// holds one without real-time scheduling: once it runs again, every message
// sent meanwhile arrives, in the order sent, and every note ends.
TEST_F(JackPortTest, AServerHeldUpForSecondsStillGetsEveryMessageInOrder) {
  std::unique_ptr<JackPortDevice> device = JackPortDevice::open();
  ASSERT_TRUE(device);
  connect(device->portName());
  constexpr int kNotes = 60;
  constexpr MidiMoment kSpacing = 50'000'000;
  std::vector<std::vector<uint8_t>> sent;
  const MidiMoment start = monotonicNow() + 30'000'000;
  bool held = false;
  for (int i = 0; i < 2 * kNotes; ++i) {
    const MidiMoment moment = start + i * kSpacing / 2;
    while (monotonicNow() < moment) std::this_thread::sleep_for(std::chrono::nanoseconds(moment - monotonicNow()));
    if (i == 10) held = kill(server.pid(), SIGSTOP) == 0;
    if (i == 70 && held) kill(server.pid(), SIGCONT);  // 3 s later
    const uint8_t note = uint8_t(40 + (i / 2) % 40);
    sent.push_back({uint8_t(i % 2 ? 0x80 : 0x90), note, uint8_t(i % 2 ? 0 : 100)});
    ASSERT_TRUE(device->send(sent.back().data(), 3, moment));
  }
  ASSERT_TRUE(held);
  // The held-up messages wait for the server to catch up with them.
  const std::vector<ReceivedEvent> events = heard(sent.size(), 20s);
  std::vector<std::vector<uint8_t>> got;
  for (const ReceivedEvent& e : events) got.push_back(e.bytes);
  EXPECT_EQ(got, sent);
  for (size_t i = 1; i < events.size(); ++i) EXPECT_GE(events[i].frame, events[i - 1].frame) << i;
  EXPECT_EQ(testing::soundingNotes(got), (std::map<std::pair<int, int>, int>{}));
}

TEST_F(JackPortTest, AFailingSynthesiserFallsBackToTheMidiPort) {
  SystemOutputsOptions options;
  options.audioDrivers = {"no-such-driver"};
  RealOutput real(options);
  real.output.findOutputs();
  ASSERT_EQ(real.output.synthPresent, 1);
  ASSERT_EQ(real.output.midiPortPresent, 1);
  real.model.outputChoice = 0;
  real.output.openRememberedOutput();
  EXPECT_EQ(real.shell.texts(), std::vector<std::string>{"The internal sound card is not available."});
  EXPECT_EQ(real.model.outputChoice, 1);
  EXPECT_EQ(real.output.synthPresent, 0);
  EXPECT_EQ(real.output.volumeAvailable, 0);

  connect("Sonavine:MIDI out");
  real.output.noteOn(kNow, 2, 64, 90);
  const std::vector<ReceivedEvent> events = heard(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].bytes, (std::vector<uint8_t>{0x92, 64, 90}));
}

TEST_F(JackPortTest, AMidiPortGoneAtOpenFallsBackToTheSynthesiserWithItsVolume) {
  SystemOutputsOptions options;
  options.audioDrivers = {"file"};  // always opens: writes fluidsynth.wav here
  RealOutput real(options);
  real.output.findOutputs();
  ASSERT_EQ(real.output.midiPortPresent, 1);
  receiver.close();
  server.stop();

  std::vector<int> scroll;
  real.output.setVolumeScroll = [&](int position) { scroll.push_back(position); };
  real.model.outputChoice = 1;
  real.output.openRememberedOutput();
  EXPECT_EQ(real.shell.texts(), std::vector<std::string>{"The MIDI port is not available."});
  EXPECT_EQ(real.model.outputChoice, 0);
  EXPECT_EQ(real.output.midiPortPresent, 0);
  ASSERT_EQ(real.output.volumeAvailable, 1);
  EXPECT_EQ(real.model.volumePercent, 100);

  real.model.volumePercent = 37;
  real.output.setVolume();
  real.model.volumePercent = 0;
  real.output.refreshVolume();
  EXPECT_EQ(real.model.volumePercent, 37);
  EXPECT_EQ(scroll, (std::vector<int>{0, 63}));
  real.output.noteOn(kNow, 0, 60, 100);
  EXPECT_EQ(real.shell.beeps, 0);
}
}  // namespace
}  // namespace sonavine
