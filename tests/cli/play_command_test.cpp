// quivelda-cli play as a real process into a JACK dummy server, heard by a
// MIDI receiver: the messages that arrive are those of the offline
// performance, every ending signal ends the play with every note off, and a
// server that goes away ends it with a message.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "files/composition_file.h"
#include "files/configuration_file.h"
#include "tests/support/jack_dummy_server.h"
#include "tests/support/midi_receiver.h"
#include "tests/support/playback_rig.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/sounding_notes.h"

namespace sonavine {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using testing::ChildProcess;
using testing::PlaybackRig;

// Loops from 0:0:2:0 on, so that the test has connected the receiver by then.
void writeComposition(const std::string& path, int32_t totalTenths) {
  PlaybackRig rig;
  rig.storeLoop(0, {.channel = 0, .values = {60, 64, 67, 72}, .unitTime = 6, .unitTimeEnd = 12, .program = 3,
                    .randomSpace = 3, .randomTime = 4});
  rig.storeLoop(1, {.channel = 5, .values = {100, 9000, 32767}, .unitTime = 9, .valueKind = kControl});
  rig.storeLoop(2, {.channel = 9, .values = {36, 38, 42}, .unitTime = 13});
  rig.event(0, 0, 20);
  rig.event(1, 1, 21);
  rig.event(3, 2, 20);
  rig.event(3, kSilenceCode, 28);
  rig.event(3, 2, 31);
  rig.model.totalTenths = totalTenths;
  saveComposition(rig.model, path);
  ASSERT_TRUE(rig.shell.messages.empty());
}

class PlayCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.running());
    ASSERT_TRUE(receiver.running());
  }
  // Starts the tool and connects its port to the receiver as soon as it exists.
  void startPlay(const std::string& args) {
    std::vector<std::string> argv{std::string(SONAVINE_BINARY_DIR) + "/bin/quivelda-cli", "play"};
    std::istringstream words(args);
    for (std::string w; words >> w;) argv.push_back(w);
    ASSERT_TRUE(play.start(argv, "play.err"));
    ASSERT_TRUE(testing::waitUntil(
        [this] { return testing::runToEnd({"jack_connect", "Sonavine:MIDI out", receiver.portName()}) == 0; }, 10s))
        << testing::readFileText("play.err");
  }
  // Waits (up to 5 s) until the receiver has heard count note ons.
  bool noteOnsHeard(int count) {
    return testing::waitUntil(
        [this, count] {
          int on = 0;
          for (const Bytes& b : receiver.messages()) on += (b[0] & 0xF0) == 0x90;
          return on >= count;
        },
        5s);
  }
  // What the receiver heard, once it has heard the last message the tool sends.
  std::vector<Bytes> heardUntil(const Bytes& last) {
    std::vector<Bytes> heard;
    testing::waitUntil(
        [&] {
          heard = receiver.messages();
          return !heard.empty() && heard.back() == last;
        },
        10s);
    return heard;
  }

  testing::JackDummyServer server{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  testing::MidiReceiver receiver;  // after the server: it leaves first
  ChildProcess play;
};

TEST_F(PlayCommandTest, ThePortHearsTheOfflinePerformance) {
  writeComposition("song.son", 40);
  startPlay("song.son --output port");
  ASSERT_EQ(play.wait(), 0) << testing::readFileText("play.err");

  // The same start-up, performance and tear-down on the virtual clock.
  PlaybackRig rig;
  loadComposition(rig.model, "song.son", nullptr);
  freshControllerDefaults(rig.model);
  rig.output.sendControllerDefaults(kNow, Recorded::Yes);
  rig.playComposition(rig.model.totalTenths);
  const std::vector<Bytes> expected = rig.outputs.bytes();
  const std::vector<Bytes> heard = heardUntil(expected.back());

  // The start-up defaults may leave before the receiver is connected; everything
  // from the first note on must be there, in order.
  ASSERT_GT(heard.size(), 100u);
  ASSERT_LE(heard.size(), expected.size());
  ASSERT_GE(heard.size(), expected.size() - 48);
  EXPECT_TRUE(std::equal(heard.begin(), heard.end(), expected.end() - heard.size()));
  EXPECT_EQ(testing::readFileText("play.err"), "");
}

TEST_F(PlayCommandTest, CtrlCStopsWithEveryNoteOffAndTheStoredDefaults) {
  writeComposition("long.son", 600);
  {
    // A configuration of the desktop program's making, with one more default.
    testing::RecordingShell shell;
    CompositionModel model(shell);
    ConfigurationFile config(model, shell);
    config.writeDefaultConfiguration();
    const uint8_t value[2] = {0x00, 0x40};  // 16384: data 64
    config.configWrite(controllerValueOffset(10), value, 2);
    ASSERT_TRUE(shell.messages.empty());
  }
  const std::string stored = testing::readFileText("Sonavine.CFA");
  startPlay("long.son --output port --from 0:0:1:0");
  ASSERT_TRUE(noteOnsHeard(20));
  kill(play.pid(), SIGINT);
  ASSERT_EQ(play.wait(), 0);
  const std::vector<Bytes> heard = heardUntil({0xBF, 64, 0});

  // Every note on heard is released; a release whose note on left before the
  // receiver was connected releases nothing.
  std::map<std::pair<int, int>, int> sounding;
  for (const Bytes& b : heard) {
    const int kind = b[0] & 0xF0;
    if (kind != 0x90 && kind != 0x80) continue;
    int& count = sounding[{b[0] & 0x0F, b[1]}];
    if (kind == 0x90) ++count;
    else if (count > 0) --count;
  }
  for (const auto& [note, count] : sounding) EXPECT_EQ(count, 0) << note.first << "/" << note.second;
  // Then the stored defaults: controllers 1, 7, 10 and 64 on all channels,
  // and the file only read.
  ASSERT_GE(heard.size(), 64u);
  EXPECT_EQ(heard[heard.size() - 64], (Bytes{0xB0, 1, 0}));
  EXPECT_EQ(heard[heard.size() - 32], (Bytes{0xB0, 10, 64}));
  EXPECT_EQ(heard.back(), (Bytes{0xBF, 64, 0}));
  EXPECT_EQ(testing::readFileText("Sonavine.CFA"), stored);
}

// On a terminal the play shows one line: where it is against the total, the
// lit tracks and how to stop; to a file it says nothing.
TEST_F(PlayCommandTest, ShowsItsStatusLineOnlyOnATerminal) {
  PlaybackRig rig;
  rig.storeLoop(0, {.channel = 0, .values = {60, 64, 67}, .unitTime = 10});
  rig.event(2, 0, 0);
  rig.model.totalTenths = 15;
  saveComposition(rig.model, "short.son");

  const testing::TerminalRun shown = testing::runWithTerminalStderr(
      {SONAVINE_BINARY_DIR "/bin/quivelda-cli", "play", "short.son", "--output", "port"}, "out.txt");
  ASSERT_EQ(shown.exitCode, 0) << shown.terminal;
  const std::string& t = shown.terminal;
  EXPECT_EQ(t.rfind("\r0:00:0", 0), 0u) << t;
  EXPECT_NE(t.find(" / 0:00:01:5  tracks ..2.............  Ctrl-C stops"), std::string::npos) << t;
  EXPECT_EQ(t.find('\n'), t.size() - 1) << t;
  EXPECT_EQ(testing::readFileText("out.txt"), "");

  ASSERT_TRUE(play.start({SONAVINE_BINARY_DIR "/bin/quivelda-cli", "play", "short.son", "--output", "port"}, "play.err"));
  EXPECT_EQ(play.wait(), 0);
  EXPECT_EQ(testing::readFileText("play.err"), "");
}

// Plays a long composition at the port and waits until 20 notes came.
class PlayEndingTest : public PlayCommandTest {
 protected:
  void playUntilNotesArrive() {
    writeComposition("long.son", 600);
    startPlay("long.son --output port --from 0:0:1:0");
    ASSERT_TRUE(noteOnsHeard(20));
  }
  static int noteOns(const std::vector<Bytes>& messages) {
    return int(
        std::count_if(messages.begin(), messages.end(), [](const Bytes& b) { return (b[0] & 0xF0) == 0x90; }));
  }
  // Those of the whole composition, played on the virtual clock.
  static int noteOnsOfTheWholePlay() {
    PlaybackRig rig;
    loadComposition(rig.model, "long.son", nullptr);
    rig.playComposition(rig.model.totalTenths);
    return noteOns(rig.outputs.bytes());
  }
};

// Kill, the terminal closing, Ctrl-backslash and a closed pipe end the play
// as Ctrl-C does: every note off, then the controller defaults (no
// configuration here: the fresh ones). One server for the plays; heard
// afresh each time.
TEST_F(PlayEndingTest, EveryEndingSignalStopsWithEveryNoteOffAndTheDefaults) {
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    receiver.clear();
    playUntilNotesArrive();
    kill(play.pid(), signal);
    ASSERT_EQ(play.wait(), 0) << testing::readFileText("play.err");
    const std::vector<Bytes> heard = heardUntil({0xBF, 64, 0});
    EXPECT_LT(noteOns(heard), noteOnsOfTheWholePlay() / 2);  // stopped, not played to its end
    EXPECT_EQ(testing::soundingNotes(heard), (std::map<std::pair<int, int>, int>{}));
    ASSERT_GE(heard.size(), 48u);
    EXPECT_EQ(heard[heard.size() - 48], (Bytes{0xB0, 1, 0}));
    EXPECT_EQ(heard[heard.size() - 32], (Bytes{0xB0, 7, 127}));
    EXPECT_EQ(heard.back(), (Bytes{0xBF, 64, 0}));
  }
}

TEST_F(PlayEndingTest, AServerThatGoesAwayEndsThePlayWithAMessage) {
  playUntilNotesArrive();
  server.stop();
  EXPECT_EQ(play.wait(), 1);
  const std::string err = testing::readFileText("play.err");
  EXPECT_NE(err.find("The MIDI port is not available !"), std::string::npos) << err;
  EXPECT_NE(err.find("quivelda-cli: the MIDI output was lost"), std::string::npos) << err;
}

}  // namespace
}  // namespace sonavine
