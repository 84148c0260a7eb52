/*
 * Checks the prompt that asks for a whole number, from its pixel layout to the value it hands
 * back. numberPromptLayout is tested alone; TQuesnum is built directly where the field and arrows
 * are tried without a modal run; QuesNum runs the whole prompt, with whenDialogOpens queued first
 * to play the user. The value passed in is also the result, and the RecordingShell supplies the
 * answers to range messages and counts beeps.
 */
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "prompts/prompt_layout.h"
#include "prompts/number_prompt.h"
#include "tests/support/qt_app.h"
#include "tests/support/recording_shell.h"
#include "tests/support/library_buttons.h"

namespace sonavine {
namespace {

using testing::whenDialogOpens;

// The expected numbers come from centring the field and arrows together in the frame less 18
// pixels: (176 - 18) / 2 = 79 is the middle, and half of fieldWidth 64 is 32.
TEST(NumberPromptLayout, FieldAndSpinAreCentredInTheBand) {
  // "Synchronise track" (17 characters), digits 2: textWidth 176, fieldWidth 64.
  const PromptLayout l = numberPromptLayout(17, 2);
  // The frame is centred on a screen 640 wide: (640 - 176) / 2 = 232.
  EXPECT_EQ(l.frame, QRect(232, 220, 176, 117));
  EXPECT_EQ(l.field, QRect(57, 10, 35, 23));  // x0 = 79 - 32 + 10
  EXPECT_EQ(l.band, QRect(55, 4, 39, 36));
  EXPECT_EQ(l.spin, QRect(96, 4, 18, 36));
  EXPECT_EQ(l.cancel, QRect(98, 46, 64, 40));
  // A one-letter caption: the field plus the arrows, at least 150.
  EXPECT_EQ(numberPromptLayout(1, 5).frame.width(), 150);
  // However long the caption, the frame stops at 640.
  EXPECT_EQ(numberPromptLayout(80, 5).frame.width(), 640);
  // Widened for the title bar, the field and arrows stay centred.
  const PromptLayout wide = numberPromptLayout(17, 2, 236);
  // A third argument above the prompt's own 176 becomes the width, and the frame is centred anew:
  // (640 - 236) / 2 = 202.
  EXPECT_EQ(wide.frame, QRect(202, 220, 236, 117));
  EXPECT_EQ(wide.field, QRect(87, 10, 35, 23));  // x0 = 109 - 32 + 10
  EXPECT_EQ(wide.spin, QRect(126, 4, 18, 36));
  // Cancel keeps its distance from the right edge: 236 - 78 = 158, as 176 - 78 = 98 before.
  EXPECT_EQ(wide.cancel, QRect(158, 46, 64, 40));
}

class NumberPrompt : public ::testing::Test {
 protected:
  static QLineEdit* field(TemplateDialog& d) { return static_cast<QLineEdit*>(d.control(102)); }
  static QScrollBar* spin(TemplateDialog& d) { return static_cast<QScrollBar*>(d.control(103)); }

  sonavine::testing::RecordingShell shell;
  DialogHost host{nullptr, sonavine::testing::libraryButtons(), shell};
};

// The field is just long enough for the longer bound as written: -100 takes 4 characters although
// 5 takes one, and 0 to 0 still leaves room for one.
TEST_F(NumberPrompt, DigitsCountTheLongerBoundWithItsSign) {
  const struct {
    int16_t a, b;
    int digits;
  } cases[] = {{0, 95, 2}, {-5, 10, 2}, {15, 0, 2}, {0, 32767, 5}, {0, 0, 1}, {-100, 5, 4}};
  for (const auto& c : cases) {
    int16_t value = 0;
    // The dialog is given its bounds in order; QuesNum is the one that accepts them either way
    // round.
    TQuesnum dialog(host, value, "n", std::min(c.a, c.b), std::max(c.a, c.b));
    EXPECT_EQ(dialog.digits(), c.digits) << c.a << " " << c.b;
    EXPECT_EQ(field(dialog)->maxLength(), c.digits);
  }
}

// 200 lies outside 0 to 127, so it is replaced by 0 before the field is filled. Cancel doesn't
// bring the 200 back, so a caller can't rely on Cancel to leave an outside value as it was.
TEST_F(NumberPrompt, BoundsInEitherOrderAndAnOutsideValueBecomesMinEvenOnCancel) {
  int16_t value = 200;
  QString shown;
  whenDialogOpens([&shown](TemplateDialog& d) {
    shown = field(d)->text();
    d.EvCommand(kIdCancel, 0);
  });
  EXPECT_FALSE(QuesNum(host, value, "Dynamic 3", 127, 0));
  EXPECT_EQ(shown, "0");
  EXPECT_EQ(value, 0);

  value = 9;
  whenDialogOpens([](TemplateDialog& d) {
    field(d)->setText("15");
    d.EvCommand(kIdOk, 0);
  });
  EXPECT_TRUE(QuesNum(host, value, "Synchronise track", 15, 0));
  EXPECT_EQ(value, 15);
}

TEST_F(NumberPrompt, EmptyFieldGivesMinusOne) {
  int16_t value = 4;
  whenDialogOpens([](TemplateDialog& d) {
    field(d)->clear();
    QTest::keyClick(field(d), Qt::Key_Return);
  });
  // An empty field is accepted without a range message, although -1 lies below the minimum of 0;
  // callers must expect it.
  EXPECT_TRUE(QuesNum(host, value, "Original value", 0, 32767));
  EXPECT_EQ(value, -1);
}

TEST_F(NumberPrompt, KeystrokeFilterKeepsDigitsMinusAndControls) {
  int16_t value = 0;
  TQuesnum dialog(host, value, "Original value", 0, 32767);
  dialog.Create();
  field(dialog)->clear();
  // The letter and the point are dropped, while a minus passes at any position; its meaning is
  // settled only when the text is read.
  QTest::keyClicks(field(dialog), "1a2.-3");
  EXPECT_EQ(field(dialog)->text(), "12-3");
  QTest::keyClick(field(dialog), Qt::Key_Backspace);
  EXPECT_EQ(field(dialog)->text(), "12-");
  // Built by hand so that the event carries the accented letter as its text, which is what a
  // filter has to judge.
  QKeyEvent accented(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString::fromUtf8("é"));
  QApplication::sendEvent(field(dialog), &accented);
  EXPECT_EQ(field(dialog)->text(), "12-");
}

TEST_F(NumberPrompt, SpinCountsByOneAndBeepsAtTheBounds) {
  int16_t value = 14;
  TQuesnum dialog(host, value, "On track", 0, 15);
  dialog.Create();
  // Stepping a scroll bar up lowers its value, but here it must raise the number, from 14 to 15.
  spin(dialog)->triggerAction(QAbstractSlider::SliderSingleStepSub);  // the upper arrow
  EXPECT_EQ(field(dialog)->text(), "15");
  // The bar's value is not the number: it reads 2 while the field shows 15.
  EXPECT_EQ(spin(dialog)->value(), 2);
  spin(dialog)->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(field(dialog)->text(), "15");
  // At the upper bound the step changes nothing and beeps once; the step before it made no sound.
  EXPECT_EQ(shell.beeps, 1);
  spin(dialog)->triggerAction(QAbstractSlider::SliderPageStepAdd);  // a page counts one too
  EXPECT_EQ(field(dialog)->text(), "14");

  field(dialog)->setText("-");  // a lone minus reads as 0
  spin(dialog)->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(field(dialog)->text(), "1");
}

TEST_F(NumberPrompt, OutOfRangeAsksToReEnter) {
  int16_t value = 7;
  // Taken in order: Ok to the first message means try again, Cancel to the second gives up the
  // whole prompt.
  shell.answers = {MessageAnswer::Ok, MessageAnswer::Cancel};
  bool emptiedAndOpen = false;
  whenDialogOpens([&emptiedAndOpen](TemplateDialog& d) {
    // Cut to 16 bits, 65537 would be 1 and pass as in range, so the check has to come before the
    // value is narrowed.
    field(d)->setText("65537");  // above 32767 at full precision
    d.EvCommand(kIdOk, 0);
    emptiedAndOpen = field(d)->text().isEmpty() && d.isVisible();
    field(d)->setText("99999");
    d.EvCommand(kIdOk, 0);  // Cancel in the message cancels the prompt
  });
  EXPECT_FALSE(QuesNum(host, value, "Original value", 0, 32767));
  EXPECT_TRUE(emptiedAndOpen);
  // Neither rejected entry reached the caller's value.
  EXPECT_EQ(value, 7);
  ASSERT_EQ(shell.messages.size(), 2u);
  EXPECT_EQ(shell.messages[0].text, "Minimum = 0 < > Maximum = 32767");
  EXPECT_EQ(shell.messages[0].caption, "Re-enter the number ?");
  EXPECT_EQ(shell.messages[0].buttons, MessageButtons::OkCancel);
}

TEST_F(NumberPrompt, OnlyALeadingMinusCounts) {
  int16_t value = 0;
  whenDialogOpens([](TemplateDialog& d) {
    field(d)->setText("-3");
    d.EvCommand(kIdOk, 0);
  });
  EXPECT_TRUE(QuesNum(host, value, "n", -5, 10));
  EXPECT_EQ(value, -3);
  whenDialogOpens([](TemplateDialog& d) {
    // The trailing minus passes the field but is ignored, so this reads as 3 and not as -3.
    field(d)->setText("3-");
    d.EvCommand(kIdOk, 0);
  });
  EXPECT_TRUE(QuesNum(host, value, "n", -5, 10));
  EXPECT_EQ(value, 3);
}

}  // namespace
}  // namespace sonavine
