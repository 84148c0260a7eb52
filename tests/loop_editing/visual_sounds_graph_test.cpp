/*
 * Checks a loop's graph from the pure calculations up to the live window: curve points and scales,
 * the mapping from piano picture to notes, then the dialog with its keyboard, idle and during a
 * play. In the dialog tests loop and keyboard share channel 2, so their messages are told apart by
 * pitch: the loop stays at 40 or below, the keys start at 60. The click on the play button returns
 * only when the play is over, so input during it is injected from rig.onWait, and rig.stopAtMs
 * sets when it ends.
 */
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "loop_editing/graph_geometry.h"
#include "loop_editing/visual_sounds_graph.h"
#include "loop_editing/piano_keyboard.h"
#include "loops/formula.h"
#include "tests/loop_editing/loop_editing_rig.h"
#include "tests/support/qt_app.h"
#include "tests/support/sounding_notes.h"

namespace sonavine {
namespace {

// A table rising by one from lowValue.
LoopRecord rising(int16_t units, int16_t symmetrical, int16_t randomSpace = 0, ValueKind kind = kNotes) {
  LoopRecord loop;
  loop.units = units;
  loop.lowValue = 20;
  loop.highValue = 80;
  loop.symmetrical = symmetrical;
  loop.randomSpace = randomSpace;
  loop.valueKind = kind;
  // Fills units + 1 values, both ends included, and stops rising at 80, the high value. With 50
  // units the table runs from 20 to 70.
  for (int i = 0; i <= units; ++i) loop.values[i] = static_cast<int16_t>(20 + std::min(i, 60));
  return loop;
}

TEST(GraphGeometry, UnitsAlongValuesUpAndTheBandAroundTheCurve) {
  struct Case {
    LoopRecord loop;
    size_t points;
    double hscale;
    int shown, band;
    QPoint second, last;
  };
  // Coordinates are cut to whole pixels and y grows downwards from 292. In the first case a unit
  // is 9.92 wide, giving x = 9, and value 21 lies 290 / 60 = 4.83 higher, giving y = 287; the last
  // value, 70, lands at 292 - 241.67, so 50. A mirrored table goes 0 to 50 and back to 1, 100
  // points with 99 gaps. The band is 5 * 4.83, cut to 24, and is 0 for a control loop. Without
  // units the scale stays 496 and one point remains.
  const Case cases[] = {
      {rising(50, 0), 51, 496 / 50.0, 50, 0, {9, 287}, {496, 50}},
      {rising(50, 1), 100, 496 / 99.0, 100, 0, {5, 287}, {496, 287}},  // mirrored, no repeated ends
      {rising(60, 0, 5), 61, 496 / 60.0, 60, 24, {8, 287}, {495, 2}},
      {rising(50, 0, 5, kControl), 51, 496 / 50.0, 50, 0, {9, 287}, {496, 50}},
      {rising(0, 0), 1, 496, 0, 0, {0, 292}, {0, 292}},   // a table that lost its only unit
      {rising(0, 1), 1, 496, 0, 0, {0, 292}, {0, 292}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.loop.units) + (c.loop.symmetrical ? " symmetrical" : ""));
    const GraphScale s = graphScale(c.loop);
    EXPECT_DOUBLE_EQ(s.hscale, c.hscale);
    EXPECT_DOUBLE_EQ(s.vscale, 290 / 60.0);
    EXPECT_EQ(unitsShown(c.loop), c.shown);
    EXPECT_EQ(bandOffset(c.loop), c.band);
    const std::vector<QPoint> points = curvePoints(c.loop, 0);
    ASSERT_EQ(points.size(), c.points);
    EXPECT_EQ(points.front(), QPoint(0, 292));
    // A one-point curve has no second point, so its only point is compared again.
    EXPECT_EQ(points[std::min<size_t>(1, points.size() - 1)], c.second);
    EXPECT_EQ(points.back(), c.last);
  }
  // The band's passes: 24 pixels below and above, held inside the area.
  const LoopRecord banded = rising(60, 0, 5);
  // A positive offset moves the curve down. The first point would be at 292 + 24 = 316 and is held
  // at 292; with -24 the last would be at 2 - 24 = -22 and is held at 2.
  const std::vector<QPoint> below = curvePoints(banded, 24);
  const std::vector<QPoint> above = curvePoints(banded, -24);
  EXPECT_EQ(below.front(), QPoint(0, 292));
  EXPECT_EQ(below[10].y(), curvePoints(banded, 0)[10].y() + 24);
  EXPECT_EQ(above.front(), QPoint(0, 292 - 24));
  EXPECT_EQ(above.back(), QPoint(495, 2));
}

TEST(PianoKeys, KeyToNoteFollowsThePicture) {
  struct Case {
    int fromX, toX, y, note;
  };
  // At y = 60 the white keys answer, higher up the black ones. Between the black keys 63 and 66
  // there is a gap, x 35 to 48, that gives -1, meaning no note.
  const Case cases[] = {
      {0, 15, 60, 60},  {16, 29, 60, 62}, {30, 42, 60, 64}, {43, 43, 60, 63}, {44, 57, 60, 65},
      {58, 71, 60, 67}, {72, 85, 60, 69}, {86, 98, 70, 71}, {0, 21, 45, 61},  {22, 34, 0, 63},
      {35, 48, 10, -1}, {49, 49, 10, 64}, {50, 63, 30, 66}, {64, 77, 30, 68}, {78, 91, 30, 70},
      {92, 98, 45, 72},
  };
  // Both ends of each range are included, so a key border that shifts by one pixel is caught.
  for (const Case& c : cases)
    for (int x = c.fromX; x <= c.toX; ++x) EXPECT_EQ(TPiano::KeyToNote(x, c.y), c.note) << x << "," << c.y;
}

class VisualSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.model.newLoop();
    LoopRecord& loop = rig.model.workingLoops[0];
    appendToken(loop, kTokenY, rig.shell);
    loop.channel = 2;
    // Without the way back, the cursor moves in one direction through a pass, which the play test
    // relies on.
    loop.symmetrical = 0;
    loop.highValue = 40;  // below every key of the keyboard, which plays on the same channel
    // Comes after the fields are set, since the table is computed from them, and before the graph
    // is built to show it.
    ComputeValueTable(loop, rig.shell);
    graph = std::make_unique<TGraph>(rig.host, rig.editing);
    graph->Create();
    graph->show();
    // The keyboard stays mute until the graph has drawn itself, so the window has to be on screen
    // before a test presses a key.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(graph.get()));
  }
  TPiano& piano() { return graph->piano(); }
  // Sends the event straight to the keyboard, passing by the window and its mouse grab. buttons is
  // what is held after the event, so a release passes NoButton; a move has no button of its own,
  // which is how Qt reports it.
  void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, TPiano* keys = nullptr) {
    if (!keys) keys = &piano();
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, keys->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(keys, &event);
  }
  // "on 65", "off 65" for the keyboard's messages (notes 60 to 72 on channel 2).
  std::vector<std::string> pianoMessages() const {
    std::vector<std::string> out;
    // The mask 0xE0 lets through 0x8n and 0x9n, note off and note on: 0x92 & 0xE0 is 0x80, whereas
    // a program change 0xC2 gives 0xC0. The bytes 0x92, 65 become "on 65".
    for (const auto& [ms, b] : rig.sent())
      if ((b[0] & 0x0F) == 2 && (b[0] & 0xE0) == 0x80 && b[1] >= 60)
        out.push_back(((b[0] & 0xF0) == 0x90 ? "on " : "off ") + std::to_string(b[1]));
    return out;
  }

  // Declared before graph and so destroyed after it: the graph is built on the rig's host and
  // editing objects.
  testing::LoopEditingRig rig;
  std::unique_ptr<TGraph> graph;
};

TEST_F(VisualSounds, ShowsTheRangeAndTheUnits) {
  EXPECT_EQ(graph->windowTitle(), "Visual sounds");
  EXPECT_EQ(static_cast<QLabel*>(graph->control(101))->text(), "20");
  EXPECT_EQ(static_cast<QLabel*>(graph->control(102))->text(), "40");
  EXPECT_EQ(static_cast<QLabel*>(graph->control(103))->text(), "50");
  EXPECT_EQ(graph->control(104)->geometry(), QRect(108, 10, 496, 294));
  EXPECT_EQ(graph->control(106)->geometry(), QRect(6, 118, 98, 70));
}

TEST_F(VisualSounds, TheKeyboardPlaysOneNoteAtATimeOnceTheGraphIsDrawn) {
  // Created but not shown, so it has not drawn and its keyboard must ignore the press.
  TGraph unpainted(rig.host, rig.editing);
  unpainted.Create();
  mouse(QEvent::MouseButtonPress, {50, 60}, Qt::LeftButton, &unpainted.piano());
  mouse(QEvent::MouseButtonRelease, {50, 60}, Qt::NoButton, &unpainted.piano());
  EXPECT_TRUE(pianoMessages().empty()) << "before the first drawing";
  ASSERT_TRUE(piano().pianoEnabled()) << "the shown graph has drawn itself";

  struct Step {
    QEvent::Type type;
    QPoint at;
    std::vector<std::string> sent;  // what this step adds
  };
  const Step steps[] = {
      {QEvent::MouseButtonPress, {50, 60}, {"on 65"}},
      {QEvent::MouseMove, {52, 62}, {}},  // the same key: no new note on
      {QEvent::MouseMove, {20, 60}, {"off 65", "on 62"}},
      {QEvent::MouseMove, {40, 10}, {}},  // no key: the note goes on sounding
      {QEvent::MouseMove, {120, 10}, {"off 62"}},  // off the picture
      {QEvent::MouseMove, {80, 20}, {"on 70"}},    // back in with the button held
      {QEvent::MouseButtonRelease, {80, 20}, {"off 70"}},
      {QEvent::MouseButtonPress, {40, 10}, {}},
      {QEvent::MouseButtonRelease, {40, 10}, {}},
  };
  std::vector<std::string> expected;
  // The whole message list is compared after each step, so a message too many fails at the step
  // that sent it.
  for (const Step& s : steps) {
    mouse(s.type, s.at, s.type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton);
    expected.insert(expected.end(), s.sent.begin(), s.sent.end());
    EXPECT_EQ(pianoMessages(), expected) << s.at.x() << "," << s.at.y();
  }
  for (const auto& [ms, b] : rig.sent(0x90)) EXPECT_EQ(b[2], 127);
  EXPECT_EQ(rig.model.piano.pianoNote, -1);
}

TEST_F(VisualSounds, ClosingSilencesAHeldKey) {
  // Draws at once instead of waiting for the event loop, which makes sure the keyboard is enabled.
  graph->area().repaint();
  mouse(QEvent::MouseButtonPress, {10, 60}, Qt::LeftButton);
  ASSERT_EQ(rig.model.piano.pianoNote, 60);
  // Closing must send the note off itself, as the release of the button does not come.
  QTest::keyClick(graph.get(), Qt::Key_Escape);
  EXPECT_EQ(pianoMessages(), (std::vector<std::string>{"on 60", "off 60"}));
  EXPECT_EQ(rig.model.piano.pianoNote, -1);
  EXPECT_FALSE(piano().pianoEnabled());
}

TEST_F(VisualSounds, PlayMovesTheCursorAndHandsPianoClicksOver) {
  graph->area().repaint();
  mouse(QEvent::MouseButtonPress, {10, 60}, Qt::LeftButton);  // held when play starts
  std::vector<int> cursor;
  bool pressed = false, released = false;
  rig.stopAtMs = 1500;
  // Called again and again during the play, hence the two flags that post the press and the
  // release once each. The times are compared with >= because a call need not fall exactly on 500
  // or 900 ms.
  rig.onWait = [&](int64_t now) {
    cursor.push_back(graph->area().cursorX());
    TPiano& keys = graph->piano();
    const auto post = [&keys](QEvent::Type type, Qt::MouseButtons buttons) {
      // Posted, not sent, so the play itself has to pick the events up from the queue. Qt deletes
      // a posted event, which is why it is made with new.
      QCoreApplication::postEvent(&keys, new QMouseEvent(type, QPointF(50, 60), QPointF(keys.mapToGlobal(QPoint(50, 60))),
                                                          Qt::LeftButton, buttons, Qt::NoModifier));
    };
    if (!pressed && now >= 500) {
      pressed = true;
      post(QEvent::MouseButtonPress, Qt::LeftButton);
    }
    if (!released && now >= 900) {
      released = true;
      post(QEvent::MouseButtonRelease, Qt::NoButton);
    }
  };
  QTest::mouseClick(graph->control(9), Qt::LeftButton);

  // The key held beforehand is silenced by the play's start: its "off 60" comes without a release
  // from the test.
  EXPECT_EQ(pianoMessages(), (std::vector<std::string>{"on 60", "off 60", "on 65", "off 65"}));
  // The loop itself went on playing meanwhile, on its own channel.
  const auto loopNotes = rig.notesOn();
  EXPECT_GE(std::count_if(loopNotes.begin(), loopNotes.end(), [](int n) { return n <= 40; }), 10);
  // Units of 50 ms, 9.92 pixels each: the line is where the unit played is.
  ASSERT_FALSE(cursor.empty());
  const int shownMost = *std::max_element(cursor.begin(), cursor.end());
  // In 1500 ms about 30 units of 50 ms are played; 28 units of at least 9 pixels, 252 in all,
  // leave some room for timing.
  EXPECT_GE(shownMost, 9 * 28);
  EXPECT_LE(shownMost, 496);
  // Skips the moments when the cursor is hidden at -1. The 50 units last 2500 ms, longer than the
  // play, so the line does not wrap back to the left.
  for (size_t i = 1; i < cursor.size(); ++i)
    if (cursor[i - 1] >= 0 && cursor[i] >= 0) {
      EXPECT_GE(cursor[i], cursor[i - 1]);
    }
  EXPECT_EQ(graph->area().cursorX(), -1) << "hidden after the play";
  EXPECT_EQ(rig.model.playStates[0].active, 0);
  EXPECT_FALSE(graph->control(9)->property("lit").toBool());
  // Played twice, the loop starts again from its first value.
  const auto first = rig.notesOn();
  rig.outputs.messages.clear();
  rig.onWait = nullptr;
  rig.stopAtMs = 200;
  QTest::mouseClick(graph->control(9), Qt::LeftButton);
  const auto again = rig.notesOn();
  ASSERT_FALSE(again.empty());
  // 20 is the low value: the second play does not resume near unit 30, where the first was
  // stopped.
  EXPECT_EQ(again.front(), 20);
}

// Real mouse input, through the window as the window system delivers it: Qt
// gives the pressed widget its grab there, so a release dragged off the
// piano still reaches it.
TEST_F(VisualSounds, DuringAPlayThePianoKeepsTheGrabOfItsPress) {
  graph->area().repaint();
  enum Action { Press, Move, Release, DoubleClick };
  struct Step {
    int64_t atMs;
    Action action;
    QWidget* on;
    QPoint at;
    std::vector<std::string> sent;  // what this step adds
  };
  QWidget* keys = &piano();
  QWidget* area = &graph->area();
  const Step steps[] = {
      {200, Press, keys, {50, 60}, {"on 65"}},
      {250, Move, keys, {52, 62}, {}},  // the same key
      {300, Move, keys, {20, 60}, {}},  // dragging does not change the note while the loop plays
      {350, Move, area, {300, 150}, {}},
      {400, Release, area, {300, 150}, {"off 65"}},  // let go off the piano: still the piano's release
      {450, Press, keys, {40, 10}, {}},              // between the black keys
      {500, Release, keys, {40, 10}, {}},
      {550, Press, keys, {80, 20}, {"on 70"}},
      {600, Release, keys, {80, 20}, {"off 70"}},
      {620, DoubleClick, keys, {90, 60}, {"on 71", "off 71", "on 71", "off 71"}},  // in one go: none lost
      {650, Press, keys, {10, 60}, {"on 60"}},  // held when a key release ends the play
  };
  QWindow* window = graph->windowHandle();
  ASSERT_NE(window, nullptr);
  // Input goes to the window, so a point inside a widget is converted through screen coordinates
  // to the window's own.
  const auto inWindow = [window](QWidget* on, QPoint at) { return window->mapFromGlobal(on->mapToGlobal(at)); };
  size_t next = 0;
  std::vector<std::string> expected;
  rig.stopAtMs = 800;
  // At most one step is played per call. The messages are checked just before the next step, which
  // gives the play time to handle the one before; expected is extended only after that check.
  rig.onWait = [&](int64_t now) {
    if (next == std::size(steps) || now < steps[next].atMs) return;
    EXPECT_EQ(pianoMessages(), expected) << "before the step at " << steps[next].atMs << " ms";
    const Step& s = steps[next++];
    const QPoint at = inWindow(s.on, s.at);
    if (s.action == Press) QTest::mousePress(window, Qt::LeftButton, {}, at);
    if (s.action == Move) QTest::mouseMove(window, at);
    if (s.action == Release) QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    // A double click is two presses and two releases delivered together, hence two on and off
    // pairs for note 71.
    if (s.action == DoubleClick) QTest::mouseDClick(window, Qt::LeftButton, {}, at);
    expected.insert(expected.end(), s.sent.begin(), s.sent.end());
  };
  QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(graph->control(9), {16, 20}));
  rig.onWait = nullptr;

  // Makes sure that the whole script ran before the play ended; otherwise the later steps would go
  // unchecked.
  EXPECT_EQ(next, std::size(steps));
  expected.push_back("off 60");  // still held when the play ended
  EXPECT_EQ(pianoMessages(), expected);
  int64_t lastLoopNote = 0;
  for (const auto& [ms, b] : rig.sent(0x90))
    if (b[1] <= 40) lastLoopNote = ms;
  // 650 ms is the time of the last press, so the loop was still sending notes after the presses
  // before it.
  EXPECT_GE(lastLoopNote, 650) << "the presses on the piano did not stop the loop";
  // Lets go of the button pressed at 650 ms. The play's end has already silenced note 60, so no
  // second "off 60" may follow.
  QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(area, {300, 150}));
  EXPECT_EQ(pianoMessages(), expected);
  // Out of the play the keyboard answers its own mouse again.
  QTest::mousePress(window, Qt::LeftButton, {}, inWindow(keys, {50, 60}));
  // Dragging from 65 to 62 changes the note here, unlike the same drag during the play.
  QTest::mouseMove(window, inWindow(keys, {20, 60}));
  QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(area, {300, 150}));
  expected.insert(expected.end(), {"on 65", "off 65", "on 62", "off 62"});
  EXPECT_EQ(pianoMessages(), expected);
  EXPECT_TRUE(testing::soundingNotes(rig.outputs.bytes()).empty());
  EXPECT_EQ(rig.model.piano.pianoNote, -1);
}

}  // namespace
}  // namespace sonavine
