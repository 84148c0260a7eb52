/*
 * Checks what the composition window shows: the place of its controls, the red event marks, the
 * labels, the caption and the play marker. Events are put into the model directly and the window
 * is then told to draw; the marks are read back as pixels from a grabbed image. One scale joins
 * time and place: a time in tenths lies at pixel tenths * 526 / total, rounded down, and dragging
 * the marker uses it the other way round.
 */
#include <cstring>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "app/play_cursor_marker.h"
#include "prompts/time_prompt.h"
#include "tests/app/arrangement.h"

namespace sonavine {
namespace {

using testing::Arrangement;
using testing::whenDialogOpens;

// Where the red marks of a track view are, by pixel of its drawing area.
std::vector<int> markPixels(TStatSon* view) {
  const QImage image = view->grab().toImage();
  std::vector<int> out;
  // The image includes the view's border, so pixel x of the drawing area is column x + 1. Reading
  // one row is enough, since a mark crosses it.
  for (int x = 0; x < kTrackViewWidth; ++x)
    if (image.pixelColor(x + 1, 16) == QColor(255, 0, 0)) out.push_back(x);
  return out;
}

TEST(CompositionWindow, TracksAndControlsSitAtTheirPixels) {
  Arrangement a;
  EXPECT_EQ(a.compo().geometry(), QRect(10, 58, 614, 404));
  EXPECT_EQ(a.toolbar().geometry(), QRect(10, 4, 614, 50));
  for (int k = 0; k < 16; ++k) {
    SCOPED_TRACE(k);
    // The drawing area at (56, 2 + 22k), its border outside it.
    EXPECT_EQ(a.view(k)->geometry(), QRect(55, 1 + 22 * k, 528, 20));
    QWidget* light = a.compo().control(101 + k);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->pos(), QPoint(14, 2 + 22 * k));
  }
  EXPECT_EQ(a.compo().control(kIdMarker)->geometry(), QRect(49, 350, 15, 10));
  EXPECT_EQ(a.compo().palette().color(QPalette::Window), QColor(128, 128, 128));
}

TEST(CompositionWindow, EventsAreMarkedAtTheirPixelWithinTheLength) {
  Arrangement a;
  a.storeLoop(0, "Loop");
  // 1800 tenths over 526 pixels: 0:1:30:0 is pixel 263; the end is not drawn.
  const struct {
    int32_t tenths;
    int pixel;  // -1: not drawn
  } cases[] = {{0, 0}, {900, 263}, {1799, 525}, {1800, -1}, {2500, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tenths);
    a.model.clearComposition();
    // The loop is stored again after the clear, because an event whose slot is empty is not drawn.
    a.storeLoop(0, "Loop");
    a.event(3, 0, c.tenths);
    a.compo().refreshComposition();
    EXPECT_EQ(markPixels(a.view(3)), c.pixel < 0 ? std::vector<int>{} : std::vector<int>{c.pixel});
  }
}

TEST(CompositionWindow, LabelsNameTheLoopTheSilenceAndTheTop) {
  Arrangement a;
  a.storeLoop(7, "Bass");
  const struct {
    // A slot number, 100 for a silence, or 101 to 116 for the tops S0 to S15. An empty slot, such
    // as 8 here, and a code just outside these ranges give an empty label.
    int16_t code;
    const char* label;
  } cases[] = {{7, "Bass"}, {100, "Silence"}, {101, "S0"}, {116, "S15"}, {8, ""}, {117, ""}, {-1, ""}};
  for (const auto& c : cases) EXPECT_EQ(eventLabel(a.model, c.code), QString(c.label)) << c.code;
}

TEST(CompositionWindow, AnEventItCannotShowBeepsOnADrawNotOnARepaint) {
  Arrangement a;
  a.storeLoop(2, "Gone");
  a.event(0, 2, 10);
  a.event(0, 100, 20);
  // Empties the slot but leaves the event that names it. That event alone beeps; the silence at 20
  // needs no slot and is still drawn, at 20 * 526 / 1800 = 5.
  a.model.slots[2] = {};
  a.compo().drawTrack(0);
  EXPECT_EQ(a.shell.beeps, 1);
  a.view(0)->repaint();
  EXPECT_EQ(a.shell.beeps, 1);
  EXPECT_EQ(markPixels(a.view(0)), std::vector<int>{20 * 526 / 1800});
}

TEST(CompositionWindow, CaptionShowsAPathOfAtMost24Characters) {
  const struct {
    // Twenty letters and .SON are 24 characters and are shown; with one letter more the path is
    // left out. ÉTÉ/ with sixteen letters and .SON is also 24 characters, though its UTF-8 form
    // takes 26 bytes.
    const char* path;
    const char* caption;
  } cases[] = {{"SONG.SON", "Sonavine : SONG.SON"},
               {"ABCDEFGHIJKLMNOPQRST.SON", "Sonavine : ABCDEFGHIJKLMNOPQRST.SON"},
               {"ABCDEFGHIJKLMNOPQRSTU.SON", "Sonavine : "},
               // Neither end is cut: a long path is left out whole.
               {"MUSIC/SONGS/2026/DECEMBER/ABCDEFGHIJKLMNOPQRSTUVWXYZ/ABCDEFGHIJKLMNOPQRST.SON", "Sonavine : "},
               {"SUB/ABCDEFGHIJKLMNOP.SON", "Sonavine : SUB/ABCDEFGHIJKLMNOP.SON"},
               // Characters, not bytes: the file dialog's UTF-8 ...
               {"\xC3\x89T\xC3\x89/ABCDEFGHIJKLMNOP.SON", "Sonavine : ÉTÉ/ABCDEFGHIJKLMNOP.SON"},
               {"\xC3\x89T\xC3\x89/ABCDEFGHIJKLMNOPQ.SON", "Sonavine : "},
               {"\xE6\x97\xA5\xF0\x9F\x8E\xB5.SON", "Sonavine : 日\U0001F3B5.SON"},
               // ... or the code page 1252 bytes of an older configuration.
               {"\xC9T\xC9/ABCDEFGHIJKLMNOP.SON", "Sonavine : \u00C9T\u00C9/ABCDEFGHIJKLMNOP.SON"},
               {"\xC9T\xC9/ABCDEFGHIJKLMNOPQ.SON", "Sonavine : "},
               {"", "Sonavine : "}};
  Arrangement a;
  for (const auto& c : cases) {
    std::strcpy(a.model.compositionPath, c.path);
    a.compo().refreshComposition();
    EXPECT_EQ(a.frame.windowTitle(), QString::fromUtf8(c.caption)) << c.path;
  }
}

TEST(CompositionWindow, TotalDurationMovesTheMarksAndKeepsEventsPastTheEnd) {
  Arrangement a;
  a.storeLoop(0, "Loop");
  a.event(0, 0, 900);
  a.event(0, 100, 1500);
  a.compo().refreshComposition();
  auto* total = static_cast<QLabel*>(a.compo().control(kIdTotalText));
  EXPECT_EQ(total->text(), "00/03/00/0");
  EXPECT_EQ(markPixels(a.view(0)), (std::vector<int>{263, 1500 * 526 / 1800}));

  const struct {
    const char* minutes;  // typed into the time prompt; null cancels
    int32_t total;
    const char* text;
    // With a total of 1200 tenths the event at 900 lies at pixel 394 and the one at 1500 has no
    // mark; with 3600 both show, at 131 and 219.
    std::vector<int> marks;
  } cases[] = {
      {"2", 1200, "00/02/00/0", {900 * 526 / 1200}},  // the silence at 2:30 is past the end
      {"0", 1200, "00/02/00/0", {900 * 526 / 1200}},  // zero is no time
      {nullptr, 1200, "00/02/00/0", {900 * 526 / 1200}},
      {"6", 3600, "00/06/00/0", {900 * 526 / 3600, 1500 * 526 / 3600}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minutes ? c.minutes : "cancel");
    whenDialogOpens([&c](TemplateDialog& d) {
      auto& prompt = static_cast<TQues_Time&>(d);
      if (!c.minutes) return prompt.EvCommand(kIdCancel, 0);
      for (int f = 0; f < 4; ++f) prompt.field(f)->setText("0");
      prompt.field(1)->setText(c.minutes);
      prompt.EvCommand(kIdOk, 0);
    });
    a.compo().EvCommand(kIdTotalDuration, 0);
    EXPECT_EQ(a.model.totalTenths, c.total);
    EXPECT_EQ(total->text(), c.text);
    EXPECT_EQ(markPixels(a.view(0)), c.marks);
    // Shortening the total hides the silence but does not remove it, which is why the longer total
    // can bring its mark back.
    EXPECT_EQ(a.events(0).size(), 2u);
  }
}

TEST(CompositionWindow, DraggingTheMarkerStopsAtBothEndsAndSetsThePlayTime) {
  Arrangement a;
  QWidget* marker = a.compo().control(kIdMarker);
  const QPoint grip(7, 5);
  const struct {
    int dx;
    int cursorX;
    EventTime time;
  } cases[] = {{263, 263, {0, 1, 30, 0}}, {400, 526, {0, 3, 0, 0}}, {-1000, 0, {0, 0, 0, 0}}};
  // The drags add up, each starting where the last one ended: 0 + 263 is 1:30, 263 + 400 is held
  // at 526, the full 3:00, and 526 - 1000 is held at 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dx);
    a.mouse.press(marker, grip);
    EXPECT_TRUE(a.compo().timeLineShown());
    a.mouse.move(marker, grip + QPoint(c.dx, 0));
    a.mouse.release(marker, grip + QPoint(c.dx, 0));
    EXPECT_EQ(a.model.compositionWindow.cursorX, c.cursorX);
    EXPECT_EQ(a.model.playPosition, c.time);
    EXPECT_EQ(marker->pos(), QPoint(c.cursorX + 49, 350));
    EXPECT_FALSE(a.compo().timeLineShown());
  }
}

}  // namespace
}  // namespace sonavine
