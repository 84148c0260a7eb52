#include "platform/midi/seqlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace sonavine {
namespace {

// Every field follows from the publish count, so a value put together from
// two publishes shows. Its words are more than one, with a gap of padding;
// the default is the stamp of count 0.
struct Stamp {
  uint64_t count = 0;
  uint32_t low = 0;
  uint64_t inverted = ~uint64_t(0);
  uint16_t tail = 0x5a5a;
};

Stamp stampOf(uint64_t n) { return {n, uint32_t(n * 7), ~n, uint16_t(n ^ 0x5a5a)}; }

::testing::AssertionResult whole(const Seqlock<Stamp>::Read& r) {
  const Stamp want = stampOf(r.value.count);
  if (r.value.low == want.low && r.value.inverted == want.inverted && r.value.tail == want.tail &&
      r.version == r.value.count)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "torn read: count " << r.value.count << " low " << r.value.low
                                       << " inverted " << r.value.inverted << " tail " << r.value.tail
                                       << " version " << r.version;
}

TEST(Seqlock, ReadsWhatTheWriterPublishedLast) {
  Seqlock<Stamp> lock;
  Seqlock<Stamp>::Read r;
  ASSERT_TRUE(lock.tryRead(r));
  EXPECT_EQ(r.version, 0u) << "nothing published yet";
  EXPECT_TRUE(whole(r));
  for (uint64_t n = 1; n <= 3; ++n) {
    lock.publish(stampOf(n));
    r = lock.read();
    EXPECT_EQ(r.value.count, n);
    EXPECT_TRUE(whole(r));
  }
}

TEST(Seqlock, AReaderBesideTheWriterNeverSeesATornValue) {
  constexpr uint64_t kPublishes = 200'000;
  Seqlock<Stamp> lock;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (uint64_t n = 1; n <= kPublishes; ++n) lock.publish(stampOf(n));
    done.store(true, std::memory_order_release);
  });
  uint64_t last = 0;
  uint64_t reads = 0;
  uint64_t torn = 0;
  uint64_t backwards = 0;
  Seqlock<Stamp>::Read r;
  // Reads both ways, for as long as the writer writes and once after.
  for (bool finished = false; !finished;) {
    finished = done.load(std::memory_order_acquire);
    const bool got = (reads++ & 1) ? lock.tryRead(r) : (r = lock.read(), true);
    if (!got) continue;
    if (const ::testing::AssertionResult w = whole(r); !w) {
      if (torn++ == 0) ADD_FAILURE() << w.message();
    }
    if (r.version < last) ++backwards;
    last = r.version;
  }
  writer.join();
  EXPECT_EQ(torn, 0u);
  EXPECT_EQ(backwards, 0u);
  EXPECT_EQ(lock.read().value.count, kPublishes);
  EXPECT_EQ(last, kPublishes) << "the read after the writer finished sees its last publish";
}

}  // namespace
}  // namespace sonavine
