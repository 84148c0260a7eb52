/*
 * Checks how a message's moment on the monotonic clock becomes a time on the queue's clock, and
 * how that time splits into a stamp. The queue time is the moment plus the latency, less the
 * queue's start, raised where needed to the present or to the time queued last. The caller keeps
 * that last time and passes it in with each message.
 */
#include "platform/midi/alsa_queue_time.h"

#include <gtest/gtest.h>

namespace sonavine {
namespace {

constexpr MidiMoment kMs = 1'000'000;
constexpr MidiMoment kSecond = 1000 * kMs;
// The queue started 10 s into the monotonic clock; the present is 12 s.
constexpr MidiMoment kStart = 10 * kSecond;
// On the queue's own clock the present is therefore 2 s.
constexpr MidiMoment kPresent = 12 * kSecond;

TEST(AlsaQueueTime, AMessageGoesAtItsMomentPlusTheLatencyNeverEarlierThanNowOrTheLastOne) {
  const struct {
    const char* what;
    MidiMoment moment;
    MidiMoment lastQueued;
    MidiMoment queued;  // on the queue's clock
  } cases[] = {
      {"meant for now: the present plus the latency", kNow, 0, 2 * kSecond + 5 * kMs},
      {"meant for the present", kPresent, 0, 2 * kSecond + 5 * kMs},
      {"meant for later: that moment plus the latency", kPresent + 300 * kMs, 0, 2 * kSecond + 305 * kMs},
      {"a little late: still within the latency", kPresent - 3 * kMs, 0, 2 * kSecond + 2 * kMs},
      {"later than the latency covers: the present", kPresent - 20 * kMs, 0, 2 * kSecond},
      {"meant before the queue started: the present", kStart - kSecond, 0, 2 * kSecond},
      {"before the one queued last: right after it", kPresent, 2 * kSecond + 40 * kMs, 2 * kSecond + 40 * kMs},
      {"after the one queued last: its own time", kPresent + 50 * kMs, 2 * kSecond + 40 * kMs,
       2 * kSecond + 55 * kMs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A message 20 ms late would come to 2 s - 20 ms + 5 ms = 1.985 s, already past, so it is
    // raised to 2 s.
    EXPECT_EQ(alsaQueueTime(c.moment, kPresent, kStart, c.lastQueued), c.queued);
  }
}

TEST(AlsaQueueTime, MessagesSentInOrderKeepItAndTheirSpacing) {
  // A pulse every 10 ms, the sending thread waking up to 4 ms late each time.
  MidiMoment last = 0;
  for (int i = 0; i < 100; ++i) {
    const MidiMoment moment = kPresent + i * 10 * kMs;
    const MidiMoment woke = moment + (i % 5) * kMs;
    const MidiMoment queued = alsaQueueTime(moment, woke, kStart, last);
    // The lateness of at most 4 ms stays below the 5 ms latency, so it never shows: for i = 4 the
    // moment is 40 ms after kPresent, the thread wakes at 44 and the message is due at 45.
    EXPECT_EQ(queued, moment - kStart + kAlsaLatencyNs) << i;
    EXPECT_GE(queued, last);
    last = queued;
  }
}

TEST(AlsaQueueTime, TheStampSplitsIntoSecondsAndNanoseconds) {
  const struct {
    MidiMoment queueTime;
    AlsaRealTime stamp;
  } cases[] = {
      {0, {0, 0}},
      {999'999'999, {0, 999'999'999}},
      {kSecond, {1, 0}},
      {3 * kSecond + 5 * kMs, {3, 5'000'000}},
      {int64_t(4'000'000'000) * kSecond + 1, {4'000'000'000u, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(alsaRealTime(c.queueTime), c.stamp) << c.queueTime;
}

}  // namespace
}  // namespace sonavine
