#include <cstring>

#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/qt/dialog_frame.h"
#include "prompts/prompt_layout.h"
#include "prompts/name_prompt.h"
#include "tests/support/qt_app.h"
#include "tests/support/recording_shell.h"
#include "tests/support/library_buttons.h"

namespace sonavine {
namespace {

using testing::typeText;
using testing::whenDialogOpens;

struct NameLayoutCase {
  int captionLength, maxLen, captionWidth;
  int x, width, fieldX, fieldWidth;
};

TEST(NamePromptLayout, WidthFollowsCaptionOrFieldWithinLimits) {
  const NameLayoutCase cases[] = {
      {16, 8, 0, 236, 168, 38, 83},    // "Name of the loop"
      {25, 19, 0, 200, 240, 30, 171},  // "Name ? (no name = delete)"
      {5, 19, 0, 220, 200, 10, 171},   // the field decides
      {76, 8, 0, 0, 640, 274, 83},     // a long caption stops at 640
      {1, 1, 0, 245, 150, 57, 27},     // and a short one still gives 150
      // Where the title bar needs more, the window widens and the controls
      // are placed for the wider window.
      {16, 8, 227, 207, 227, 67, 83},
      {16, 8, 100, 236, 168, 38, 83},  // a need below the width changes nothing
      {76, 8, 700, -30, 700, 304, 83},
  };
  for (const NameLayoutCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.captionLength << " " << c.captionWidth);
    const PromptLayout l = namePromptLayout(c.captionLength, c.maxLen, c.captionWidth);
    EXPECT_EQ(l.frame, QRect(c.x, 220, c.width, 107));
    EXPECT_EQ(l.field, QRect(c.fieldX, 6, c.fieldWidth, 23));
    EXPECT_EQ(l.band, QRect(4, 4, c.width - 18, 27));
    EXPECT_EQ(l.ok, QRect(4, 36, 64, 40));
    EXPECT_EQ(l.cancel, QRect(c.width - 78, 36, 64, 40));
  }
}

class NamePrompt : public ::testing::Test {
 protected:
  sonavine::testing::RecordingShell shell;
  DialogHost host{nullptr, sonavine::testing::libraryButtons(), shell};
};

TEST_F(NamePrompt, OpensWhereTheLayoutSaysWithTheBufferText) {
  char buffer[9] = "Loop";
  TQuesnom dialog(host, buffer, "Name of the loop", 8);
  dialog.Create();
  EXPECT_EQ(dialog.windowTitle(), "Name of the loop");
  const PromptLayout l = namePromptLayout(16, 8, promptCaptionWidth(dialog, "Name of the loop"));
  EXPECT_EQ(dialog.pos(), l.frame.topLeft());
  EXPECT_EQ(dialog.width() + 2 * kPromptFrameBorder, l.frame.width());
  // The caption is whole under the window manager's title bar.
  EXPECT_GE(dialog.width(), captionClientWidth("Name of the loop", dialog.devicePixelRatioF()));
  EXPECT_EQ(dialog.control(102)->geometry(), l.field);
  EXPECT_EQ(dialog.control(kIdCancel)->geometry(), l.cancel);
  EXPECT_EQ(static_cast<QLineEdit*>(dialog.control(102))->text(), "Loop");
}

// Names are stored in code page 1252: what the page has survives both ways,
// and the field takes nothing else, so what it shows is what is kept.
TEST_F(NamePrompt, TextsTravelInCodePage1252) {
  const struct {
    const char* stored;   // the buffer on entry
    const char* shown;    // what the field shows
    const char* typed;    // what the user then types instead
    const char* seen;     // what the field then shows
    const char* result;   // the buffer after OK
  } cases[] = {
      {"\x80uro", "€uro", "Prix 5€", "Prix 5€", "Prix 5\x80"},
      {"No\xEBl", "Noël", "Œuvre™", "Œuvre™", "\x8Cuvre\x99"},
      {"", "", "Łódź", "ód", "\xF3" "d"},  // what the page lacks is not taken
      {"", "", "a\xF0\x9F\x8E\xB5" "b日", "ab", "ab"},  // nor half of a character outside the basic plane
      {"", "", "€€€€€€€€€", "€€€€€€€€", "\x80\x80\x80\x80\x80\x80\x80\x80"},  // maxLen counts characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    char buffer[9] = {};
    std::strncpy(buffer, c.stored, 8);
    QString shown, seen;
    whenDialogOpens([&shown, &seen, &c](TemplateDialog& d) {
      auto* field = static_cast<QLineEdit*>(d.control(102));
      shown = field->text();
      field->clear();
      typeText(field, QString::fromUtf8(c.typed));
      seen = field->text();
      d.EvCommand(kIdOk, 0);
    });
    EXPECT_TRUE(QuesNom(host, buffer, "Name of the loop", 8));
    EXPECT_EQ(shown.toStdString(), c.shown);
    EXPECT_EQ(seen.toStdString(), c.seen);
    EXPECT_STREQ(buffer, c.result);
  }
}

// A paste keeps what can be stored, in place, and the cursor after it.
TEST_F(NamePrompt, APasteKeepsOnlyWhatCanBeStored) {
  char buffer[20] = "Volume";
  QString seen;
  int cursor = -1;
  whenDialogOpens([&seen, &cursor](TemplateDialog& d) {
    auto* field = static_cast<QLineEdit*>(d.control(102));
    field->setCursorPosition(3);
    QApplication::clipboard()->setText(QString::fromUtf8("Łódź 2"));
    field->paste();
    seen = field->text();
    cursor = field->cursorPosition();
    d.EvCommand(kIdOk, 0);
  });
  EXPECT_TRUE(QuesNom(host, buffer, "Name ? (no name = delete)", 19));
  EXPECT_EQ(seen.toStdString(), "Volód 2ume");
  EXPECT_EQ(cursor, 7);
  EXPECT_STREQ(buffer, "Vol\xF3" "d 2ume");
}

TEST_F(NamePrompt, OkReturnsTheTypedTextCutToMaxLen) {
  char buffer[9] = "";
  whenDialogOpens([](TemplateDialog& d) {
    QTest::keyClicks(d.control(102), "Melody:12345");  // any character; only the length is limited
    QTest::keyClick(d.control(102), Qt::Key_Return);
  });
  EXPECT_TRUE(QuesNom(host, buffer, "Name of the loop", 8));
  EXPECT_STREQ(buffer, "Melody:1");
}

TEST_F(NamePrompt, CancelAfterEditingLeavesTheBufferAlone) {
  char buffer[9] = "Keep\0xyz";
  whenDialogOpens([](TemplateDialog& d) {
    QTest::keyClicks(d.control(102), "other");
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  EXPECT_FALSE(QuesNom(host, buffer, "Save Scale", 8));
  EXPECT_EQ(std::memcmp(buffer, "Keep\0xyz", 9), 0);
}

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
  QApplication::setActiveWindow(&other);
  char buffer[9] = "";
  bool disabledMeanwhile = false;
  whenDialogOpens([&disabledMeanwhile, &other](TemplateDialog& d) {
    disabledMeanwhile = !other.isEnabled();
    d.EvCommand(kIdCancel, 0);
  });
  QuesNom(host, buffer, "Load Scale", 8);
  EXPECT_TRUE(disabledMeanwhile);
  EXPECT_TRUE(other.isEnabled());
}

}  // namespace
}  // namespace sonavine
