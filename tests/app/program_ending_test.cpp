// However the program ends, an instrument at its MIDI port is left with no
// note sounding and the controllers at their defaults: the whole program on
// a JACK dummy server of the test's own, heard by a MIDI receiver.

#include <signal.h>

#include <QDir>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <gtest/gtest.h>

#include "app/main_frame.h"
#include "app/sonavine_app.h"
#include "app/composition_window.h"
#include "app/loops_manager.h"
#include "app/main_window.h"
#include "app/main_toolbar.h"
#include "engine/composition_model.h"
#include "platform/midi/alsa_port_device.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/jack_dummy_server.h"
#include "tests/support/library_buttons.h"
#include "tests/support/midi_receiver.h"
#include "tests/support/playback_rig.h"
#include "tests/support/qt_app.h"
#include "tests/support/program_environment.h"
#include "tests/support/recording_shell.h"
#include "tests/support/sounding_notes.h"

namespace sonavine {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// The running test's receiver, for the endings' table to poll.
testing::MidiReceiver* receiver = nullptr;

std::vector<Bytes> heard() { return receiver->messages(); }

bool anyNoteOn(const std::vector<Bytes>& messages) {
  return std::any_of(messages.begin(), messages.end(),
                     [](const Bytes& m) { return m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] > 0; });
}

// What the end must leave last: controller 7 at 100 << 8 on every channel.
std::vector<Bytes> defaults() {
  std::vector<Bytes> out;
  for (int k = 0; k < 16; ++k) out.push_back({uint8_t(0xB0 + k), 7, 100});
  return out;
}

// The MIDI port remembered; only controller 7 has a default, 100 << 8.
void writeConfiguration(const std::string& path) {
  std::vector<uint8_t> config(2192, 0);
  config[0] = 1;
  for (int n = 0; n < 96; ++n) {
    std::memcpy(config.data() + 80 + 22 * n, n == 7 ? "Volume" : "#777#", n == 7 ? 6 : 5);
    config[100 + 22 * n] = n == 7 ? 0 : 0xFF;
    config[101 + 22 * n] = n == 7 ? 100 : 0xFF;
  }
  testing::writeFileBytes(path, config);
}

bool connectReceiver() { return receiver->listenTo("Sonavine:MIDI out"); }

constexpr const char* kNeverConnected = "the program's MIDI port never reached the receiver";

// Waits for the end's last message; then nothing sounds and the defaults close.
void expectLeftSilent(bool notesWerePlayed) {
  std::vector<Bytes> got;
  testing::waitUntil([&] { return (got = heard()).size() >= 16 && got.back() == defaults().back(); }, 10s);
  ASSERT_GE(got.size(), 16u);
  EXPECT_EQ(anyNoteOn(got), notesWerePlayed);
  EXPECT_EQ(testing::soundingNotes(got), (std::map<std::pair<int, int>, int>{}));
  EXPECT_EQ(std::vector<Bytes>(got.end() - 16, got.end()), defaults());
}

template <typename T>
T& windowOf() {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* found = dynamic_cast<T*>(w)) return *found;
  throw std::runtime_error("no such window");
}

// TERM once the receiver has heard a note on: a note is sounding when it comes.
void terminateOnceANoteIsHeard() {
  auto* poll = new QTimer;
  poll->setInterval(20);
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, tries] {
    if (!anyNoteOn(heard()) && ++*tries < 1000) return;
    poll->stop();
    poll->deleteLater();
    raise(SIGTERM);
  });
  poll->start();
}

void clickWhenOpen(std::vector<int> ids) {
  testing::whenDialogOpens([ids](TemplateDialog& d) {
    for (int id : ids) QTest::mouseClick(d.control(id), Qt::LeftButton);
  });
}

// Runs act in the program's loop once its start-up has shown the main frame.
template <typename Act>
void whenShown(Act act) {
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (std::none_of(windows.begin(), windows.end(),
                     [](QWidget* w) { return dynamic_cast<MainFrame*>(w) && w->isVisible(); }))
      return;
    poll->stop();
    poll->deleteLater();
    act();
  });
  poll->start();
}

struct Ending {
  const char* name;
  bool notesPlayed;
  std::function<void(SonavineApp&)> act;  // runs inside the program's loop
};

const Ending kEndings[] = {
    {"Quit asked and confirmed", false, [](SonavineApp& app) { app.mainWindow().EvCommand(kCmdQuit, 0); }},
    {"the close box", false, [](SonavineApp& app) { app.mainWindow().window()->close(); }},
    {"TERM with nothing playing", false, [](SonavineApp&) { raise(SIGTERM); }},
    {"HUP with nothing playing", false, [](SonavineApp&) { raise(SIGHUP); }},
    {"TERM while the composition plays", true,
     [](SonavineApp& app) {
       CompositionModel& model = app.model();
       model.workingLoops[15] = testing::makeLoop({.channel = 3, .values{60, 64, 67}, .unitTime = 20});
       model.storeLoop(15, 0);
       model.insertEvent(2, 0, tenthsToTime(0));
       model.totalTenths = 36000;
       terminateOnceANoteIsHeard();
       windowOf<TCompo>().EvCommand(kIdPlay, 0);
     }},
    {"TERM while the loop editor plays", true,
     [](SonavineApp&) {
       // New loop, formula Y, play.
       clickWhenOpen({kIdNewLoop});
       testing::whenDialogOpens([](TemplateDialog& editor) {
         terminateOnceANoteIsHeard();
         QTest::mouseClick(editor.control(107), Qt::LeftButton);
         QTest::mouseClick(editor.control(9), Qt::LeftButton);
       });
       windowOf<TPrinc>().EvCommand(kIdLoops, 0);
     }},
    {"TERM while the graph plays", true,
     [](SonavineApp&) {
       clickWhenOpen({kIdNewLoop});
       testing::whenDialogOpens([](TemplateDialog& editor) {
         clickWhenOpen({9});
         terminateOnceANoteIsHeard();
         QTest::mouseClick(editor.control(107), Qt::LeftButton);
         QTest::mouseClick(editor.control(124), Qt::LeftButton);
       });
       windowOf<TPrinc>().EvCommand(kIdLoops, 0);
     }},
    {"TERM while the controller test sounds its note", true,
     [](SonavineApp& app) {
       testing::whenDialogOpens([](TemplateDialog& test) {
         terminateOnceANoteIsHeard();
         QTest::mouseClick(test.control(9), Qt::LeftButton);
       });
       app.mainWindow().EvCommand(kCmdTestControls, 0);
     }},
};

TEST(ProgramEnding, EveryWayOutLeavesNoNoteSoundingAndTheDefaultsSent) {
  if (AlsaPortDevice::sequencerAvailable()) GTEST_SKIP() << "the ALSA sequencer takes the MIDI port here";
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(ending.name);
    testing::JackDummyServer server{"ending"};
    ASSERT_TRUE(server.running());
    testing::MidiReceiver listening;
    ASSERT_TRUE(listening.running());
    receiver = &listening;
    writeConfiguration("Sonavine.CFA");
    bool connected = false;
    {
      testing::RecordingShell shell;
      SonavineApp app{shell, testing::libraryButtons()};
      whenShown([&] {
        connected = connectReceiver();
        if (connected) ending.act(app);
        else raise(SIGTERM);  // ends the program, and the test with it below
      });
      EXPECT_EQ(app.run(), 0);
    }
    // The other endings would only wait for their port in vain as well.
    ASSERT_TRUE(connected) << kNeverConnected;
    expectLeftSilent(ending.notesPlayed);
  }
}

// The real program, ended by TERM as a logout or `kill` ends it.
TEST(ProgramBinaryEnding, TermSendsTheDefaultsBeforeTheProgramGoes) {
  if (AlsaPortDevice::sequencerAvailable()) GTEST_SKIP() << "the ALSA sequencer takes the MIDI port here";
  testing::JackDummyServer server{"binary_ending"};
  ASSERT_TRUE(server.running());
  testing::MidiReceiver listening;
  ASSERT_TRUE(listening.running());
  receiver = &listening;
  writeConfiguration("Sonavine.CFA");
  const QProcessEnvironment env = testing::programEnvironment();
  QProcess program;
  program.setProcessEnvironment(env);
  program.start(SONAVINE_BINARY_DIR "/bin/quivelda", {});
  ASSERT_TRUE(program.waitForStarted());
  ASSERT_TRUE(connectReceiver()) << kNeverConnected;
  kill(pid_t(program.processId()), SIGTERM);
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  expectLeftSilent(false);
}

}  // namespace
}  // namespace sonavine
