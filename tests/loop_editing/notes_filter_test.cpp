/*
 * Drives the notes filter dialog and checks which notes it greys, marks, keeps and stores. Some
 * tests build the dialog directly over the model's filterEditCopy and look at its buttons; the
 * others go through the loop editor and read workingFilters[0] once the dialog has closed. A
 * dialog's handler is registered before the action that opens it, and a handler that opens a name
 * prompt registers the prompt's handler the same way. Scales go to and from .SCA files in the
 * current directory, which the tests share.
 */
#include <cstring>
#include <filesystem>

#include <QAbstractButton>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <gtest/gtest.h>

#include "loop_editing/loop_editor.h"
#include "loop_editing/notes_filter.h"
#include "tests/loop_editing/loop_editing_rig.h"
#include "tests/support/file_bytes.h"
#include "tests/support/qt_app.h"

namespace sonavine {
namespace {

using testing::type;
using testing::whenDialogOpens;

// Button ids follow the note numbers from 101, so note 60 is control 161. n must stay within 0 to
// 127: 101 + 128 is 229, the Save Scale button.
QAbstractButton* note(TemplateDialog& d, int n) { return static_cast<QAbstractButton*>(d.control(101 + n)); }

// "lo-hi" runs of the notes whose buttons are enabled (or checked).
std::string runs(TemplateDialog& d, bool checked) {
  std::string out;
  int start = -1;
  // Goes one step past the last note so that a run reaching 127 is closed too. The n < 128 test
  // comes first because there is no note button 128. With 20 to 80 on, start becomes 20 and n = 81
  // writes "20-80"; with none on the result is empty.
  for (int n = 0; n <= 128; ++n) {
    const bool on = n < 128 && (checked ? note(d, n)->isChecked() : note(d, n)->isEnabled());
    if (on && start < 0) start = n;
    if (!on && start >= 0) {
      if (!out.empty()) out += ' ';
      out += std::to_string(start) + '-' + std::to_string(n - 1);
      start = -1;
    }
  }
  return out;
}

// Gives each test one new loop with the formula Y. loop() and filter() are references into entry 0
// of the model's working arrays, so a test sets them before opening the editor and reads the
// outcome from them afterwards.
class NotesFilterDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.model.newLoop();
    appendToken(loop(), kTokenY, rig.shell);
  }
  LoopRecord& loop() { return rig.model.workingLoops[0]; }
  NotesFilter& filter() { return rig.model.workingFilters[0]; }
  std::unique_ptr<TBoucle> openEditor() {
    auto editor = std::make_unique<TBoucle>(rig.editing);
    editor->Create();
    editor->show();
    return editor;
  }
  // Clicks "Filter" in the editor and lets act work the filter dialog.
  template <typename Act>
  void filterFromEditor(TBoucle& editor, Act act) {
    // Must come before the click: the dialog is opened by that click, and act is what works it and
    // ends it.
    whenDialogOpens(act);
    QTest::mouseClick(editor.control(134), Qt::LeftButton);
  }

  testing::LoopEditingRig rig;
};

TEST_F(NotesFilterDialog, GreysTheNotesTheLoopCannotPlay) {
  struct Case {
    ValueKind kind;
    int16_t low, high, randomSpace;
    const char* enabled;
  };
  // For notes the random space widens the range at both ends: 20 - 5 and 80 + 5 give 15-85. The
  // result is held to real notes, so 2 - 10 and 125 + 10 give 0-127. A control loop ignores the
  // random space, and its upper value of 32767 is cut to 127.
  const Case cases[] = {
      {kNotes, 20, 80, 0, "20-80"},
      {kNotes, 20, 80, 5, "15-85"},
      {kNotes, 2, 125, 10, "0-127"},
      {kControl, 20, 80, 5, "20-80"},
      {kControl, 0, 32767, 0, "0-127"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enabled);
    loop().valueKind = c.kind;
    loop().lowValue = c.low;
    loop().highValue = c.high;
    loop().randomSpace = c.randomSpace;
    rig.model.filterEditCopy = NotesFilter::allAllowed();
    TFiltre dialog(rig.host, rig.model);
    dialog.Create();
    EXPECT_EQ(runs(dialog, false), c.enabled);
    // Greying leaves the marks alone: the disabled notes stay checked as the filter has them.
    EXPECT_EQ(runs(dialog, true), "0-127");
  }
}

// A note's row is n / 12 and its column n % 12, so 127 = 10 * 12 + 7 is row 10, column 7. Seven
// columns span 221 pixels and five rows 147, neither a whole multiple, so a fixed whole-pixel
// pitch would miss these places.
TEST_F(NotesFilterDialog, NotesStandInTheirOctaveRows) {
  TFiltre dialog(rig.host, rig.model);
  dialog.Create();
  EXPECT_EQ(dialog.windowTitle(), "NOTES FILTER");
  EXPECT_EQ(note(dialog, 60)->text(), "C");
  EXPECT_EQ(note(dialog, 61)->text(), "C+");
  EXPECT_EQ(note(dialog, 127)->text(), "G");
  EXPECT_EQ(note(dialog, 60)->geometry(), QRect(42, 150, 27, 20));   // row 5 (octave 3), column 0
  EXPECT_EQ(note(dialog, 127)->geometry(), QRect(263, 297, 27, 20));  // row 10, column 7
  EXPECT_EQ(dialog.control(229)->geometry(), QRect(71, 333, 68, 23));
}

// The share of a note's mark that is drawn dark, read from its pixels.
double inkOfMark(QAbstractButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  const QRect mark = button.style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, &button);
  const QImage shown = button.grab().toImage();
  const qreal ratio = shown.devicePixelRatio();
  // The style gives the mark in logical pixels while the grabbed image is in device pixels, so
  // position and size are both multiplied: at a ratio of 2, a mark at x = 4 starts at image column
  // 8.
  const QRect pixels(QPoint(int(mark.left() * ratio), int(mark.top() * ratio)), mark.size() * ratio);
  int dark = 0;
  for (int y = pixels.top(); y <= pixels.bottom(); ++y)
    for (int x = pixels.left(); x <= pixels.right(); ++x)
      if (qGray(shown.pixel(x, y)) < 160) ++dark;
  // A share rather than a count, so that one threshold serves at each scale.
  return double(dark) / (pixels.width() * pixels.height());
}

// An allowed note (filled mark) and a blocked one (empty mark) tell apart at
// a glance, among the notes the loop plays and among the greyed ones, at
// every scale (the case also runs at QT_SCALE_FACTOR=2).
TEST_F(NotesFilterDialog, AllowedAndBlockedMarksTellApart) {
  loop().lowValue = 48;
  loop().highValue = 72;
  rig.model.filterEditCopy = NotesFilter::allAllowed();
  // One blocked note in each group: 61 lies inside the range 48 to 72 and 21 outside it, each next
  // to an allowed note to compare with.
  rig.model.filterEditCopy.allowed[61] = rig.model.filterEditCopy.allowed[21] = 0;
  TFiltre dialog(rig.host, rig.model);
  dialog.Create();
  dialog.show();
  const struct {
    const char* notes;
    int allowed, blocked;
  } pairs[] = {{"played", 60, 61}, {"greyed", 20, 21}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.notes);
    // Both notes of a pair must be equally enabled, or the difference in ink could come from the
    // greying instead of the mark.
    ASSERT_EQ(note(dialog, p.allowed)->isEnabled(), note(dialog, p.blocked)->isEnabled());
    const double filled = inkOfMark(*note(dialog, p.allowed));
    const double empty = inkOfMark(*note(dialog, p.blocked));
    EXPECT_GT(filled - empty, 0.3) << "filled " << filled << ", empty " << empty;
  }
  EXPECT_EQ(note(dialog, 60)->geometry(), QRect(42, 150, 27, 20));  // the layout stays
}

TEST_F(NotesFilterDialog, TogglesBeepAndClearOrSetAllReachTheGreyedNotesToo) {
  loop().lowValue = 20;
  loop().highValue = 80;
  rig.model.filterEditCopy = NotesFilter::allAllowed();
  TFiltre dialog(rig.host, rig.model);
  dialog.Create();
  dialog.show();
  // A click changes filterEditCopy at once, without waiting for OK.
  QTest::mouseClick(note(dialog, 61), Qt::LeftButton);
  EXPECT_EQ(rig.model.filterEditCopy.allowed[61], 0);
  EXPECT_FALSE(note(dialog, 61)->isChecked());
  EXPECT_EQ(rig.shell.beeps, 1);
  QTest::mouseClick(note(dialog, 61), Qt::LeftButton);
  EXPECT_EQ(rig.model.filterEditCopy.allowed[61], 1);
  EXPECT_EQ(rig.shell.beeps, 2);
  // 231 clears and 232 sets all 128 notes, including those outside 20 to 80 whose buttons are
  // disabled.
  dialog.EvCommand(231, 0);
  EXPECT_EQ(rig.model.filterEditCopy, NotesFilter{});
  EXPECT_EQ(runs(dialog, true), "");
  dialog.EvCommand(232, 0);
  EXPECT_EQ(rig.model.filterEditCopy, NotesFilter::allAllowed());
  EXPECT_EQ(runs(dialog, true), "0-127");
  // Still the two beeps of the two clicks: clearing and setting all are silent.
  EXPECT_EQ(rig.shell.beeps, 2);
}

TEST_F(NotesFilterDialog, OkKeepsTheEditsAndCancelDropsThem) {
  for (int ending : {kIdOk, kIdCancel}) {
    // Reset for each ending, because the OK round leaves note 85 blocked.
    filter() = NotesFilter::allAllowed();
    auto editor = openEditor();
    type(*editor, 123, "90");
    filterFromEditor(*editor, [ending](TemplateDialog& d) {
      QTest::mouseClick(note(d, 85), Qt::LeftButton);  // enabled: the editor collected 90 first
      d.EvCommand(ending, 0);
    });
    EXPECT_EQ(filter().allowed[85], ending == kIdOk ? 0 : 1);
    // Holds for Cancel as well: it drops the filter's edits, not the field values the editor had
    // already stored in the loop.
    EXPECT_EQ(loop().highValue, 90);
  }
}

TEST_F(NotesFilterDialog, SaveScaleWritesTheFileAndKeepsTheEdits) {
  auto editor = openEditor();
  filterFromEditor(*editor, [](TemplateDialog& d) {
    d.EvCommand(231, 0);
    for (int n : {60, 62, 64}) QTest::mouseClick(note(d, n), Qt::LeftButton);
    whenDialogOpens([](TemplateDialog& prompt) {
      EXPECT_EQ(prompt.windowTitle(), "Save Scale");
      EXPECT_EQ(static_cast<QLineEdit*>(prompt.control(102))->text(), "");
      QTest::keyClicks(prompt.control(102), "my scale");
      prompt.EvCommand(kIdOk, 0);
    });
    // No OK follows. Saving alone has to bring the edits into the loop's filter, which the check
    // on filter() below relies on.
    d.EvCommand(229, 0);
  });
  // A scale file is 128 bytes, one for each note in order, 1 for allowed and 0 for blocked.
  std::vector<uint8_t> expected(128, 0);
  for (int n : {60, 62, 64}) expected[n] = 1;
  EXPECT_EQ(testing::readFileBytes("MY_SCALE.SCA"), expected);
  EXPECT_EQ(std::vector<uint8_t>(filter().allowed, filter().allowed + 128), expected);
  EXPECT_TRUE(rig.shell.messages.empty());
}

// The name typed becomes the file's: upper case, anything but a letter or a
// digit an underscore, one for each character, at most the prompt's 8
// characters.
TEST_F(NotesFilterDialog, SaveScaleNamesTheFileFromWhatWasTyped) {
  // The accented cases show that characters are counted, not UTF-8 bytes: the euro sign takes
  // three bytes but gives one underscore. In "123456789" the ninth digit does not get in.
  const struct {
    const char* typed;
    const char* file;
  } cases[] = {{"c major!", "C_MAJOR_.SCA"}, {"123456789", "12345678.SCA"}, {" -+.", "____.SCA"},
               {"éß€x", "___X.SCA"},  {"À€", "__.SCA"},          {"À", "_.SCA"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Scale files left by earlier cases or tests would spoil the count of exactly one file below.
    for (const auto& entry : std::filesystem::directory_iterator("."))
      if (entry.path().extension() == ".SCA") std::filesystem::remove(entry.path());
    auto editor = openEditor();
    filterFromEditor(*editor, [&c](TemplateDialog& d) {
      whenDialogOpens([&c](TemplateDialog& prompt) {
        testing::typeText(prompt.control(102), QString::fromUtf8(c.typed));
        prompt.EvCommand(kIdOk, 0);
      });
      d.EvCommand(229, 0);
    });
    EXPECT_EQ(testing::readFileBytes(c.file).size(), 128u);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      if (entry.path().extension() == ".SCA") ++files;
    EXPECT_EQ(files, 1);
    EXPECT_TRUE(rig.shell.messages.empty());
  }
}

TEST_F(NotesFilterDialog, LoadScaleChangesOnlyTheNotesTheFileHolds) {
  // A short scale file: ten bytes, notes 0 to 9, with a value that is not 1.
  const uint8_t shortScale[10] = {1, 0, 7, 0, 1, 0, 0, 1, 0, 0};
  std::FILE* f = std::fopen("SHORT.SCA", "wb");
  ASSERT_TRUE(f);
  std::fwrite(shortScale, 1, sizeof shortScale, f);
  std::fclose(f);
  filter() = NotesFilter::allAllowed();
  // Notes 100 and 50, the latter clicked off in the dialog, lie beyond the file's ten bytes and
  // must stay blocked after the load.
  filter().allowed[100] = 0;
  auto editor = openEditor();
  filterFromEditor(*editor, [](TemplateDialog& d) {
    QTest::mouseClick(note(d, 50), Qt::LeftButton);
    whenDialogOpens([](TemplateDialog& prompt) {
      EXPECT_EQ(prompt.windowTitle(), "Load Scale");
      QTest::keyClicks(prompt.control(102), "short");
      prompt.EvCommand(kIdOk, 0);
    });
    d.EvCommand(230, 0);
  });
  // The bytes are taken over as they are: note 2 holds 7 afterwards, not 1.
  for (int n = 0; n < 10; ++n) EXPECT_EQ(filter().allowed[n], shortScale[n]) << n;
  EXPECT_EQ(filter().allowed[50], 0);
  EXPECT_EQ(filter().allowed[100], 0);
  EXPECT_EQ(filter().allowed[101], 1);
}

TEST_F(NotesFilterDialog, AMissingScaleOrACancelledPromptStillKeepsTheEdits) {
  struct Case {
    const char* typed;  // null: the prompt is cancelled
    std::vector<std::string> boxes;
  };
  const Case cases[] = {{"nope", {"File error "}}, {nullptr, {}}, {"", {}}};
  for (const Case& c : cases) {
    // Drops the message box of the case before, so texts() holds this case's boxes only.
    rig.shell.clear();
    filter() = NotesFilter::allAllowed();
    auto editor = openEditor();
    filterFromEditor(*editor, [&c](TemplateDialog& d) {
      QTest::mouseClick(note(d, 70), Qt::LeftButton);
      whenDialogOpens([&c](TemplateDialog& prompt) {
        if (!c.typed) {
          prompt.EvCommand(kIdCancel, 0);
          return;
        }
        QTest::keyClicks(prompt.control(102), c.typed);
        prompt.EvCommand(kIdOk, 0);
      });
      d.EvCommand(230, 0);
    });
    EXPECT_EQ(rig.shell.texts(), c.boxes);
    if (!c.boxes.empty()) {
      EXPECT_EQ(rig.shell.messages[0].caption, "NOPE.SCA");
    }
    // The click on note 70 survives although the dialog got no OK, whether the load failed or the
    // prompt was cancelled.
    EXPECT_EQ(filter().allowed[70], 0);
  }
}

}  // namespace
}  // namespace sonavine
