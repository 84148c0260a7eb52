/*
 * Tests an undo history that keeps whole compositions as encoded file bytes, together with a path
 * and a dustbin value. start() sets the first state, record() adds one after a change, and undo()
 * and redo() move the current position and return the state found there. saved() marks the current
 * bytes as the file's, and modified() compares with that mark. The last test covers
 * encodeComposition and restoreComposition, which make such bytes and put them back.
 */
#include "files/composition_history.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/composition_model.h"
#include "files/composition_file.h"
#include "tests/support/recording_shell.h"

namespace sonavine {
namespace {

using Bytes = std::vector<uint8_t>;

// The short byte lists are not valid files, and the history takes them as they are.
CompositionState state(Bytes file, std::string path = "A.SON", int16_t dustbin = -1) {
  return {std::move(file), std::move(path), dustbin};
}

TEST(CompositionHistory, UndoAndRedoWalkTheChangesInOrderAndANewChangeDropsTheRedos) {
  CompositionHistory h;
  h.start(state({0}), true);
  EXPECT_FALSE(h.canUndo());
  EXPECT_EQ(h.undoName(), "");
  ASSERT_TRUE(h.record(state({1}), "placing of Bass"));
  ASSERT_TRUE(h.record(state({2}), "move of Bass"));
  EXPECT_FALSE(h.record(state({2}), "move of Bass")) << "nothing changed, nothing kept";
  // Bytes and path are the same as before, and the dustbin alone makes this a change.
  ASSERT_TRUE(h.record(state({2}, "A.SON", 0), "drop of Bass into the dustbin"));
  EXPECT_EQ(h.steps(), 3u);

  EXPECT_EQ(h.undoName(), "drop of Bass into the dustbin");
  EXPECT_EQ(h.undo(), state({2}));
  EXPECT_EQ(h.undoName(), "move of Bass");
  EXPECT_EQ(h.redoName(), "drop of Bass into the dustbin");
  EXPECT_EQ(h.undo(), state({1}));
  EXPECT_EQ(h.undo(), state({0}));
  EXPECT_FALSE(h.canUndo());
  EXPECT_EQ(h.redo(), state({1}));
  // At {1} two undone steps still lie ahead. Recording here drops both.
  ASSERT_TRUE(h.record(state({7}), "total duration"));
  EXPECT_FALSE(h.canRedo());
  EXPECT_EQ(h.undoName(), "total duration");
  EXPECT_EQ(h.undo(), state({1}));
}

TEST(CompositionHistory, TheOldestStepsGoBeyondTheBoundAndTheCurrentStays) {
  // Just the file bytes count towards the bound, not paths or names. With four bytes a state, two
  // states make 8 and a third would make 12, so states 4 and 5 remain and give one step.
  CompositionHistory h(10);  // room for ten bytes
  h.start(state(Bytes(4, 0)), true);
  for (uint8_t i = 1; i <= 5; ++i) h.record(state(Bytes(4, i)), "step " + std::to_string(i));
  EXPECT_EQ(h.steps(), 1u);  // steps 4 and 5: eight bytes
  EXPECT_EQ(h.undo(), state(Bytes(4, 4)));
  EXPECT_FALSE(h.canUndo());
  // The current state alone exceeds this bound and is still kept. What is lost is the way back.
  CompositionHistory small(2);
  small.start(state(Bytes(4, 0)), true);
  small.record(state(Bytes(4, 1)), "one");
  EXPECT_EQ(small.current(), state(Bytes(4, 1)));
  EXPECT_FALSE(small.canUndo());
}

TEST(CompositionHistory, UnsavedMeansOtherThanTheFileOrAnUntouchedNewComposition) {
  CompositionHistory h;
  // true says that the file holds this state.
  h.start(state({0}), true);
  EXPECT_FALSE(h.modified());
  h.record(state({1}), "placing of Bass");
  EXPECT_TRUE(h.modified());
  h.undo();
  EXPECT_FALSE(h.modified()) << "back to what the file holds";
  h.redo();
  h.record(state({1}, "A.SON", 3), "taking S2 out of the dustbin");
  EXPECT_TRUE(h.modified());
  // The file now holds {1}. The state before has the same bytes and counts as saved too, whereas
  // {0} no longer does.
  h.saved("A.SON");
  EXPECT_FALSE(h.modified());
  h.undo();
  EXPECT_FALSE(h.modified()) << "the dustbin is no part of the file";
  h.undo();
  EXPECT_TRUE(h.modified());
  h.redo();
  h.redo();

  // The new composition gets its own mark, and the mark of A.SON is kept for the steps before it.
  h.recordNew(state({9}, ""), "new composition");
  EXPECT_FALSE(h.modified()) << "a new composition has nothing to save";
  h.record(state({10}, ""), "total duration");
  EXPECT_TRUE(h.modified());
  h.undo();
  h.undo();
  EXPECT_EQ(h.current().path, "A.SON");
  EXPECT_FALSE(h.modified()) << "the new composition undone: the saved file again";

  CompositionHistory unnamed;
  // false says that no file holds the state. Without a path that is an untouched new composition,
  // with a path it is something unsaved.
  unnamed.start(state({5}, ""), false);
  EXPECT_FALSE(unnamed.modified());
  CompositionHistory halfLoaded;
  halfLoaded.start(state({5}, "B.SON"), false);
  EXPECT_TRUE(halfLoaded.modified()) << "a load that stopped half-way is not its file";
}

TEST(CompositionHistory, ASaveUnderANewNameRenamesTheStatesOfThatCompositionOnly) {
  CompositionHistory h;
  h.start(state({0}, "A.SON"), true);
  h.record(state({1}, "A.SON"), "placing of Bass");
  h.recordNew(state({2}, ""), "new composition");
  h.record(state({3}, ""), "placing of Lead");
  // Renames {2} and {3}, which belong to the new composition, and stops at the states of A.SON.
  h.saved("B.SON");
  EXPECT_EQ(h.current().path, "B.SON");
  EXPECT_FALSE(h.modified());
  EXPECT_EQ(h.undo().path, "B.SON");
  EXPECT_EQ(h.undo().path, "A.SON");
  // A.SON was last known to hold {0}, and the state here is {1}.
  EXPECT_TRUE(h.modified());
}

// What the history keeps is the file's codec: a composition put back from
// its bytes encodes to the same bytes, and replaces all that was there.
TEST(CompositionHistory, ACompositionPutBackFromItsBytesIsTheSame) {
  testing::RecordingShell shell;
  CompositionModel model{shell};
  model.initComposition();
  model.newLoop();
  std::snprintf(model.workingLoops[0].name, sizeof model.workingLoops[0].name, "%s", "Bass");
  model.workingLoops[0].units = 12;
  model.storeLoop(0, 7);
  // Slot 7 loses its filter and slot 9 keeps one, so both kinds of slot pass through the codec.
  model.slots[7].filter.reset();
  model.storeLoop(0, 9);
  model.insertEvent(3, 7, tenthsToTime(25));
  model.insertEvent(3, kSilenceCode, tenthsToTime(90));
  model.playStates[3].velocity = 40;
  model.tempo = 120;
  model.timeBase = 0;
  model.totalTenths = 2400;
  const Bytes kept = encodeComposition(model);

  CompositionModel other{shell};
  // The loop in slot 1 and the event on track 0 are absent from the kept bytes, so they must be
  // gone afterwards.
  other.initComposition();
  other.storeLoop(0, 1);
  other.insertEvent(0, 1, tenthsToTime(5));
  // The bytes contain no path, so restoring has to leave this one alone.
  std::strcpy(other.compositionPath, "OTHER.SON");
  ASSERT_TRUE(restoreComposition(other, kept));
  EXPECT_EQ(encodeComposition(other), kept);
  EXPECT_EQ(other.slots[1].loop, nullptr);
  EXPECT_EQ(other.slots[7].filter, nullptr);
  EXPECT_EQ(other.totalTime, tenthsToTime(2400));
  EXPECT_STREQ(other.compositionPath, "OTHER.SON");
  EXPECT_TRUE(shell.messages.empty());

  // Nine bytes are one short of the signature.
  EXPECT_FALSE(restoreComposition(other, Bytes(kept.begin(), kept.begin() + 9)));
  EXPECT_EQ(encodeComposition(other), kept) << "a wrong signature changes nothing";
}

}  // namespace
}  // namespace sonavine
