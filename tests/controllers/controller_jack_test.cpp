// The controller test heard from outside: the whole program on a JACK dummy
// server, its MIDI port connected to jack_midi_dump, menu item 104 opened and
// played as a user would.

#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "app/sonavine_app.h"
#include "app/t_main.h"
#include "engine/composition_model.h"
#include "platform/midi/alsa_port_device.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/jack_dummy_server.h"
#include "tests/support/jack_midi_dump.h"
#include "tests/support/library_buttons.h"
#include "tests/support/qt_app.h"
#include "tests/support/recording_shell.h"

namespace sonavine {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

std::vector<Bytes> heard(const std::string& path) {
  std::vector<Bytes> out;
  for (testing::DumpedEvent& e : testing::parseJackMidiDump(testing::readFileText(path))) out.push_back(e.bytes);
  return out;
}

TEST(ControllerTestAtTheMidiPort, TheDefaultsTheNoteAndTheSliderArriveInOrder) {
  if (AlsaPortDevice::sequencerAvailable()) GTEST_SKIP() << "the ALSA sequencer takes the MIDI port here";
  testing::JackDummyServer server{"controllers"};
  ASSERT_TRUE(server.running());
  testing::ChildProcess dump;
  ASSERT_TRUE(dump.start({"jack_midi_dump", "-a"}, "dump.txt"));

  // The MIDI port remembered; controller 7 named with 100 << 8, all else unnamed.
  std::vector<uint8_t> config(2192, 0);
  config[0] = 1;
  for (int n = 0; n < 96; ++n) {
    std::memcpy(config.data() + 80 + 22 * n, n == 7 ? "Volume" : "#777#", n == 7 ? 6 : 5);
    config[100 + 22 * n] = 0xFF;
    config[101 + 22 * n] = n == 7 ? 100 : 0xFF;
  }
  config[100 + 22 * 7] = 0;
  testing::writeFileBytes("Sonavine.CFA", config);

  testing::RecordingShell shell;
  SonavineApp app{shell, testing::libraryButtons()};
  app.start();
  ASSERT_EQ(app.model().controllerDefaults[7], 100 << 8);
  ASSERT_TRUE(testing::waitUntil(
      [] { return testing::runToEnd({"jack_connect", "Sonavine:MIDI out", "midi-monitor:input"}) == 0; }, 10s));

  testing::whenDialogOpens([](TemplateDialog& d) {
    QTest::mouseClick(d.control(9), Qt::LeftButton);
    static_cast<QScrollBar*>(d.control(103))->setValue(64 << 8);
    QTest::mouseClick(d.control(1), Qt::LeftButton);
  });
  app.mainWindow().EvCommand(kCmdTestControls, 0);

  std::vector<Bytes> expected;
  for (int k = 0; k < 16; ++k) expected.push_back({uint8_t(0xB0 + k), 7, 100});
  const std::vector<Bytes> played = {{0xC0, 7}, {0x90, 64, 127}, {0xB0, 7, 64}, {0x80, 64, 0}, {0xB0, 7, 100}};
  expected.insert(expected.end(), played.begin(), played.end());
  // Start-up sent the defaults before the dump was connected; if the server
  // delivered them after all, they come first.
  std::vector<Bytes> got;
  testing::waitUntil([&] { return (got = heard("dump.txt")).size() >= expected.size() && got.back() == expected.back(); },
                     10s);
  ASSERT_GE(got.size(), expected.size());
  const size_t startUp = got.size() - expected.size();
  EXPECT_EQ(std::vector<Bytes>(got.begin() + startUp, got.end()), expected);
  EXPECT_EQ(std::vector<Bytes>(got.begin(), got.begin() + startUp),
            std::vector<Bytes>(expected.begin(), expected.begin() + startUp));
}

}  // namespace
}  // namespace sonavine
