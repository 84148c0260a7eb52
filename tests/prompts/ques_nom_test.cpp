/*
 * Checks the prompt that asks for a name and writes it into the caller's char buffer.
 * namePromptLayout is tested alone with worked numbers, then TQuesnom is created without a modal
 * run to see that its window and controls follow that layout. The other tests call QuesNom, which
 * waits for the user, so the typing is queued with whenDialogOpens beforehand. Its result tells OK
 * from Cancel, and only OK may change the buffer.
 */
#include <cstring>

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "prompts/prompt_layout.h"
#include "prompts/ques_nom.h"
#include "tests/support/qt_app.h"
#include "tests/support/recording_shell.h"
#include "tests/support/library_buttons.h"

namespace sonavine {
namespace {

using testing::whenDialogOpens;

struct NameLayoutCase {
  int captionLength, maxLen;
  int x, width, fieldX, fieldWidth;
};

// The rows fit 8 pixels per caption character plus 40, so 16 characters give 168, held between 150
// and 640. The frame is centred on 640: (640 - 168) / 2 = 236.
TEST(NamePromptLayout, WidthFollowsCaptionOrFieldWithinLimits) {
  const NameLayoutCase cases[] = {
      {16, 8, 236, 168, 38, 83},   // "Name of the loop"
      {25, 19, 200, 240, 30, 171},  // "Name ? (no name = delete)"
      {5, 19, 220, 200, 10, 171},   // the field decides
      {76, 8, 0, 640, 274, 83},     // a long caption stops at 640
      {1, 1, 245, 150, 57, 27},     // and a short one still gives 150
  };
  for (const NameLayoutCase& c : cases) {
    SCOPED_TRACE(c.captionLength);
    const PromptLayout l = namePromptLayout(c.captionLength, c.maxLen);
    EXPECT_EQ(l.frame, QRect(c.x, 220, c.width, 107));
    EXPECT_EQ(l.field, QRect(c.fieldX, 6, c.fieldWidth, 23));
    EXPECT_EQ(l.band, QRect(4, 4, c.width - 18, 27));
    EXPECT_EQ(l.ok, QRect(4, 36, 64, 40));
    // Cancel follows the right edge, while OK stays at the left whatever the width.
    EXPECT_EQ(l.cancel, QRect(c.width - 78, 36, 64, 40));
  }
}

class NamePrompt : public ::testing::Test {
 protected:
  sonavine::testing::RecordingShell shell;
  DialogHost host{nullptr, sonavine::testing::libraryButtons(), shell};
};

TEST_F(NamePrompt, OpensWhereTheLayoutSaysWithTheBufferText) {
  // One byte more than the 8 characters allowed, for the terminating zero.
  char buffer[9] = "Loop";
  TQuesnom dialog(host, buffer, "Name of the loop", 8);
  dialog.Create();
  EXPECT_EQ(dialog.windowTitle(), "Name of the loop");
  EXPECT_EQ(dialog.pos(), QPoint(236, 220));
  // The layout's width includes the frame border, but QWidget::width doesn't, so the border is
  // added on both sides.
  EXPECT_EQ(dialog.width() + 2 * kPromptFrameBorder, 168);
  EXPECT_EQ(dialog.control(102)->geometry(), QRect(38, 6, 83, 23));
  EXPECT_EQ(dialog.control(kIdCancel)->geometry(), QRect(90, 36, 64, 40));
  EXPECT_EQ(static_cast<QLineEdit*>(dialog.control(102))->text(), "Loop");
}

TEST_F(NamePrompt, OkReturnsTheTypedTextCutToMaxLen) {
  char buffer[9] = "";
  whenDialogOpens([](TemplateDialog& d) {
    QTest::keyClicks(d.control(102), "Melody:12345");  // any character; only the length is limited
    // Enter in the field counts as OK.
    QTest::keyClick(d.control(102), Qt::Key_Return);
  });
  EXPECT_TRUE(QuesNom(host, buffer, "Name of the loop", 8));
  EXPECT_STREQ(buffer, "Melody:1");
}

TEST_F(NamePrompt, CancelAfterEditingLeavesTheBufferAlone) {
  // The bytes behind the first zero are there to be compared too: Cancel must not even clear or
  // pad the rest of the buffer.
  char buffer[9] = "Keep\0xyz";
  whenDialogOpens([](TemplateDialog& d) {
    QTest::keyClicks(d.control(102), "other");
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  EXPECT_FALSE(QuesNom(host, buffer, "Save Scale", 8));
  EXPECT_EQ(std::memcmp(buffer, "Keep\0xyz", 9), 0);
}

// An empty name is a valid answer, which the caller can tell from Cancel only by the result; one
// caption used here gives it the meaning of delete.
TEST_F(NamePrompt, EmptyEntryIsAnEmptyStringAndTrue) {
  char buffer[20] = "Volume";
  whenDialogOpens([](TemplateDialog& d) {
    static_cast<QLineEdit*>(d.control(102))->clear();
    d.EvCommand(kIdOk, 0);
  });
  EXPECT_TRUE(QuesNom(host, buffer, "Name ? (no name = delete)", 19));
  EXPECT_STREQ(buffer, "");
}

TEST_F(NamePrompt, DisablesTheActiveWindowOnlyWhileOpen) {
  QWidget other;
  other.show();
  // The prompt's host has no parent window, so the window to disable is the one active when
  // QuesNom is called.
  QApplication::setActiveWindow(&other);
  char buffer[9] = "";
  bool disabledMeanwhile = false;
  whenDialogOpens([&disabledMeanwhile, &other](TemplateDialog& d) {
    // Sampled while the prompt is open; after QuesNom returns, the window must be enabled again,
    // here by way of Cancel.
    disabledMeanwhile = !other.isEnabled();
    d.EvCommand(kIdCancel, 0);
  });
  QuesNom(host, buffer, "Load Scale", 8);
  EXPECT_TRUE(disabledMeanwhile);
  EXPECT_TRUE(other.isEnabled());
}

}  // namespace
}  // namespace sonavine
