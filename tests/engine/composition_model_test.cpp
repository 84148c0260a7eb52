/*
 * Checks the composition model: ordered events on tracks, loops held in slots, and the copies of
 * both loop and filter in the working area. Each test starts from a freshly initialised model
 * whose messages, beeps and restarts land in a recording shell. Loops go from the working area to
 * a slot with storeLoop and back with loadLoop, and an event may name a slot only once it is
 * filled.
 */
#include "engine/composition_model.h"

#include <gtest/gtest.h>

#include "tests/support/recording_shell.h"

namespace sonavine {
namespace {

EventTime at(int h, int m, int s, int t) {
  return EventTime{int8_t(h), int8_t(m), int8_t(s), int8_t(t)};
}

class ModelTest : public ::testing::Test {
 protected:
  ModelTest() : model(shell) { model.initComposition(); }

  // Event codes such as 0 or 7 name a slot and are refused while it is empty, so tests call this
  // first. Codes from 100 up are inserted here without any stored loop.
  void storeLoopIn(int slot) {
    model.newLoop();
    model.storeLoop(0, slot);
  }
  // On a track that never had an event lastEventIndex is -1, so the loop does not run and the
  // absent block is not touched.
  std::vector<int16_t> codes(int track) {
    std::vector<int16_t> out;
    for (int i = 0; i <= model.tracks[track].lastEventIndex; ++i) out.push_back((*model.tracks[track].block)[i].code);
    return out;
  }

  // The shell is declared before the model because the model's constructor takes it.
  testing::RecordingShell shell;
  CompositionModel model;
};

TEST_F(ModelTest, EventsKeepTimeOrderAndEqualTimesGoFirst) {
  storeLoopIn(0);
  storeLoopIn(1);
  storeLoopIn(2);
  model.insertEvent(0, 0, at(0, 0, 5, 0));
  model.insertEvent(0, 1, at(0, 0, 5, 0));    // same time: before the first
  model.insertEvent(0, 2, at(0, 1, 0, 0));    // later than all: appended
  model.insertEvent(0, 100, at(0, 0, 1, 0));  // earliest
  EXPECT_EQ(codes(0), (std::vector<int16_t>{100, 1, 0, 2}));
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(ModelTest, EmptySlotIsRefusedWithABeep) {
  model.insertEvent(3, 7, at(0, 0, 0, 0));
  EXPECT_EQ(shell.beeps, 1);
  EXPECT_EQ(model.tracks[3].lastEventIndex, -1);
  EXPECT_FALSE(model.tracks[3].block);
}

TEST_F(ModelTest, HundredthEventAcceptedHundredAndFirstRefused) {
  for (int i = 0; i < 100; ++i) model.insertEvent(5, 100, tenthsToTime(i));
  EXPECT_EQ(model.tracks[5].lastEventIndex, 99);
  EXPECT_TRUE(shell.messages.empty());
  const auto before = codes(5);
  // Time zero would go to the front of the track, so comparing the codes also shows whether
  // anything was shifted before the refusal.
  model.insertEvent(5, 101, at(0, 0, 0, 0));
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text, "Sorry ... The maximum of events is 100 per track.");
  EXPECT_EQ(shell.messages[0].caption, "Sonavine Shareware 1.41");
  EXPECT_EQ(shell.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(codes(5), before);
}

// The result is the last event at or before the time, or event 0 if all are later, and that event
// is copied to currentEvent. Between 10 and 20 seconds, 15 therefore finds index 0.
TEST_F(ModelTest, FindEventAt) {
  EXPECT_EQ(model.findEventAt(0, at(0, 0, 0, 0)), -1);  // never had an event

  model.insertEvent(1, 100, at(0, 0, 10, 0));
  model.insertEvent(1, 101, at(0, 0, 20, 0));
  EXPECT_EQ(model.findEventAt(1, at(0, 0, 5, 0)), 0);  // every event later
  EXPECT_EQ(model.currentEvent.code, 100);
  EXPECT_EQ(model.findEventAt(1, at(0, 0, 10, 0)), 0);
  EXPECT_EQ(model.findEventAt(1, at(0, 0, 15, 0)), 0);
  EXPECT_EQ(model.findEventAt(1, at(0, 0, 20, 0)), 1);
  EXPECT_EQ(model.findEventAt(1, at(1, 0, 0, 0)), 1);
  EXPECT_EQ(model.currentEvent.code, 101);

  model.deleteEvent(1, 1);
  model.deleteEvent(1, 0);
  // A marker value shows that a search on an emptied track returns 0 without changing
  // currentEvent; only a track that never had a block returns -1.
  model.currentEvent = TrackEvent{42, at(0, 0, 0, 9)};
  EXPECT_EQ(model.findEventAt(1, at(0, 0, 15, 0)), 0);  // emptied track
  EXPECT_EQ(model.currentEvent, (TrackEvent{42, at(0, 0, 0, 9)}));
  EXPECT_TRUE(model.tracks[1].block);  // the block stays
}

TEST_F(ModelTest, DeletingMovesFollowingEventsDown) {
  for (int16_t c : {100, 101, 102}) model.insertEvent(2, c, tenthsToTime(c));
  model.deleteEvent(2, 2);  // the last: only the index drops
  EXPECT_EQ(codes(2), (std::vector<int16_t>{100, 101}));
  model.insertEvent(2, 102, tenthsToTime(102));
  model.deleteEvent(2, 0);
  EXPECT_EQ(codes(2), (std::vector<int16_t>{101, 102}));
}

TEST_F(ModelTest, SyncTopNeedsAnEarlierEventOnBothTracks) {
  const char* refusal = "There must me an active loop on both tracks before the top of synchronisation";
  model.insertEvent(0, 100, at(0, 0, 1, 0));
  model.insertEvent(1, 100, at(0, 0, 2, 0));

  // Earlier means strictly earlier: track 0 qualifies with its event at 1 second, but track 1's at
  // 2 seconds does not.
  model.promptTime = at(0, 0, 2, 0);  // track 1's event lies exactly at the time
  model.insertSyncTop(0, 1);
  ASSERT_EQ(shell.texts(), std::vector<std::string>{refusal});
  EXPECT_EQ(model.tracks[0].lastEventIndex, 0);

  model.promptTime = at(0, 0, 3, 0);
  model.insertSyncTop(0, 1);
  EXPECT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(codes(0), (std::vector<int16_t>{100, 102}));

  model.insertSyncTop(0, 9);  // track 9 has nothing
  EXPECT_EQ(shell.messages.size(), 2u);
}

TEST_F(ModelTest, LoadAndStoreCopyWhole) {
  EXPECT_FALSE(model.loadLoop(4, 2));
  model.newLoop();
  // One note is barred so that the stored filter differs from the default and its return can be
  // recognised.
  model.workingFilters[0].allowed[60] = 0;
  model.storeLoop(0, 4);
  model.workingLoops[0].units = 7;  // the stored loop is a copy
  ASSERT_TRUE(model.loadLoop(4, 2));
  EXPECT_EQ(model.workingLoops[2].units, 50);
  EXPECT_EQ(model.workingFilters[2].allowed[60], 0);

  // A slot may hold a loop with no filter; loading it still succeeds and lets every note through.
  model.slots[4].filter.reset();  // a loop without filter block
  ASSERT_TRUE(model.loadLoop(4, 3));
  EXPECT_EQ(model.workingFilters[3], NotesFilter::allAllowed());
}

TEST_F(ModelTest, FailedAllocationReportsAndStoresNothing) {
  model.allocationFails = [] { return true; };
  shell.answers = {MessageAnswer::No};
  model.newLoop();
  model.storeLoop(0, 0);
  EXPECT_FALSE(model.slots[0].loop);
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text, "Memory problem. Restart Windows ?");
  EXPECT_EQ(shell.messages[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(shell.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(shell.restarts, 0);

  shell.answers = {MessageAnswer::Yes};
  // The first event on a track needs a new block, so this fails as well, and the Yes answer now
  // leads to a restart.
  model.insertEvent(0, 100, at(0, 0, 0, 0));
  EXPECT_EQ(shell.restarts, 1);
  EXPECT_EQ(model.tracks[0].lastEventIndex, -1);
}

TEST_F(ModelTest, ClearAndReleaseEmptyEverything) {
  storeLoopIn(3);
  model.insertEvent(3, 3, at(0, 0, 0, 0));
  model.playStates[3].velocity = 40;
  model.workingFilters[3].allowed[0] = 0;
  model.clearComposition();
  EXPECT_FALSE(model.slots[3].loop);
  EXPECT_FALSE(model.tracks[3].block);
  EXPECT_EQ(model.tracks[3].lastEventIndex, -1);
  EXPECT_EQ(model.playStates[3].velocity, 127);
  EXPECT_EQ(model.workingFilters[3], NotesFilter::allAllowed());

  bool closed = false;
  model.closeOutput = [&] { closed = true; };
  storeLoopIn(1);
  model.releaseComposition();
  EXPECT_TRUE(closed);
  EXPECT_FALSE(model.slots[1].loop);
}

TEST(EventTimeTest, Conversions) {
  EXPECT_EQ(tenthsToTime(1800), at(0, 3, 0, 0));
  EXPECT_EQ(tenthsToTime(36000), at(1, 0, 0, 0));
  // One tenth short of two hours, so every field stands at its highest value before the carry.
  EXPECT_EQ(tenthsToTime(36000 + 600 * 59 + 10 * 59 + 9), at(1, 59, 59, 9));
  EXPECT_EQ(timeToTenths(at(0, 1, 2, 3)), 623);
  EXPECT_LT(at(0, 0, 59, 9), at(0, 1, 0, 0));
  EXPECT_LT(at(0, 0, 0, 9), at(0, 0, 0, int8_t(-1)));  // compared as unsigned bytes
}

}  // namespace
}  // namespace sonavine
