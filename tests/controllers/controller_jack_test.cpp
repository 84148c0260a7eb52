// The controller test heard from outside: the whole program on a JACK dummy
// server, its MIDI port connected to a receiver, the controller test
// opened and played as a user would.

#include <cstring>
#include <optional>

#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "app/sonavine_app.h"
#include "app/main_window.h"
#include "engine/composition_model.h"
#include "platform/midi/alsa_port_device.h"
#include "tests/controllers/controller_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/jack_dummy_server.h"
#include "tests/support/library_buttons.h"
#include "tests/support/main_menu.h"
#include "tests/support/midi_receiver.h"
#include "tests/support/qt_app.h"
#include "tests/support/recording_shell.h"
#include "tests/support/sounding_notes.h"

namespace sonavine {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// The MIDI port remembered; every controller unnamed, or controller 7 named
// "Volume" with the value given.
void writeConfiguration(std::optional<int16_t> volume) {
  std::vector<uint8_t> config(2192, 0);
  config[0] = 1;
  for (int n = 0; n < 96; ++n) {
    const bool named = n == 7 && volume;
    std::memcpy(config.data() + 80 + 22 * n, named ? "Volume" : "#777#", named ? 6 : 5);
    const int16_t value = named ? *volume : int16_t(-1);
    config[100 + 22 * n] = uint8_t(value & 0xFF);
    config[101 + 22 * n] = uint8_t(value >> 8 & 0xFF);
  }
  testing::writeFileBytes("Sonavine.CFA", config);
}

// Controller 7 at 100 on every channel as the test opens, then program 7,
// the test note, the slider at 64, the note off and the default again.
std::vector<Bytes> playedWithVolume100() {
  std::vector<Bytes> expected;
  for (int k = 0; k < 16; ++k) expected.push_back({uint8_t(0xB0 + k), 7, 100});
  const std::vector<Bytes> played = {{0xC0, 7}, {0x90, 64, 127}, {0xB0, 7, 64}, {0x80, 64, 0}, {0xB0, 7, 100}};
  expected.insert(expected.end(), played.begin(), played.end());
  return expected;
}

// Start-up sent the defaults before the receiver was connected; if the
// server delivered them after all, they come first.
void expectHeardAfterTheStartUp(testing::MidiReceiver& receiver, const std::vector<Bytes>& expected) {
  std::vector<Bytes> got;
  testing::waitUntil(
      [&] { return (got = receiver.messages()).size() >= expected.size() && got.back() == expected.back(); }, 10s);
  ASSERT_GE(got.size(), expected.size());
  const size_t startUp = got.size() - expected.size();
  EXPECT_EQ(std::vector<Bytes>(got.begin() + startUp, got.end()), expected);
  EXPECT_EQ(std::vector<Bytes>(got.begin(), got.begin() + startUp),
            std::vector<Bytes>(expected.begin(), expected.begin() + startUp));
}

TEST(ControllerTestAtTheMidiPort, TheDefaultsTheNoteAndTheSliderArriveInOrder) {
  if (AlsaPortDevice::sequencerAvailable()) GTEST_SKIP() << "the ALSA sequencer takes the MIDI port here";
  testing::JackDummyServer server{"controllers"};
  ASSERT_TRUE(server.running());
  testing::MidiReceiver receiver;
  ASSERT_TRUE(receiver.running());
  writeConfiguration(100 << 8);

  testing::RecordingShell shell;
  SonavineApp app{shell, testing::libraryButtons()};
  app.start();
  ASSERT_EQ(app.model().controllerDefaults[7], 100 << 8);
  ASSERT_TRUE(receiver.listenTo("Sonavine:MIDI out"));

  testing::whenDialogOpens([](TemplateDialog& d) {
    QTest::mouseClick(d.control(9), Qt::LeftButton);
    static_cast<QScrollBar*>(d.control(103))->setValue(64 << 8);
    QTest::mouseClick(d.control(1), Qt::LeftButton);
  });
  app.mainWindow().EvCommand(kCmdTestControls, 0);
  expectHeardAfterTheStartUp(receiver, playedWithVolume100());
}

// The same from the menus across two runs of the program: controller 7 named
// "Volume" with 25600 (MIDI 100) through "Add/Remove a control", then, in
// the next run, tried through "Test the controls".
TEST(ControllerTestAtTheMidiPort, NamedInOneRunTriedInTheNextThroughTheMenus) {
  if (AlsaPortDevice::sequencerAvailable()) GTEST_SKIP() << "the ALSA sequencer takes the MIDI port here";
  testing::JackDummyServer server{"controller-menus"};
  ASSERT_TRUE(server.running());
  testing::MidiReceiver receiver;
  ASSERT_TRUE(receiver.running());
  writeConfiguration(std::nullopt);

  testing::RecordingShell shell;
  {
    SonavineApp first{shell, testing::libraryButtons()};
    first.start();
    std::vector<std::string> shown;
    testing::answerPrompts({{"7"}, {"Volume"}, {"25600"}}, shown);
    testing::clickMenuItem(first.mainWindow(), kCmdNameControls);
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "Contro-7", "0"}));
  }
  SonavineApp app{shell, testing::libraryButtons()};
  app.start();
  ASSERT_EQ(app.model().controllerDefaults[7], 100 << 8);
  ASSERT_TRUE(receiver.listenTo("Sonavine:MIDI out"));

  QString listed;
  testing::whenDialogOpens([&listed](TemplateDialog& d) {
    auto* list = static_cast<QListWidget*>(d.control(101));
    if (list->count() > 0) listed = list->item(0)->text();
    QTest::mouseClick(d.control(9), Qt::LeftButton);
    static_cast<QScrollBar*>(d.control(103))->setSliderPosition(64 << 8);
    QTest::mouseClick(d.control(1), Qt::LeftButton);
  });
  testing::clickMenuItem(app.mainWindow(), kCmdTestControls);
  EXPECT_EQ(listed, "007=Volume");
  expectHeardAfterTheStartUp(receiver, playedWithVolume100());
  EXPECT_TRUE(testing::soundingNotes(receiver.messages()).empty());
}

}  // namespace
}  // namespace sonavine
