#include <gtest/gtest.h>

#include "platform/midi/live_clock.h"

#include <sched.h>

#include "platform/midi/diagnostic_log.h"
#include "tests/support/file_bytes.h"
#include "tests/support/playback_rig.h"
#include "tests/support/smf_checker.h"

namespace sonavine {
namespace {

using testing::PlaybackRig;

// A short composition with random time and space on four tracks, a silence
// and a synchronisation top.
void compose(PlaybackRig& rig) {
  rig.storeLoop(0, {.channel = 0, .values = {60, 64, 67, 72}, .unitTime = 3, .unitTimeEnd = 9, .symmetrical = 1,
                    .randomSpace = 3, .randomTime = 2});
  rig.storeLoop(1, {.channel = 1, .values = {100, 20000, 32767}, .unitTime = 2, .valueKind = kControl,
                    .randomSpace = 900});
  rig.storeLoop(2, {.channel = 9, .values = {36, 38}, .unitTime = 11, .program = 4});
  rig.event(0, 0, 0);
  rig.event(1, 1, 2);
  rig.event(3, 2, 4);
  rig.event(3, kSilenceCode, 9);
  rig.event(3, 2, 11);
  rig.event(3, kFirstSyncCode + 0, 13);
  rig.model.sendClock = 1;
  rig.model.totalTenths = 18;
  rig.model.totalTime = tenthsToTime(18);
  rig.model.playingComposition = 1;
  rig.recorder.beginRecording(rig.engine.hundredths);
}

TEST(LiveClock, LivePerformanceRecordsTheSameFileAsTheOfflineOne) {
  PlaybackRig live;
  compose(live);
  LiveClock liveClock;
  live.engine.runPlayback(live.view, liveClock);
  ASSERT_TRUE(live.recorder.writeMidiFile("live.mid"));

  PlaybackRig offline;
  compose(offline);
  OfflineClock offlineClock;
  offline.engine.runPlayback(offline.view, offlineClock);
  ASSERT_TRUE(offline.recorder.writeMidiFile("offline.mid"));

  const auto bytes = testing::readFileBytes("live.mid");
  EXPECT_EQ(bytes, testing::readFileBytes("offline.mid"));
  std::string error;
  EXPECT_TRUE(testing::checkSmf(bytes, error)) << error;
  EXPECT_GT(bytes.size(), 300u);

  // Every message is stamped with its tick's ideal moment, so the live stamps
  // are the offline ones moved to the start of the live play.
  ASSERT_EQ(live.outputs.messages.size(), offline.outputs.messages.size());
  const MidiMoment origin = live.outputs.messages.front().moment - offline.outputs.messages.front().moment;
  for (size_t i = 0; i < live.outputs.messages.size(); ++i) {
    EXPECT_EQ(live.outputs.messages[i].bytes, offline.outputs.messages[i].bytes) << i;
    EXPECT_EQ(live.outputs.messages[i].moment - origin, offline.outputs.messages[i].moment) << i;
  }
}

// The play thread asks for real time; whether it got it, the log says and
// the thread shows, and the thread is as it was once the clock goes. A
// clock told not to ask leaves the thread alone.
TEST(LiveClock, AsksForRealTimeSaysWhatItGotAndGivesItBack) {
  const int before = sched_getscheduler(0);
  configureLog("clock.log");
  {
    LiveClock clock;
    clock.start();
    const std::string log = testing::readFileText("clock.log");
    const bool granted = log.find("sonavine: play: the play thread runs at real-time priority ") != std::string::npos;
    const bool refused = log.find("sonavine: play: the play thread runs at normal priority: ") != std::string::npos;
    EXPECT_NE(granted, refused) << log;
    EXPECT_EQ(sched_getscheduler(0) & ~SCHED_RESET_ON_FORK, granted ? SCHED_FIFO : before) << log;
    EXPECT_EQ(clock.realTimePriority() > 0, granted);
    if (granted) {
      sched_param p{};
      sched_getparam(0, &p);
      EXPECT_GE(p.sched_priority, 1);
      EXPECT_LE(p.sched_priority, LiveClock::kPlayPriority);
    }
  }
  EXPECT_EQ(sched_getscheduler(0), before);
  {
    LiveClock plain(8, false);
    plain.start();
    EXPECT_EQ(sched_getscheduler(0), before);
    EXPECT_EQ(plain.realTimePriority(), 0);
  }
  configureLog("0");
}

// A clock that follows another one's drift waits later or less than its
// ticks say.
class FollowingClock : public LiveClock {
 public:
  FollowingClock() : LiveClock(8, false) {}
  int64_t waitLaterFor(int64_t due, int64_t laterNs) { return waitLater(due, laterNs); }
};

// Far later, it comes back after a nap short of the tick, so the loop looks
// at its input; earlier, a tick whose time has come returns at once with
// the ticks reached.
TEST(LiveClock, AClockThatWaitsLaterStillWakesForTheInputAndOneThatWaitsLessCatchesUp) {
  FollowingClock clock;
  clock.start();
  EXPECT_LT(clock.waitLaterFor(5, 3'600'000'000'000), 5);
  EXPECT_GE(clock.waitLaterFor(500, -1'000'000'000), 1000);
}

}  // namespace
}  // namespace sonavine
