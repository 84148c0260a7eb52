/*
 * Runs whole performances through the composition window's Play command and checks the lights, the
 * moving line, the notes sent and the MIDI file written. The playing tests fill the model, then
 * give the command; it returns when the performance has ended, so the results are read straight
 * after it. What has to happen during a play is therefore set up beforehand, as a queued event, a
 * dialog handler or a callback of the clock. The last tests need no play and work on the volume
 * bar and a track light.
 */
#include <filesystem>
#include <map>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/app/arrangement.h"
#include "tests/loop_editing/loop_editing_rig.h"
#include "tests/support/mido_reader.h"
#include "tests/support/sounding_notes.h"

namespace sonavine {
namespace {

using testing::Arrangement;
using testing::whenDialogOpens;

using testing::PlaySamples;

PlaySamples playWatched(Arrangement& a) {
  return testing::watchPlay(a, [&a] { a.compo().EvCommand(kIdPlay, 0); });
}

// Notes still sounding at the output once everything was sent.
bool anySounding(const testing::RecordingOutputList& outputs) { return !testing::soundingNotes(outputs.bytes()).empty(); }

void composeTwoTracks(Arrangement& a, int32_t totalTenths) {
  a.storeLoop(0, "Up", {.channel = 0, .values{60, 64, 67}, .unitTime = 10});
  a.storeLoop(1, "Low", {.channel = 1, .values{40, 43}, .unitTime = 15});
  a.event(2, 0, 0);
  a.event(5, 1, 5);
  a.model.totalTenths = totalTenths;
  a.compo().refreshComposition();
}

TEST(CompositionPlay, PlaysWithTheLightsOnAndComesBackToTheStart) {
  Arrangement a;
  composeTwoTracks(a, 50);
  const PlaySamples s = playWatched(a);
  EXPECT_TRUE(s.playLit);
  EXPECT_TRUE(s.lineShown);
  EXPECT_EQ(s.lightsLit, (std::map<int, bool>{{2, true}, {5, true}}));
  EXPECT_GT(s.maxCursorX, 400);  // the line went along to the end
  EXPECT_FALSE(a.compo().control(kIdPlay)->property("lit").toBool());
  for (int k = 0; k < 16; ++k) EXPECT_FALSE(a.compo().control(101 + k)->property("lit").toBool()) << k;
  EXPECT_FALSE(a.compo().timeLineShown());
  EXPECT_EQ(a.model.compositionWindow.cursorX, 0);
  EXPECT_EQ(a.model.playPosition, EventTime{});
  EXPECT_EQ(a.compo().control(kIdMarker)->pos(), QPoint(49, 350));
  EXPECT_EQ(a.model.playingComposition, 0);
  EXPECT_FALSE(a.outputs.messages.empty());
  EXPECT_FALSE(anySounding(a.outputs));
}

TEST(CompositionPlay, PlaysFromTheCursor) {
  Arrangement a;
  composeTwoTracks(a, 1800);
  QWidget* marker = a.compo().control(kIdMarker);
  // A press and release without a move between them must leave the marker where it is. Positions
  // are relative to the marker, so if this pair shifted it by 263, the drag that follows would end
  // at the limit of 526 and the time would be 3:00 instead of 1:30.
  a.mouse.press(marker, {7, 5});
  a.mouse.release(marker, {7 + 263, 5});
  a.mouse.press(marker, {7, 5});
  a.mouse.move(marker, {7 + 263, 5});
  a.mouse.release(marker, {7 + 263, 5});
  ASSERT_EQ(a.model.playPosition, (EventTime{0, 1, 30, 0}));
  // The timer fires once the play handles events, so this key release ends the performance near
  // its start. Without it the play would go on through the remaining 90 seconds. The line being at
  // 263 or beyond then shows where the play began, not how long it ran.
  QTimer::singleShot(0, [&a] {
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&a.compo(), &release);
  });
  const PlaySamples s = playWatched(a);
  EXPECT_GE(s.maxCursorX, 263);
  EXPECT_EQ(a.model.compositionWindow.cursorX, 0);
}

// The columns where what the window shows over a track view differs from
// what the view paints now: the window's own pixels, read back from its
// backing store, against a fresh rendering of the view.
std::vector<int> staleColumns(Arrangement& a, int track) {
  QWidget* view = a.view(track);
  const QImage shown = a.frame.screen()
                           ->grabWindow(a.frame.winId(), view->mapTo(&a.frame, QPoint()).x(),
                                        view->mapTo(&a.frame, QPoint()).y(), view->width(), view->height())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  const QImage fresh = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  std::vector<int> columns;
  for (int x = 0; x < fresh.width(); ++x)
    for (int y = 0; y < fresh.height(); ++y)
      if (shown.pixel(x, y) != fresh.pixel(x, y)) {
        columns.push_back(x);
        break;
      }
  return columns;
}

TEST(CompositionPlay, TheTimeLineLeavesNoTrail) {
  Arrangement a;
  loadComposition(a.model, SONAVINE_SOURCE_DIR "/demo/CPPP1.SON", nullptr);
  ASSERT_GT(a.model.totalTenths, 0);
  a.compo().refreshComposition();
  QCoreApplication::processEvents();
  const PlaySamples s = playWatched(a);
  ASSERT_TRUE(s.lineShown);
  // A line that had hardly moved could leave hardly any trail, so the check needs it to have
  // crossed most of the 526 pixels.
  ASSERT_GT(s.maxCursorX, 500);
  QCoreApplication::processEvents();
  for (int k = 0; k < kTracks; ++k) EXPECT_EQ(staleColumns(a, k), std::vector<int>{}) << "track " << k;
  // While the marker is held, the line is that one strip (the view's border
  // is its column 0).
  QWidget* marker = a.compo().control(kIdMarker);
  a.mouse.press(marker, {7, 5});
  a.mouse.move(marker, {7 + 263, 5});
  QCoreApplication::processEvents();
  // The line is not in what the view paints by itself, so the column it covers counts as
  // different. A second column in the list would be a trail.
  for (int k = 0; k < kTracks; ++k) EXPECT_EQ(staleColumns(a, k), std::vector<int>{263 + 1}) << "track " << k;
  a.mouse.release(marker, {7 + 263, 5});
  QCoreApplication::processEvents();
  for (int k = 0; k < kTracks; ++k) EXPECT_EQ(staleColumns(a, k), std::vector<int>{}) << "track " << k;
}

// Every way a performance ends, taken while notes sound: the input arrives
// as the user's would, queued, once the virtual clock has reached 700 ms.
TEST(CompositionPlay, EveryStopPathLeavesNoNoteSounding) {
  const auto mouse = [](Qt::MouseButton button) {
    return [button](Arrangement& a) {
      QWidget* view = a.view(0);
      // This runs from the clock's callback, in the middle of the play, so the event is posted and
      // not sent: it is handled when the play next lets events through. The event queue owns the
      // posted event and deletes it.
      QCoreApplication::postEvent(view, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5),
                                                        QPointF(view->mapToGlobal(QPoint(5, 5))), button, button,
                                                        Qt::NoModifier));
    };
  };
  const auto key = [](bool autoRepeat) {
    return [autoRepeat](Arrangement& a) {
      QCoreApplication::postEvent(&a.compo(),
                                  new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QString(), autoRepeat));
    };
  };
  const struct {
    const char* name;
    std::function<void(Arrangement&)> input;  // none: the composition plays to its end
    bool stops;                               // before the end
  } cases[] = {
      {"a key released", key(false), true},
      {"a left click", mouse(Qt::LeftButton), true},
      // The frame's close box: the play ends, the window stays.
      {"closing the main window",
       [](Arrangement& a) { QMetaObject::invokeMethod(&a.frame, "close", Qt::QueuedConnection); }, true},
      {"the end of the composition", nullptr, false},
      {"a key's auto-repeat is no release", key(true), false},
      {"a right click is no stop", mouse(Qt::RightButton), false},
  };
  constexpr int64_t kInputAt = 700;
  constexpr int32_t kTotalTenths = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Arrangement a;
    composeTwoTracks(a, kTotalTenths);
    bool sent = false;
    bool soundingAtTheStop = false;  // at the input, or at the last moment before the end
    int64_t lastMoment = 0;
    a.parts.makeClock = [&] {
      return std::make_unique<testing::StoppingClock>(INT64_MAX, [&](int64_t now) {
        lastMoment = now;
        if (sent) return;
        // Overwritten at each clock call until the input goes out. With an input it holds the
        // state at about 700 ms, without one the state at the last call before the end. If nothing
        // sounded then, the silence afterwards would prove nothing.
        soundingAtTheStop = anySounding(a.outputs);
        if (c.input && now >= kInputAt) {
          sent = true;
          c.input(a);
        }
      });
    };
    a.compo().EvCommand(kIdPlay, 0);
    EXPECT_TRUE(soundingAtTheStop);
    // The total of 20 tenths is 2000 ms. A last moment below that means the input cut the play
    // short; the auto-repeat and the right click have to let it run its full length.
    EXPECT_EQ(lastMoment < kTotalTenths * 100, c.stops) << lastMoment;
    EXPECT_FALSE(anySounding(a.outputs));
    EXPECT_EQ(a.model.playingComposition, 0);
    EXPECT_TRUE(a.frame.isVisible());
    EXPECT_TRUE(a.shell.messages.empty());
  }
}

TEST(CompositionPlay, RecordedPlayIsNamedWrittenAndProposedAgain) {
  Arrangement a;
  composeTwoTracks(a, 30);
  a.compo().EvCommand(kIdRecordMidiFile, 0);
  EXPECT_EQ(a.model.recordMidiFile, 1);
  EXPECT_TRUE(static_cast<QRadioButton*>(a.compo().control(kIdRecordMidiFile))->isChecked());

  // Each play asks for a name: typed, proposed, or cancelled.
  const struct {
    const char* typed;  // null cancels
    // What the field holds on opening, taken from the last name written. After SONG it is SONG,
    // after A_B it is A, after __ it is nothing. A cancelled or empty answer leaves the proposal
    // as it was, so the order of the cases matters.
    const char* proposed;
    const char* written;  // null: no file
  } cases[] = {{"song", "", "SONG.MID"}, {nullptr, "SONG", nullptr}, {"a-b", "SONG", "A_B.MID"},
               {"", "A", nullptr},  // the proposal stops at the first character not 0-9 or A-Z
               {"À€", "A", "__.MID"}, {"À", "", "_.MID"}};  // one character, one "_"
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "cancel");
    // Files left by the case before are removed, so the count below is that of this play alone.
    for (const auto& entry : std::filesystem::directory_iterator("."))
      if (entry.path().extension() == ".MID") std::filesystem::remove(entry.path());
    QString proposed, caption;
    whenDialogOpens([&](TemplateDialog& d) {
      auto* field = static_cast<QLineEdit*>(d.control(102));
      proposed = field->text();
      caption = d.windowTitle();
      if (!c.typed) return d.EvCommand(kIdCancel, 0);
      // The field opens with the proposal in it and is cleared so that the typed text stands
      // alone.
      field->clear();
      testing::typeText(field, QString::fromUtf8(c.typed));
      d.EvCommand(kIdOk, 0);
    });
    a.compo().EvCommand(kIdPlay, 0);
    EXPECT_EQ(caption, "Name of the MIDI file");
    EXPECT_EQ(proposed, c.proposed);
    EXPECT_EQ(a.recorder.recording, 0);  // released whether or not a file was written
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      if (entry.path().extension() == ".MID") ++files;
    EXPECT_EQ(files, c.written ? 1 : 0);
    if (c.written) {
      const std::vector<std::string> lines = testing::readWithMido(c.written);
      ASSERT_FALSE(lines.empty());
      EXPECT_TRUE(lines[0].starts_with("type 1 tracks ")) << lines[0];
    }
  }
  // The command works as a switch: given a second time it turns the recording off.
  a.compo().EvCommand(kIdRecordMidiFile, 0);
  EXPECT_EQ(a.model.recordMidiFile, 0);
}

TEST(CompositionPlay, TheVolumeBarSetsTheSynthesiserOnlyWhenTheUserMovesIt) {
  Arrangement a;
  // The same level stands in both 16-bit halves. 0x8000 / 655 is 50 percent, and the bar counts
  // down from the loud end, so it stands at 100 - 50 = 50. Taking over the device's volume must
  // not send it back.
  a.outputs.devices[0].volume = 0x80008000;
  a.output.refreshVolume();
  auto* bar = static_cast<QScrollBar*>(a.compo().control(kIdVolume));
  EXPECT_EQ(bar->value(), 100 - 0x8000 / 655);
  EXPECT_TRUE(a.outputs.volumesSet.empty());

  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(a.model.volumePercent, 100);
  ASSERT_EQ(a.outputs.volumesSet.size(), 1u);
  EXPECT_EQ(a.outputs.volumesSet.back(), (100u * 655) | ((100u * 655) << 16));

  // While the slider is dragged nothing is sent; its release sends once.
  bar->setSliderDown(true);
  bar->setValue(70);
  EXPECT_EQ(a.outputs.volumesSet.size(), 1u);
  bar->setSliderDown(false);
  // The release takes over the value the drag left: 100 - 70 = 30.
  EXPECT_EQ(a.model.volumePercent, 30);
  EXPECT_EQ(a.outputs.volumesSet.size(), 2u);
}

TEST(CompositionPlay, ATrackLightAsksForTheTracksDynamic) {
  Arrangement a;
  const struct {
    const char* typed;  // null cancels
    // The velocity expected after the dialog. The cases share one arrangement, so a cancelled or
    // empty answer has to leave the 64 of the first case, while 0 is a real value and is taken.
    int16_t velocity;
  } cases[] = {{"64", 64}, {nullptr, 64}, {"", 64}, {"0", 0}};
  for (const auto& c : cases) {
    QString caption, proposed;
    whenDialogOpens([&](TemplateDialog& d) {
      caption = d.windowTitle();
      auto* field = static_cast<QLineEdit*>(d.control(102));
      proposed = field->text();
      if (!c.typed) return d.EvCommand(kIdCancel, 0);
      field->clear();
      testing::typeText(field, QString::fromUtf8(c.typed));
      d.EvCommand(kIdOk, 0);
    });
    const int16_t before = a.model.playStates[3].velocity;
    a.compo().EvCommand(101 + 3, 0);
    EXPECT_EQ(caption, "Dynamic 3");
    EXPECT_EQ(proposed, QString::number(before));
    EXPECT_EQ(a.model.playStates[3].velocity, c.velocity);
  }
}

}  // namespace
}  // namespace sonavine
