/*
 * Plays mouse gestures over the tracks, the toolbar and the dustbin, and checks how items are
 * placed, carried, thrown away and cancelled. A press on a track picks up an event that is already
 * there, while startPlacing or a click on a filled dustbin brings a new item under the pointer;
 * both then share one placing state until a release, a click or a cancelling command returns it to
 * idle. The cases follow that state beside the events in the model, the play cursor and the mouse
 * cursor.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include "app/dustbin.h"
#include "tests/app/arrangement.h"

namespace sonavine {
namespace {

using testing::Arrangement;

// 1800 tenths over 526 pixels.
int32_t tenthsAt(int x) { return x * 1800 / 526; }

// Slots 0 and 1 get a loop, so codes 0 and 1 can be placed and picked; the cases use codes from
// 100 up for events that need no loop.
struct Placed : ::testing::Test {
  Placed() {
    a.storeLoop(0, "Loop");
    a.storeLoop(1, "Other");
  }
  QWidget* bin() { return a.toolbar().control(kIdDustbin); }
  QPoint binMiddle() { return bin()->rect().center(); }
  // A point of the composition window's background, off every track.
  QPoint background() { return QPoint(300, 380); }
  // 0 is idle. A new item is at 1 off the tracks and at 2 over one; an event picked from a track
  // is at 4 over a track and at 3 off them, the dustbin included.
  int mode() { return int(a.placing().placingMode); }
  // Picks the event under pixel x of a track up and carries it to pixel
  // toX of another track (or the same), the button held all along. The
  // first move off a view goes to the view that holds the capture; the next
  // one reaches the view under the pointer.
  void carry(int track, int x, int toTrack, int toX) {
    a.mouse.press(a.view(track), Arrangement::at(x));
    a.mouse.move(a.view(track), Arrangement::at((x + toX) / 2));
    a.mouse.move(a.view(toTrack), Arrangement::at(toX));
    a.mouse.move(a.view(toTrack), Arrangement::at(toX));
  }
  Arrangement a;
};

TEST_F(Placed, APressPicksTheEventAtOrBeforeThePointerOrTheFirst) {
  a.event(2, 0, tenthsAt(100));
  a.event(2, 1, tenthsAt(300));
  // The events lie at 342 and 1026 tenths. Pixel 299 is 1023 tenths, still before the second, and
  // pixel 300 is exactly 1026, so it takes the second; pixel 10 lies before both and falls back to
  // the first.
  const struct {
    int x;
    int16_t code;
  } cases[] = {{10, 0}, {100, 0}, {299, 0}, {300, 1}, {500, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    a.mouse.press(a.view(2), Arrangement::at(c.x));
    EXPECT_EQ(mode(), 4);
    EXPECT_EQ(a.model.currentSlot, c.code);
    EXPECT_TRUE(a.compo().timeLineShown());
    EXPECT_EQ(QApplication::overrideCursor()->pixmap().cacheKey(), a.frame.client().moveCursor().pixmap().cacheKey());
    a.mouse.release(a.view(2), Arrangement::at(c.x));
    EXPECT_EQ(mode(), 0);
  }
}

TEST_F(Placed, APressWhereNothingCanBePickedLeavesThePlacingIdle) {
  a.event(1, 0, 50);
  a.event(1, 0, 60);
  // Index 0 is deleted twice because the second event moves down into it.
  a.model.deleteEvent(1, 0);
  a.model.deleteEvent(1, 0);  // a track whose events were all deleted
  a.event(3, 1, 50);
  a.model.slots[1] = {};  // its loop is gone
  // Track 0 never had an event, track 1 has lost its two, and the one on track 3 names an empty
  // slot.
  for (int track : {0, 1, 3}) {
    a.mouse.press(a.view(track), Arrangement::at(100));
    EXPECT_EQ(mode(), 0) << track;
    a.mouse.release(a.view(track), Arrangement::at(100));
  }
}

TEST_F(Placed, APressAndReleaseWithoutAMoveOnlyMovesThePlayCursor) {
  a.event(0, 0, tenthsAt(100));
  // A move of two pixels across and one down is taken for a trembling hand: the event keeps its
  // place, though the play cursor does follow to 265.
  for (QPoint tremor : {QPoint(0, 0), QPoint(2, 1)}) {
    a.mouse.press(a.view(0), Arrangement::at(263));
    a.mouse.move(a.view(0), Arrangement::at(263 + tremor.x(), 8 + tremor.y()));
    a.mouse.release(a.view(0), Arrangement::at(263 + tremor.x(), 8 + tremor.y()));
    ASSERT_EQ(a.events(0).size(), 1u);
    EXPECT_EQ(a.events(0)[0].time, tenthsToTime(tenthsAt(100)));
    EXPECT_EQ(a.model.compositionWindow.cursorX, 263 + tremor.x());
    EXPECT_EQ(a.compo().markerX(), a.model.compositionWindow.cursorX);
    EXPECT_FALSE(a.compo().timeLineShown());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  a.model.compositionWindow.cursorX = 263;
  a.compo().refreshComposition();
  // Pixel 263 is half of 526, so it stands for 900 of the 1800 tenths: 90 seconds, or 1:30.
  EXPECT_EQ(a.model.playPosition, (EventTime{0, 1, 30, 0}));
}

TEST_F(Placed, ACarriedEventMovesAlongItsTrackOrToAnother) {
  const struct {
    int toTrack, toX;
  } cases[] = {{0, 400}, {0, 20}, {9, 263}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toTrack * 1000 + c.toX);
    a.model.clearComposition();
    a.storeLoop(0, "Loop");
    a.event(0, 0, tenthsAt(200));
    a.event(0, 100, tenthsAt(300));
    carry(0, 200, c.toTrack, c.toX);
    EXPECT_EQ(mode(), 4);
    a.mouse.release(a.view(c.toTrack), Arrangement::at(c.toX));
    EXPECT_EQ(mode(), 0);
    const std::vector<TrackEvent> moved = a.events(c.toTrack);
    const TrackEvent expected{0, tenthsToTime(tenthsAt(c.toX))};
    EXPECT_NE(std::find(moved.begin(), moved.end(), expected), moved.end());
    // One track is counted once and two are added up, so a total of 2 shows that the event was
    // moved, not copied or lost.
    EXPECT_EQ(a.events(0).size() + (c.toTrack == 0 ? 0 : a.events(c.toTrack).size()), 2u);
    EXPECT_EQ(a.model.compositionWindow.cursorX, c.toX);
    EXPECT_EQ(a.compo().markerX(), c.toX);
  }
}

TEST_F(Placed, AMoveOntoAnotherFullTrackIsRefusedAndTheEventStays) {
  for (int i = 0; i < 100; ++i) a.event(4, 100, i);
  a.event(0, 0, tenthsAt(50));
  carry(0, 50, 4, 263);
  a.mouse.release(a.view(4), Arrangement::at(263));
  EXPECT_EQ(a.shell.texts(), std::vector<std::string>{"Sorry ... The maximum of events is 100 per track."});
  // The event is still in its old track: the refusal has to come without the removal, or the event
  // would be lost.
  EXPECT_EQ(a.events(0).size(), 1u);
  EXPECT_EQ(a.events(4).size(), 100u);
  EXPECT_EQ(mode(), 0);
}

TEST_F(Placed, ANewItemIsPlacedAtThePointerAndTheCursorStaysThere) {
  const struct {
    int16_t code;
    int track;
  } cases[] = {{1, 4}, {100, 6}, {107, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    a.placing().startPlacing(c.code);
    a.mouse.move(&a.compo(), background());
    EXPECT_EQ(mode(), 1);
    a.mouse.move(a.view(c.track), Arrangement::at(200));
    EXPECT_EQ(mode(), 2);
    EXPECT_EQ(QApplication::overrideCursor()->pixmap().cacheKey(), a.frame.client().placeCursor().pixmap().cacheKey());
    a.mouse.move(a.view(c.track), Arrangement::at(263));
    EXPECT_EQ(a.model.compositionWindow.cursorX, 263);
    a.mouse.click(a.view(c.track), Arrangement::at(263));
    EXPECT_EQ(mode(), 0);
    EXPECT_EQ(a.events(c.track), (std::vector<TrackEvent>{{c.code, {0, 1, 30, 0}}}));
    EXPECT_EQ(a.model.playPosition, (EventTime{0, 1, 30, 0}));
    EXPECT_EQ(a.compo().markerX(), 263);
  }
  // The 101st event of a track is refused.
  for (int i = 1; i < 100; ++i) a.event(4, 100, i);
  // Track 4 kept the item placed in the first round, so the 99 added above make exactly 100.
  a.placing().startPlacing(0);
  a.mouse.move(a.view(4), Arrangement::at(300));
  a.mouse.click(a.view(4), Arrangement::at(300));
  EXPECT_EQ(a.shell.texts(), std::vector<std::string>{"Sorry ... The maximum of events is 100 per track."});
  EXPECT_EQ(a.events(4).size(), 100u);
}

// Cancelling from 2 or 4 brings the play cursor back to 0; from 1 or 3 it
// stays where it was.
TEST_F(Placed, ACancelResetsThePlayCursorOnlyWhenATrackWasReached) {
  a.event(0, 0, tenthsAt(200));
  const struct {
    int state;
    bool backToZero;
  } cases[] = {{1, false}, {2, true}, {3, false}, {4, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    a.compo().drawTimeLine(150, 1);
    a.compo().drawTimeLine(150, 3);
    a.compo().moveMarker(150);
    if (c.state <= 2) {
      a.placing().startPlacing(100);
      if (c.state == 2) a.mouse.move(a.view(5), Arrangement::at(300));
    } else {
      a.mouse.press(a.view(0), Arrangement::at(200));
      if (c.state == 3) a.mouse.move(&a.compo(), background());
    }
    ASSERT_EQ(mode(), c.state);
    // Read only now, since moving over a track has already carried the cursor along.
    const int before = a.model.compositionWindow.cursorX;
    // A command of the toolbar (New Composition, answered Cancel) cancels first.
    a.shell.answers = {MessageAnswer::Cancel};
    a.toolbar().EvCommand(kIdNewComposition, 0);
    EXPECT_EQ(mode(), 0);
    EXPECT_EQ(a.model.compositionWindow.cursorX, c.backToZero ? 0 : before);
    EXPECT_EQ(a.compo().markerX(), a.model.compositionWindow.cursorX);
    EXPECT_FALSE(a.compo().timeLineShown());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // States 3 and 4 were entered by a press, whose button is still down; the late release must
    // change nothing.
    a.mouse.release(&a.compo(), background());
    EXPECT_EQ(a.events(0).size(), 1u);
  }
}

TEST_F(Placed, PressesAndReleasesOffTheTracksCancel) {
  a.event(0, 0, tenthsAt(200));
  // Carried off the tracks and let go over the background.
  a.mouse.press(a.view(0), Arrangement::at(200));
  a.mouse.move(&a.compo(), background());
  EXPECT_EQ(mode(), 3);
  a.mouse.release(&a.compo(), background());
  EXPECT_EQ(mode(), 0);
  // A new item over a track, then a press below the tracks.
  a.placing().startPlacing(1);
  a.mouse.move(a.view(15), Arrangement::at(100));
  EXPECT_EQ(mode(), 2);
  a.mouse.press(&a.compo(), background());
  EXPECT_EQ(mode(), 0);
  a.mouse.release(&a.compo(), background());
  // A new item off the tracks, a press on the toolbar's background.
  a.placing().startPlacing(1);
  a.mouse.press(&a.toolbar(), QPoint(600, 45));
  EXPECT_EQ(mode(), 0);
  a.mouse.release(&a.toolbar(), QPoint(600, 45));
  EXPECT_EQ(a.events(0).size(), 1u);
  // Cancelling drops the new item rather than leaving it on the track it was last over.
  EXPECT_EQ(a.events(1).size() + a.events(15).size(), 0u);
}

TEST_F(Placed, TheDustbinTakesAnEventAndGivesItBack) {
  for (int16_t code : {int16_t(0), int16_t(100), int16_t(103)}) {
    SCOPED_TRACE(code);
    a.event(0, code, tenthsAt(200));
    a.mouse.press(a.view(0), Arrangement::at(200));
    a.mouse.move(a.view(0), Arrangement::at(210));
    a.mouse.move(bin(), binMiddle());
    // Sent twice as in carry: the first move still goes to the track's view, which holds the
    // capture.
    a.mouse.move(bin(), binMiddle());
    EXPECT_EQ(mode(), 3);
    EXPECT_TRUE(bin()->property("held").toBool());
    a.mouse.release(bin(), binMiddle());
    EXPECT_EQ(mode(), 0);
    EXPECT_TRUE(a.events(0).empty());
    EXPECT_EQ(a.placing().dustbinCode, code);
    EXPECT_TRUE(bin()->property("lit").toBool());
    // Pressed until the pointer leaves it with the button up.
    EXPECT_TRUE(bin()->property("held").toBool());
    a.mouse.move(&a.compo(), background());
    EXPECT_FALSE(bin()->property("held").toBool());

    a.mouse.click(bin(), binMiddle());
    EXPECT_EQ(mode(), 1);
    EXPECT_EQ(a.model.currentSlot, code);
    // Taking the item out empties the bin, where -1 stands for nothing held, and it goes on like
    // any new item.
    EXPECT_EQ(a.placing().dustbinCode, -1);
    EXPECT_FALSE(bin()->property("lit").toBool());
    a.mouse.move(a.view(2), Arrangement::at(100));
    a.mouse.click(a.view(2), Arrangement::at(100));
    EXPECT_EQ(a.events(2), (std::vector<TrackEvent>{{code, tenthsToTime(tenthsAt(100))}}));
    // The next round compares the whole list of track 2, so it has to be empty again.
    a.model.deleteEvent(2, 0);
  }
  a.mouse.click(bin(), binMiddle());
  // An empty bin only beeps, and a count of 1 also shows that none of the rounds before beeped.
  EXPECT_EQ(a.shell.beeps, 1);
  EXPECT_EQ(mode(), 0);
}

TEST_F(Placed, ANewItemClickedIntoTheDustbinStaysThere) {
  a.placing().startPlacing(1);
  a.mouse.move(bin(), binMiddle());
  a.mouse.click(bin(), binMiddle());
  EXPECT_EQ(mode(), 0);
  EXPECT_EQ(a.placing().dustbinCode, 1);
  EXPECT_TRUE(bin()->property("lit").toBool());
  // A carried event is not put in by a click: it stays in its track.
  a.event(0, 0, 10);
  // Pixel 5 is 17 tenths, after the event at 10, so the press picks it up and the state is 4 when
  // the command comes.
  a.mouse.press(a.view(0), Arrangement::at(5));
  a.toolbar().EvCommand(kIdDustbin, 0);
  a.mouse.release(a.view(0), Arrangement::at(5));
  EXPECT_EQ(a.placing().dustbinCode, 1);
  EXPECT_EQ(a.events(0).size(), 1u);
}

TEST_F(Placed, ALoopCodeLeavesTheDustbinWithANewComposition) {
  // A new composition takes the loops away, so a code that names one would point at nothing; codes
  // 100 and 110 need no loop and stay.
  const struct {
    int16_t code;
    int16_t after;
  } cases[] = {{1, -1}, {100, 100}, {110, 110}};
  for (const auto& c : cases) {
    a.placing().dustbinCode = c.code;
    a.shell.answers = {MessageAnswer::Ok};
    a.toolbar().EvCommand(kIdNewComposition, 0);
    EXPECT_EQ(a.placing().dustbinCode, c.after) << c.code;
  }
}

TEST_F(Placed, ADoubleClickOpensTheEditorOnLoopEventsOnly) {
  std::vector<std::string> opened;
  // The name is read when the editor is asked for, so the loop must already be in workingLoops by
  // then.
  a.placing().openLoopEditor = [&](QWidget*) { opened.push_back(a.model.workingLoops[0].name); };
  a.event(0, 1, tenthsAt(100));
  a.event(1, 100, tenthsAt(100));
  a.event(2, 105, tenthsAt(100));
  for (int track : {1, 2, 0}) a.mouse.doubleClick(a.view(track), Arrangement::at(150));
  EXPECT_EQ(opened, std::vector<std::string>{"Other"});
  EXPECT_EQ(a.model.currentSlot, 1);
  for (int track : {0, 1, 2}) EXPECT_EQ(a.events(track).size(), 1u);
  EXPECT_EQ(mode(), 0);
}

}  // namespace
}  // namespace sonavine
