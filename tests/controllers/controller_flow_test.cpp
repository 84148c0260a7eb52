// The controllers as a user meets them from the main window's menu: a
// controller named with its initial value in one run of the program, and in
// the next run, in the same folder, heard at start-up and tried live. The
// main window runs on the real configuration file; its output is a port that
// records every message.

#include <filesystem>

#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "app/main_frame.h"
#include "app/main_services.h"
#include "app/main_window.h"
#include "controllers/controller_names.h"
#include "controllers/controller_test_window.h"
#include "engine/composition_model.h"
#include "engine/midi_output.h"
#include "files/configuration_file.h"
#include "tests/controllers/controller_fixture.h"
#include "tests/support/main_menu.h"
#include "tests/support/sounding_notes.h"

namespace sonavine {
namespace {

using Bytes = std::vector<uint8_t>;

// One run of the program: the main window's start-up and its controller
// commands on the real files and dialogs; the composition windows left out.
class ProgramRun : public MainServices {
 public:
  ProgramRun(testing::RecordingOutputList& port, Shell& shell)
      : model(shell), config(model, shell), output(model, shell, port, nullptr),
        host{nullptr, testing::libraryButtons(), shell}, frame(host, model, *this) {
    host.mainWindow = &main();
    main().SetupWindow();
    frame.show();
  }
  TMain& main() { return frame.client(); }

  QWidget* createWindows(TMain&) override { return nullptr; }
  void findOutputs() override { output.findOutputs(); }
  void readConfiguration() override { config.readConfiguration(); }
  bool outputPresent() override { return output.midiPortPresent || output.synthPresent; }
  void openRememberedOutput() override { output.openRememberedOutput(); }
  void sendControllerDefaults() override { output.sendControllerDefaults(kNow, Recorded::Yes); }
  FileResult loadComposition(const std::string&) override { return FileResult::Failed; }
  FileResult saveComposition(const std::string&) override { return FileResult::Failed; }
  void selectInternalOutput() override { output.selectInternalOutput(); }
  void selectMidiPort() override { output.selectMidiPort(); }
  void testControls() override { TestTheControls(host, model, output, config.path()); }
  void nameControls() override { AddRemoveControl(host, model, config); }
  void refreshComposition() override {}
  void drawTrack(int) override {}
  bool placingMode() override { return false; }
  void cancelPlacing() override {}

  CompositionModel model;
  ConfigurationFile config;
  MidiOutput output;
  DialogHost host;
  MainFrame frame;
};

// Controllers 1, 7 and 64 of a new configuration file, on all 16 channels.
std::vector<Bytes> defaultsOut(uint8_t volume) {
  std::vector<Bytes> out;
  for (auto [controller, value] : {std::pair<uint8_t, uint8_t>{1, 0}, {7, volume}, {64, 0}})
    for (uint8_t k = 0; k < 16; ++k) out.push_back({uint8_t(0xB0 + k), controller, value});
  return out;
}

TEST(ControllerFlow, NamedFromTheMenuHeardAtTheNextStartAndTriedLive) {
  // The initial value is on the program's scale 0..32767; its high byte goes out.
  const struct {
    const char* typed;
    int16_t stored;
    uint8_t sent;
  } cases[] = {{"100", 100, 0}, {"25600", 25600, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    std::filesystem::remove("Sonavine.CFA");
    testing::RecordingShell shell;
    testing::RecordingOutputList port{{testing::RecordingOutputList::port()}};
    {
      ProgramRun first(port, shell);
      shell.clear();  // the start-up's word on the missing internal output
      std::vector<std::string> shown;
      testing::answerPrompts({{"7"}, {"Volume"}, {c.typed}}, shown);
      testing::clickMenuItem(first.main(), kCmdNameControls);
      EXPECT_EQ(shown, (std::vector<std::string>{"1", "Volume", "32767"}));
      EXPECT_TRUE(shell.messages.empty()) << shell.messages.front().text;
    }
    const std::vector<uint8_t> file = testing::readFileBytes("Sonavine.CFA");
    ASSERT_EQ(file.size(), 2192u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[80 + 22 * 7])), "Volume");
    EXPECT_EQ(int16_t(file[100 + 22 * 7] | file[101 + 22 * 7] << 8), c.stored);

    port.messages.clear();
    ProgramRun second(port, shell);
    EXPECT_EQ(port.bytes(), defaultsOut(c.sent)) << "at start-up";
    port.messages.clear();

    QString listed, value;
    testing::whenDialogOpens([&](TemplateDialog& d) {
      auto* list = static_cast<QListWidget*>(d.control(101));
      for (int row = 0; row < list->count(); ++row) listed += list->item(row)->text() + " ";
      QListWidgetItem* volume = list->count() > 1 ? list->item(1) : nullptr;
      if (volume) QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(volume).center());
      value = static_cast<QLabel*>(d.control(107))->text();
      QTest::mouseClick(d.control(9), Qt::LeftButton);
      static_cast<QScrollBar*>(d.control(103))->setSliderPosition(64 << 8);  // as the thumb dragged there
      QTest::mouseClick(d.control(1), Qt::LeftButton);
    });
    testing::clickMenuItem(second.main(), kCmdTestControls);
    EXPECT_EQ(listed, "001=Modulation 007=Volume 064=Sustain ");
    EXPECT_EQ(value, QString::number(c.stored));
    std::vector<Bytes> expected = defaultsOut(c.sent);  // the test sends them as it opens
    const std::vector<Bytes> tried = {{0xC0, 7},          {0xB0, 1, 0},  {0xB0, 7, c.sent}, {0x90, 64, 127},
                                      {0xB0, 7, 64},      {0x80, 64, 0}, {0xB0, 7, c.sent}};
    expected.insert(expected.end(), tried.begin(), tried.end());
    EXPECT_EQ(port.bytes(), expected);
    EXPECT_TRUE(testing::soundingNotes(port.bytes()).empty());
  }
}

}  // namespace
}  // namespace sonavine
