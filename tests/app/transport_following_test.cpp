// Following JACK transport from the desktop program: the "Follow JACK
// transport" item after the menu's seven, kept in Qt's settings, and the
// composition window playing while a dummy server's transport rolls, driven
// by jack_transport and by the window's play button, heard by a MIDI receiver.

#include <jack/jack.h>
#include <jack/transport.h>

#include <cstring>

#include <QDir>
#include <QKeyEvent>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/composition_window.h"
#include "app/main_window.h"
#include "app/sonavine_app.h"
#include "engine/composition_model.h"
#include "files/composition_file.h"
#include "platform/midi/alsa_port_device.h"
#include "platform/midi/jack_client_opening.h"
#include "tests/support/child_process.h"
#include "tests/support/jack_dummy_server.h"
#include "tests/support/library_buttons.h"
#include "tests/support/midi_receiver.h"
#include "tests/support/playback_rig.h"
#include "tests/support/recording_shell.h"
#include "tests/support/sounding_notes.h"

namespace sonavine {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

constexpr const char* kItem = "Follow JACK transport";

QAction* followItem(SonavineApp& app) {
  for (QAction* a : app.mainWindow().mainMenu().actions())
    if (a->text() == kItem) return a;
  return nullptr;
}

int indexOf(SonavineApp& app, const QAction* action) {
  return int(app.mainWindow().mainMenu().actions().indexOf(const_cast<QAction*>(action)));
}

// The settings of the case's scratch directory, not the user's.
class FollowingTransport : public ::testing::Test {
 protected:
  void SetUp() override { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QDir::currentPath()); }
  testing::RecordingShell shell;
};

TEST_F(FollowingTransport, TheItemComesAfterTheSevenIsGreyedWithoutAServerAndIsKeptBetweenStarts) {
  setenv("JACK_DEFAULT_SERVER", ("sonavine_none_" + std::to_string(getpid())).c_str(), 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
  {
    SonavineApp app{shell, testing::libraryButtons()};
    app.start();
    QAction* item = followItem(app);
    ASSERT_NE(item, nullptr);
    QAction* synchronise = nullptr;
    for (QAction* a : app.mainWindow().mainMenu().actions())
      if (a->data().toInt() == kCmdSynchronise) synchronise = a;
    EXPECT_GT(indexOf(app, item), indexOf(app, synchronise));
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    Q_EMIT app.mainWindow().mainMenu().aboutToShow();
    EXPECT_FALSE(item->isEnabled());
  }
  EXPECT_TRUE(QSettings().value("transport/follow").toBool());
  SonavineApp again{shell, testing::libraryButtons()};
  again.start();
  EXPECT_TRUE(followItem(again)->isChecked());
}

// The transport's state as a client that only looks sees it.
bool transportRolls() {
  jack_client_t* c = openJackClient("transport-probe", JackNoStartServer, nullptr);
  if (!c) return false;
  const bool rolling = jack_transport_query(c, nullptr) != JackTransportStopped;
  jack_client_close(c);
  return rolling;
}

int noteOns(const std::vector<Bytes>& messages) {
  int n = 0;
  for (const Bytes& b : messages) n += (b[0] & 0xF0) == 0x90;
  return n;
}

// Lets the program run until ready, or for at most the limit.
bool runUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!ready() && std::chrono::steady_clock::now() < end) QTest::qWait(20);
  return ready();
}

TEST_F(FollowingTransport, TheWindowPlaysWhileTheTransportRollsAndItsPlayButtonDrivesIt) {
  if (AlsaPortDevice::sequencerAvailable()) GTEST_SKIP() << "the ALSA sequencer takes the MIDI port here";
  testing::JackDummyServer server{"following"};
  ASSERT_TRUE(server.running());
  testing::MidiReceiver receiver;
  ASSERT_TRUE(receiver.running());
  const auto heard = [&receiver] { return receiver.messages(); };
  {
    testing::PlaybackRig rig;
    rig.storeLoop(0, {.channel = 2, .values = {60, 64, 67}, .unitTime = 10});
    rig.event(4, 0, 0);
    rig.model.totalTenths = 600;
    saveComposition(rig.model, "loop.son");
  }
  // The MIDI port remembered, the composition named.
  std::vector<uint8_t> config(2192, 0);
  config[0] = 1;
  std::memcpy(config.data() + 2, "loop.son", 8);
  for (int n = 0; n < 96; ++n) config[100 + 22 * n] = config[101 + 22 * n] = 0xFF;
  testing::writeFileBytes("Sonavine.CFA", config);
  QSettings().setValue("transport/follow", true);

  SonavineApp app{shell, testing::libraryButtons()};
  app.start();
  ASSERT_TRUE(receiver.listenTo("Sonavine:MIDI out"));

  // Started and stopped from outside: the window plays in between and ends
  // with every note off, its cursor back at the start.
  testing::ChildProcess driver;
  ASSERT_TRUE(driver.start({"sh", "-c", "printf 'locate 48000\\nplay\\n' | jack_transport; sleep 2; printf 'stop\\n' | jack_transport"}));
  ASSERT_TRUE(runUntil([&] { return driver.exited() && !app.model().playingComposition; }, 20s));
  // No controller has a default here: the last note off is the last message.
  const auto allOff = [&] { return testing::soundingNotes(heard()).empty(); };
  EXPECT_TRUE(runUntil(allOff, 10s));
  const int first = noteOns(heard());
  EXPECT_GE(first, 8);
  EXPECT_EQ(app.model().compositionWindow.cursorX, 0);

  // The play button starts the transport; a key release stops the play and
  // the transport with it.
  auto* compo = app.mainWindow().findChild<TCompo*>();
  ASSERT_NE(compo, nullptr);
  QTimer::singleShot(1500, compo, [compo] {
    QCoreApplication::postEvent(compo, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier));
  });
  compo->EvCommand(kIdPlay, 0);
  ASSERT_TRUE(runUntil([] { return transportRolls(); }, 5s));
  ASSERT_TRUE(runUntil([&] { return !transportRolls() && !app.model().playingComposition; }, 10s));
  EXPECT_TRUE(runUntil(allOff, 10s));
  EXPECT_GE(noteOns(heard()), first + 8);
}

}  // namespace
}  // namespace sonavine
