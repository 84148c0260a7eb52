/*
 * Drives the time prompt through real key events and checks the four numbers it hands back: hours,
 * minutes, seconds and tenths. Some tests call QuesTime and answer it from a handler registered
 * beforehand; the others build a TQues_Time, call Create and inspect its fields directly. Both
 * rely on fields being indexed 0 to 3 from the hours on, and on tenths of -1 meaning that no time
 * is set. The tracked index is the prompt's own idea of the current field, and it can differ from
 * the field receiving the keys.
 */
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "prompts/time_prompt.h"
#include "tests/support/qt_app.h"
#include "tests/support/recording_shell.h"
#include "tests/support/library_buttons.h"

namespace sonavine {
namespace {

using testing::whenDialogOpens;

class TimePrompt : public ::testing::Test {
 protected:

  // Runs the prompt with the four fields typed in (hours first) and OK.
  EventTime enter(const char* h, const char* m, const char* s, const char* d) {
    EventTime time{0, 0, 0, 0};
    const QString texts[4] = {h, m, s, d};
    // Registered before QuesTime, because the answer must be given while that call is still
    // running.
    whenDialogOpens([texts](TemplateDialog& dialog) {
      auto& prompt = static_cast<TQues_Time&>(dialog);
      for (int i = 0; i < 4; ++i) prompt.field(i)->setText(texts[i]);
      prompt.EvCommand(kIdOk, 0);
    });
    EXPECT_TRUE(QuesTime(host, time, "Total time"));
    return time;
  }

  // Declared before host, whose initialiser uses it: members are built in declaration order.
  sonavine::testing::RecordingShell shell;
  DialogHost host{nullptr, sonavine::testing::libraryButtons(), shell};
};

// Seconds and minutes carry upwards while hours have no upper wrap: in 99:99:99.9 the seconds
// leave 39 and carry 1, the minutes become 100, leave 40 and carry 1, and the hours reach 100.
// Blank fields count as zero, but a total of zero comes back with tenths of -1.
TEST_F(TimePrompt, OkNormalisesTheFields) {
  const struct {
    const char *h, *m, *s, *d;
    EventTime expected;
  } cases[] = {
      {"0", "75", "90", "5", {1, 16, 30, 5}},
      {"99", "99", "99", "9", {100, 40, 39, 9}},
      {"", "", "", "", {0, 0, 0, -1}},
      {"0", "0", "0", "0", {0, 0, 0, -1}},
      {"", "1", "", "", {0, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.h) + ":" + c.m + ":" + c.s + ":" + c.d);
    EXPECT_EQ(enter(c.h, c.m, c.s, c.d), c.expected);
  }
}

TEST_F(TimePrompt, CancelLeavesTheTimeAlone) {
  EventTime time{1, 2, 3, 4};
  whenDialogOpens([](TemplateDialog& d) {
    // Without this edit, a cancel that wrote the fields back would go unnoticed.
    static_cast<TQues_Time&>(d).field(0)->setText("7");
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  EXPECT_FALSE(QuesTime(host, time, "From"));
  EXPECT_EQ(time, (EventTime{1, 2, 3, 4}));
}

TEST_F(TimePrompt, OpensWithThePromptAndEmptyFieldsForNoTime) {
  // The fives must not show: negative tenths alone decide that the fields open empty.
  EventTime none{5, 5, 5, -1};
  TQues_Time empty(host, none, "Total time");
  empty.Create();
  EXPECT_EQ(static_cast<QLabel*>(empty.control(101))->text(), "Total time");
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(empty.field(i)->text().isEmpty());
  EXPECT_EQ(empty.trackedField(), 2);

  // Tenths of 0 make this a real time, so zeros are shown.
  EventTime zero{0, 0, 0, 0};
  TQues_Time zeros(host, zero, "From");
  zeros.Create();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(zeros.field(i)->text(), "0");
  // The template's size, two pixels per unit.
  EXPECT_EQ(empty.size(), QSize(166, 126));
}

TEST_F(TimePrompt, TypingMovesThroughTheFields) {
  EventTime none{0, 0, 0, -1};
  TQues_Time prompt(host, none, "Total time");
  prompt.Create();
  QTest::keyClick(prompt.field(2), Qt::Key_Left);
  EXPECT_EQ(prompt.trackedField(), 1);
  QTest::keyClick(prompt.field(1), Qt::Key_Left);
  EXPECT_EQ(prompt.trackedField(), 0);
  QTest::keyClick(prompt.field(0), Qt::Key_Left);  // no field before hours
  EXPECT_EQ(prompt.trackedField(), 0);
  // Each key goes to whichever field the prompt moved to.
  for (char c : std::string("01304579")) QTest::keyClick(prompt.field(prompt.trackedField()), c);
  // A second digit moves on, so the keys split as 01, 30, 45 and 7; the final 9 is dropped.
  EXPECT_EQ(prompt.field(0)->text(), "01");
  EXPECT_EQ(prompt.field(1)->text(), "30");
  EXPECT_EQ(prompt.field(2)->text(), "45");
  EXPECT_EQ(prompt.field(3)->text(), "7");  // the tenths field never advances
  EXPECT_EQ(prompt.trackedField(), 3);
  QTest::keyClick(prompt.field(3), Qt::Key_Right);
  EXPECT_EQ(prompt.trackedField(), 3);
}

TEST_F(TimePrompt, LettersAreIgnoredAndBackspaceStepsBack) {
  EventTime none{0, 0, 0, -1};
  TQues_Time prompt(host, none, "Total time");
  prompt.Create();
  QTest::keyClicks(prompt.field(2), "a.5 ");
  EXPECT_EQ(prompt.field(2)->text(), "5");
  // One key press both erases the only digit and steps back to minutes.
  QTest::keyClick(prompt.field(2), Qt::Key_Backspace);
  EXPECT_EQ(prompt.field(2)->text(), "");
  EXPECT_EQ(prompt.trackedField(), 1);

  prompt.field(1)->setText("3");
  prompt.field(0)->setText("2");
  // The index still stands at minutes here, and setText is not relied on to move it.
  prompt.moveToField(0);
  QTest::keyClick(prompt.field(0), Qt::Key_Backspace);  // in hours it only erases
  EXPECT_EQ(prompt.field(0)->text(), "");
  EXPECT_EQ(prompt.trackedField(), 0);
}

TEST_F(TimePrompt, AClickedFieldDoesNotMoveTheTrackedIndex) {
  EventTime none{0, 0, 0, -1};
  TQues_Time prompt(host, none, "Total time");
  prompt.Create();
  // Typing into minutes while seconds are tracked: the move measures seconds.
  QTest::keyClicks(prompt.field(1), "12");
  EXPECT_EQ(prompt.trackedField(), 2);
  prompt.field(2)->setText("4");
  // The step starts from the tracked seconds, 2 to 3, not from the minutes field that got the key.
  QTest::keyClick(prompt.field(1), Qt::Key_Right);
  EXPECT_EQ(prompt.trackedField(), 3);
}

}  // namespace
}  // namespace sonavine
