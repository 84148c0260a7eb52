/*
 * Checks the dialogs built from templates and the shell's message boxes and cursors against a
 * running Qt application. A modal call does not return until its window closes, so each such test
 * first leaves a callback, through whenDialogOpens or a zero timer, which runs inside the modal
 * loop, inspects the window and closes it. Only then can the result of Execute or message be
 * compared.
 */
#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/qt/dialog_builder.h"
#include "platform/qt/dialog_frame.h"
#include "platform/qt/qt_shell.h"
#include "platform/qt/template_dialog.h"
#include "tests/support/library_buttons.h"
#include "tests/support/qt_app.h"
#include "tests/support/recording_shell.h"

namespace sonavine {
namespace {

using testing::whenDialogOpens;

TEST(DialogUnits, ScaleByTheFontsBaseUnits) {
  // System doubles both directions. SansSerif8 takes 1.5 across and 1.625 down: 10 becomes 15, 8
  // becomes 13, 40 becomes 60 and 16 becomes 26.
  EXPECT_EQ(toPixels(DialogFont::System, 96, 16, 112, 181), QRect(192, 32, 224, 362));
  EXPECT_EQ(toPixels(DialogFont::SansSerif8, 10, 8, 40, 16), QRect(15, 13, 60, 26));
}

// In the System font its 80 by 60 units make the 160 by 120 pixels expected below. Controls 1 and
// 2 act as OK and Cancel.
const DialogTemplate kSample{
    "SAMPLE", "S", 10, 10, 80, 60, kTitleBar | kModalFrame, DialogFont::System,
    {
        {101, ControlKind::RadioButton, "Switch", 4, 4, 60, 12, kTabStop},
        {1, ControlKind::BitButton, "", 4, 30, 32, 20, kTabStop},
        {2, ControlKind::BitButton, "", 44, 30, 32, 20, kTabStop},
    }};

// Counts commands and refuses to close until told.
class SampleDialog : public TemplateDialog {
 public:
  using TemplateDialog::TemplateDialog;
  // The id is noted before the base class acts on it, so a command whose closing is refused is
  // still counted.
  void EvCommand(int id, int notifyCode) override {
    commands.push_back(id);
    TemplateDialog::EvCommand(id, notifyCode);
  }
  bool CanClose() override { return mayClose; }
  std::vector<int> commands;
  bool mayClose = false;
};

class TemplateDialogs : public ::testing::Test {
 protected:
  sonavine::testing::RecordingShell shell;
  DialogHost host{nullptr, sonavine::testing::libraryButtons(), shell};
};

TEST_F(TemplateDialogs, ControlsStandWhereTheTemplateSaysAndButtonsKeepTheirPictureSize) {
  SampleDialog dialog(host, kSample);
  dialog.Create();
  EXPECT_EQ(dialog.size(), QSize(160, 120));
  EXPECT_EQ(dialog.control(101)->geometry(), QRect(8, 8, 120, 24));
  // By its units the button would be 64 by 40 pixels; it keeps the 63 by 39 of its picture, and
  // only its position comes from the template.
  EXPECT_EQ(dialog.control(1)->geometry(), QRect(8, 60, 63, 39));
  EXPECT_EQ(dialog.control(2)->property("controlId").toInt(), 2);
}

TEST_F(TemplateDialogs, ClicksArriveAsCommandsAndTheRadioButtonLeavesItsMarkAlone) {
  SampleDialog dialog(host, kSample);
  dialog.Create();
  // The cast is unchecked and holds because the template makes 101 a radio button.
  auto* radio = static_cast<QAbstractButton*>(dialog.control(101));
  radio->click();
  EXPECT_FALSE(radio->isChecked());
  EXPECT_EQ(dialog.commands, std::vector<int>{101});
}

TEST_F(TemplateDialogs, OkPassesTheCloseCheckEscapeAndTheCloseBoxDoNot) {
  SampleDialog dialog(host, kSample);
  int result = -1;
  whenDialogOpens([](TemplateDialog& d) {
    auto& sample = static_cast<SampleDialog&>(d);
    QTest::mouseClick(d.control(1), Qt::LeftButton);  // refused by the check
    EXPECT_TRUE(d.isVisible());
    QTest::keyClick(&d, Qt::Key_Return);  // Enter is OK
    EXPECT_TRUE(d.isVisible());
    sample.mayClose = true;
    QTest::keyClick(&d, Qt::Key_Return);
  });
  result = dialog.Execute();
  EXPECT_EQ(result, 1);
  // The refused click, the refused Enter and the accepted Enter each arrived as command 1.
  EXPECT_EQ(dialog.commands, (std::vector<int>{1, 1, 1}));

  SampleDialog closed(host, kSample);
  // mayClose is still false here, yet closing the window ends the dialog with 2, since that way
  // out does not ask CanClose.
  whenDialogOpens([](TemplateDialog& d) { d.close(); });
  EXPECT_EQ(closed.Execute(), 2);
  EXPECT_EQ(closed.commands, std::vector<int>{2});
}

TEST(QtShellBoxes, ShowTheTextCaptionIconAndButtonsAndAnswer) {
  QtShell shell;
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // The box exists only while message runs, so its properties are copied out for the checks after
  // the call.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    EXPECT_NE(box->button(QMessageBox::Cancel), nullptr);
    QTest::keyClick(box, Qt::Key_Escape);
  });
  EXPECT_EQ(shell.message({"Quit Sonavine ?", kAppTitle, MessageIcon::Question, MessageButtons::OkCancel}),
            MessageAnswer::Cancel);
  EXPECT_EQ(title, "Sonavine Shareware 1.41");
  EXPECT_EQ(text, "Quit Sonavine ?");
  EXPECT_EQ(icon, QMessageBox::Question);

  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), nullptr);  // no owner: the whole program waits
    box->button(QMessageBox::Yes)->click();
  });
  EXPECT_EQ(shell.message({"Memory problem. Restart Windows ?", kAppTitle, MessageIcon::Warning,
                           MessageButtons::YesNo, MessageOwner::None}),
            MessageAnswer::Yes);
}

// A close box alone: the title bar's room goes to the caption.
void expectCloseBoxOnly(const QWidget& window) {
  // The window type is a field of several bits, so it is masked out and compared whole; the hints
  // are single bits. CustomizeWindowHint makes Qt drop its default title bar buttons, leaving
  // those asked for.
  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

TEST_F(TemplateDialogs, ADialogNarrowerThanItsCaptionWidensAndKeepsItsControls) {
  const char* caption = "A caption far longer than the sample dialog";
  DialogTemplate narrow = kSample;
  narrow.caption = caption;
  SampleDialog widened(host, narrow);
  widened.Create();
  expectCloseBoxOnly(widened);
  EXPECT_EQ(widened.width(), captionClientWidth(caption, widened.devicePixelRatioF()));
  EXPECT_GT(widened.width(), 160);
  EXPECT_EQ(widened.height(), 120);
  EXPECT_EQ(widened.control(101)->geometry(), QRect(8, 8, 120, 24));
  // The extra width goes to the right of the controls: 44 by 30 units still gives 88 by 60 pixels,
  // with nothing centred or stretched.
  EXPECT_EQ(widened.control(2)->pos(), QPoint(88, 60));

  SampleDialog fits(host, kSample);  // "S" fits in 160 pixels
  fits.Create();
  EXPECT_EQ(fits.size(), QSize(160, 120));

  DialogTemplate untitled = kSample;
  untitled.caption = caption;
  // Without kTitleBar the window is frameless, and the long caption must not widen it.
  untitled.style = kModalFrame;
  SampleDialog frameless(host, untitled);
  frameless.Create();
  EXPECT_TRUE(frameless.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(frameless.size(), QSize(160, 120));  // no title bar, nothing to fit
}

TEST(CaptionWidth, GrowsWithTheCaptionAndNotWithTheProgramsScale) {
  const int shortOne = captionClientWidth("On track", 1);
  const int longOne = captionClientWidth("Re-enter the number ?", 1);
  EXPECT_GT(longOne, shortOne);
  // At twice the scale the window manager's title takes half the logical pixels.
  EXPECT_NEAR(captionClientWidth("Re-enter the number ?", 2), longOne / 2.0, 1);
}

TEST(QtShellBoxes, HaveACloseBoxOnlyAndRoomForTheirCaption) {
  QtShell shell;
  const char* captions[] = {"Re-enter the number ?", kAppTitle, "",
                            "A caption much longer than the short text of its box"};
  for (const char* caption : captions) {
    SCOPED_TRACE(caption);
    int width = 0;
    qreal ratio = 1;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      expectCloseBoxOnly(*box);
      width = box->width();
      ratio = box->devicePixelRatioF();
      box->button(QMessageBox::Ok)->click();
    });
    shell.message({"Minimum = 0", caption, MessageIcon::None, MessageButtons::Ok});
    // The width may exceed the caption's need, since the text and button can ask for more.
    EXPECT_GE(width, captionClientWidth(caption, ratio));
  }
}

TEST(QtShellCursors, TheArrowUndoesAnyNumberOfWaits) {
  QtShell shell;
  // Qt keeps override cursors on a stack, so two waits need two restores; a null overrideCursor
  // shows that the stack is empty.
  shell.waitCursor();
  shell.waitCursor();
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  shell.arrowCursor();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace sonavine
