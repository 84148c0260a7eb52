// quivelda-cli play as a real process into a JACK dummy server, heard by a
// MIDI receiver: the messages that arrive are those of the offline
// performance, every ending signal ends the play with every note off, and a
// server that goes away ends it with a message. With --transport the play
// follows jack_transport: it starts, relocates and stops with it.

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/transport.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "engine/time_line.h"
#include "files/composition_file.h"
#include "files/configuration_file.h"
#include "platform/midi/fluidsynth_synth.h"
#include "platform/midi/jack_client_opening.h"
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

using TimedNote = std::pair<int64_t, Bytes>;

// The note ons and offs among timed messages, from the first note on.
std::vector<TimedNote> notesFromFirstOn(const std::vector<TimedNote>& messages) {
  std::vector<TimedNote> out;
  for (const TimedNote& m : messages) {
    const int kind = m.second[0] & 0xF0;
    if (kind == 0x90 || (!out.empty() && kind == 0x80)) out.push_back(m);
  }
  return out;
}

// The note ons and offs heard from index `from` on, each with its frame less
// `origin`.
std::vector<TimedNote> notesHeard(const std::vector<testing::ReceivedEvent>& events, size_t from, int64_t origin) {
  std::vector<TimedNote> heard;
  for (size_t i = from; i < events.size(); ++i) heard.push_back({events[i].frame - origin, events[i].bytes});
  return notesFromFirstOn(heard);
}

// Those heard from index `from` on, each with its frame counted from the
// first note on among them.
std::vector<TimedNote> notesFromFirst(const std::vector<testing::ReceivedEvent>& events, size_t from = 0) {
  std::vector<TimedNote> out = notesHeard(events, from, 0);
  const int64_t first = out.empty() ? 0 : out.front().first;
  for (TimedNote& n : out) n.first -= first;
  return out;
}

// Those of the first `window` frames.
std::vector<TimedNote> within(std::vector<TimedNote> notes, int64_t window) {
  std::erase_if(notes, [window](const TimedNote& n) { return n.first >= window; });
  return notes;
}

// Tells the test's server's transport what jack_transport's prompt takes,
// one command a line.
void transport(const std::string& commands) {
  ASSERT_EQ(testing::runToEnd({"sh", "-c", "printf '" + commands + "' | jack_transport"}), 0);
}

constexpr int64_t kRate = testing::JackDummyServer::kRate;

// The server frame at which the transport first rolls, as a client that
// only looks sees it: it holds no start up.
class RollWatcher {
 public:
  RollWatcher() : client_(openJackClient("roll-watcher", JackNoStartServer, nullptr)) {
    if (!client_) return;
    jack_set_process_callback(client_, &RollWatcher::process, this);
    jack_activate(client_);
  }
  ~RollWatcher() {
    if (client_) jack_client_close(client_);
  }
  int64_t rolledAt() const { return rolledAt_.load(std::memory_order_acquire); }  // -1: not yet

 private:
  static int process(jack_nframes_t, void* self) {
    auto* w = static_cast<RollWatcher*>(self);
    if (w->rolledAt_.load(std::memory_order_relaxed) < 0 && jack_transport_query(w->client_, nullptr) == JackTransportRolling)
      w->rolledAt_.store(jack_last_frame_time(w->client_), std::memory_order_release);
    return 0;
  }
  jack_client_t* client_;
  std::atomic<int64_t> rolledAt_{-1};
};

// The test's name, as a server name takes it (a parameterised one ends in "/N").
std::string serverTag() {
  std::string tag = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(tag.begin(), tag.end(), '/', '_');
  return tag;
}

class PlayCommandTest : public ::testing::Test {
 protected:
  explicit PlayCommandTest(int period = testing::JackDummyServer::kPeriod)
      : server{serverTag(), period} {}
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
    ASSERT_TRUE(receiver.listenTo("Sonavine:MIDI out")) << testing::readFileText("play.err");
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

  // A transport start of the play sends what a start there with the button
  // sends, at the same frames from the first note, and the first note lands
  // where its tick puts it after the frame the transport rolled on.
  void expectTransportStartIsAButtonStart();

  testing::JackDummyServer server;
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
  const std::string log = std::filesystem::current_path().string() + "/play.log";
  setenv("SONAVINE_LOG", log.c_str(), 1);
  playUntilNotesArrive();
  unsetenv("SONAVINE_LOG");
  server.stop();
  EXPECT_EQ(play.wait(), 1);
  const std::string err = testing::readFileText("play.err");
  EXPECT_NE(err.find("The MIDI port is not available !"), std::string::npos) << err;
  EXPECT_NE(err.find("quivelda-cli: the MIDI output was lost"), std::string::npos) << err;
  EXPECT_NE(testing::readFileText(log).find("the JACK server is gone"), std::string::npos) << testing::readFileText(log);
}

// The same through the internal synthesiser heard on the server (no
// PulseAudio answers), the server killed as a crash ends it: the play ends
// with the lost output's message instead of going on in silence.
TEST_F(PlayEndingTest, AServerKilledUnderTheSynthesiserEndsThePlayWithAMessage) {
  if (findSoundfont().empty()) GTEST_SKIP() << "no soundfont installed";
  const std::string here = std::filesystem::current_path();
  const std::string log = here + "/play.log";
  setenv("PULSE_SERVER", ("unix:" + here + "/no-pulse").c_str(), 1);
  setenv("PIPEWIRE_REMOTE", (here + "/no-pipewire").c_str(), 1);
  setenv("SONAVINE_LOG", log.c_str(), 1);
  writeComposition("long.son", 600);
  ASSERT_TRUE(play.start({SONAVINE_BINARY_DIR "/bin/quivelda-cli", "play", "long.son", "--output", "internal"},
                         "play.err"));
  // The play loop has begun once its thread's priority is said.
  ASSERT_TRUE(testing::waitUntil(
      [&] { return testing::readFileText(log).find("the play thread runs") != std::string::npos; }, 60s))
      << testing::readFileText(log);
  EXPECT_NE(testing::readFileText(log).find("playing through JACK"), std::string::npos) << testing::readFileText(log);

  server.kill();
  EXPECT_EQ(play.wait(), 1);
  unsetenv("SONAVINE_LOG");
  unsetenv("PIPEWIRE_REMOTE");
  unsetenv("PULSE_SERVER");
  const std::string err = testing::readFileText("play.err");
  EXPECT_NE(err.find("The MIDI port is not available !"), std::string::npos) << err;
  EXPECT_NE(err.find("quivelda-cli: the MIDI output was lost"), std::string::npos) << err;
  EXPECT_NE(testing::readFileText(log).find("the JACK server is gone"), std::string::npos) << testing::readFileText(log);
}

// The note ons and offs of a play from `tenths` on the virtual clock, each at
// its frame from the start of the play, for `ms` milliseconds.
std::vector<TimedNote> offlineNotes(const std::string& path, int32_t tenths, int64_t ms) {
  PlaybackRig rig;
  loadComposition(rig.model, path, nullptr);
  placeTimeLineAt(rig.model, tenths);
  rig.model.playingComposition = 1;
  OfflineClock clock(1);
  rig.view.input = [&clock, ms](int&, int&) { return clock.now() > ms ? PlaybackInput::Stop : PlaybackInput::None; };
  rig.engine.runPlayback(rig.view, clock);
  std::vector<TimedNote> sent;
  for (const auto& [at, bytes] : rig.sent()) sent.push_back({at * kRate / 1000, bytes});
  return notesFromFirstOn(sent);
}

std::vector<Bytes> messagesOf(const std::vector<TimedNote>& notes) {
  std::vector<Bytes> out;
  for (const TimedNote& n : notes) out.push_back(n.second);
  return out;
}

// The same composition from 0:0:1:0, once with the tool's own start and once
// from the transport located there: the same notes. The followed play keeps
// the server's frames, so each of its notes lands at the frame its tick puts
// it at from the frame the transport rolled from (transport frame 48000, the
// play's 0:0:1:0). The tool's own start keeps the system clock, which a
// dummy server on a busy machine does not follow to the frame, so only its
// messages are compared.
void PlayCommandTest::expectTransportStartIsAButtonStart() {
  writeComposition("song.son", 263);  // a pixel a tenth: --from 0:0:1:0 is 0:0:1:0
  startPlay("song.son --output port --from 0:0:1:0");
  ASSERT_TRUE(noteOnsHeard(30));
  kill(play.pid(), SIGINT);
  ASSERT_EQ(play.wait(), 0);
  const std::vector<TimedNote> button = notesFromFirst(receiver.events());

  receiver.clear();
  startPlay("song.son --output port --transport");
  RollWatcher watcher;
  transport("locate " + std::to_string(kRate) + "\nplay\n");
  ASSERT_TRUE(noteOnsHeard(30));
  transport("stop\n");
  ASSERT_EQ(play.wait(), 0) << testing::readFileText("play.err");
  ASSERT_GE(watcher.rolledAt(), 0);
  const std::vector<TimedNote> followed = notesHeard(receiver.events(), 0, watcher.rolledAt());
  ASSERT_FALSE(followed.empty());

  // A second from the first note on, which the receiver was connected for.
  std::vector<TimedNote> expected = offlineNotes("song.son", 10, 3000);
  ASSERT_FALSE(expected.empty());
  const int64_t window = expected.front().first + kRate;
  expected = within(expected, window);
  ASSERT_GT(expected.size(), 20u);
  EXPECT_EQ(within(followed, window), expected);
  const std::vector<Bytes> buttonMessages = messagesOf(button);
  ASSERT_GE(buttonMessages.size(), expected.size());
  EXPECT_EQ(std::vector<Bytes>(buttonMessages.begin(), buttonMessages.begin() + ptrdiff_t(expected.size())),
            messagesOf(expected));
  // The transport's stop closed every note.
  EXPECT_EQ(testing::soundingNotes(heardUntil({0xBF, 64, 0})), (std::map<std::pair<int, int>, int>{}));
}

TEST_F(PlayCommandTest, ATransportStartedPlaySendsWhatAPlayStartedThereSends) { expectTransportStartIsAButtonStart(); }

// The same whatever the server's period: the landing is to the frame, not
// to the period's start.
class TransportAtPeriod : public PlayCommandTest, public ::testing::WithParamInterface<int> {
 protected:
  TransportAtPeriod() : PlayCommandTest(GetParam()) {}
};

TEST_P(TransportAtPeriod, ATransportStartedPlaySendsWhatAPlayStartedThereSends) { expectTransportStartIsAButtonStart(); }

INSTANTIATE_TEST_SUITE_P(Periods, TransportAtPeriod, ::testing::Values(64, 1024));

// No random draws: what follows a relocate does not depend on what came
// before it. Track 0 changes loop at 0:0:4:0, so the notes of a play from
// 0:0:5:0 are not heard before the relocate there.
void writeSteadyComposition(const std::string& path) {
  PlaybackRig rig;
  rig.storeLoop(0, {.channel = 0, .values = {60, 64, 67}, .unitTime = 10});
  rig.storeLoop(1, {.channel = 0, .values = {70, 72, 75, 77}, .unitTime = 7});
  rig.storeLoop(2, {.channel = 9, .values = {36, 38}, .unitTime = 25});
  rig.event(0, 0, 0);
  rig.event(0, 1, 40);
  rig.event(1, 2, 5);
  rig.model.totalTenths = 263;
  saveComposition(rig.model, path);
  ASSERT_TRUE(rig.shell.messages.empty());
}

// The notes of a play from `tenths` on the virtual clock, frames from the
// first note on, for a second.
std::vector<TimedNote> offlineNotesFrom(const std::string& path, int32_t tenths) {
  std::vector<TimedNote> out = offlineNotes(path, tenths, 3000);
  const int64_t first = out.empty() ? 0 : out.front().first;
  for (TimedNote& n : out) n.first -= first;
  return within(out, kRate);
}

// Where the relocated part begins: the first note on after which the heard
// notes are the expected ones; npos when there is none.
size_t relocatedStart(const std::vector<testing::ReceivedEvent>& heard, const std::vector<TimedNote>& expected) {
  for (size_t i = 0; i < heard.size(); ++i)
    if ((heard[i].bytes[0] & 0xF0) == 0x90 && within(notesFromFirst(heard, i), kRate) == expected) return i;
  return std::string::npos;
}

TEST_F(PlayCommandTest, ALocateWhileRollingGoesOnFromTheNewPlaceWithEveryNoteClosedFirst) {
  writeSteadyComposition("steady.son");
  startPlay("steady.son --output port --transport");
  transport("play\n");
  ASSERT_TRUE(noteOnsHeard(8));
  transport("locate " + std::to_string(5 * kRate) + "\n");
  ASSERT_TRUE(noteOnsHeard(40));
  transport("stop\n");
  ASSERT_EQ(play.wait(), 0) << testing::readFileText("play.err");
  const std::vector<testing::ReceivedEvent> heard = receiver.events();

  const std::vector<TimedNote> expected = offlineNotesFrom("steady.son", 50);
  ASSERT_GT(expected.size(), 10u);
  const size_t start = relocatedStart(heard, expected);
  ASSERT_NE(start, std::string::npos);
  std::vector<Bytes> before;
  for (size_t i = 0; i < start; ++i) before.push_back(heard[i].bytes);
  EXPECT_EQ(testing::soundingNotes(before), (std::map<std::pair<int, int>, int>{}));
  EXPECT_EQ(testing::soundingNotes(heardUntil({0xBF, 64, 0})), (std::map<std::pair<int, int>, int>{}));
}

// A dozen relocates a second, back and forth: the play keeps following and
// nothing stays on; a relocate past the end then ends the play with the
// transport still rolling, as the end of the composition does.
TEST_F(PlayCommandTest, ABurstOfRelocatesLeavesNoNoteOnAndAPlacePastTheEndEndsThePlay) {
  writeSteadyComposition("steady.son");
  startPlay("steady.son --output port --transport");
  transport("play\n");
  ASSERT_TRUE(noteOnsHeard(4));
  std::string burst;
  for (int i = 0; i < 12; ++i) burst += "echo locate " + std::to_string((i % 2 ? 5 : 1) * kRate + i * 4800) + "; sleep 0.08; ";
  ASSERT_EQ(testing::runToEnd({"sh", "-c", "(" + burst + ") | jack_transport"}), 0);
  int ons = 0;
  for (const Bytes& b : receiver.messages()) ons += (b[0] & 0xF0) == 0x90;
  ASSERT_TRUE(noteOnsHeard(ons + 8));  // still playing
  transport("locate " + std::to_string(30 * kRate) + "\n");
  ASSERT_EQ(play.wait(), 0) << testing::readFileText("play.err");
  EXPECT_EQ(testing::soundingNotes(heardUntil({0xBF, 64, 0})), (std::map<std::pair<int, int>, int>{}));
}

// The server going away while the play follows its transport: the play ends
// as for any lost output, with the messages of both losses.
TEST_F(PlayCommandTest, AServerThatGoesAwayWhileFollowingEndsThePlayWithAMessage) {
  writeSteadyComposition("steady.son");
  startPlay("steady.son --output port --transport");
  transport("play\n");
  ASSERT_TRUE(noteOnsHeard(4));
  server.stop();
  EXPECT_EQ(play.wait(), 1);
  const std::string err = testing::readFileText("play.err");
  EXPECT_NE(err.find("quivelda-cli: the JACK transport was lost"), std::string::npos) << err;
}

}  // namespace
}  // namespace sonavine
