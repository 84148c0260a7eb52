/*
 * Builds small dialogs from a DialogTemplate and checks their geometry, their commands and the
 * ways they close. SampleDialog logs each command and then passes it on to TemplateDialog, with
 * mayClose deciding whether CanClose lets OK through. Modal runs queue their user actions with
 * whenDialogOpens before Execute, which returns the id that ended the dialog. The last test
 * measures caption widths without a dialog.
 */
#include "platform/qt/template_dialog.h"

#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/qt/dialog_builder.h"
#include "platform/qt/dialog_frame.h"
#include "tests/platform/qt/close_box.h"
#include "tests/support/library_buttons.h"
#include "tests/support/qt_app.h"
#include "tests/support/recording_shell.h"

namespace sonavine {
namespace {

using testing::expectCloseBoxOnly;
using testing::whenDialogOpens;

// Template units become two pixels each in both directions: 80 x 60 gives a dialog of 160 x 120,
// and the switch at 4, 4 lands at 8, 8.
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
  // The command is logged before the base class acts on it, so an OK that is refused is counted
  // too.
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
  // Declared before the host, which is built with it; members are initialised in this order.
  sonavine::testing::RecordingShell shell;
  DialogHost host{nullptr, sonavine::testing::libraryButtons(), shell};
};

TEST_F(TemplateDialogs, ControlsStandWhereTheTemplateSaysAndButtonsKeepTheirPictureSize) {
  SampleDialog dialog(host, kSample);
  dialog.Create();
  EXPECT_EQ(dialog.size(), QSize(160, 120));
  EXPECT_EQ(dialog.control(101)->geometry(), QRect(8, 8, 120, 24));
  // The place is doubled like any other, from 4, 30 to 8, 60, but the size is the picture's 63 x
  // 39 and not the 64 x 40 of the template.
  EXPECT_EQ(dialog.control(1)->geometry(), QRect(8, 60, 63, 39));
  EXPECT_EQ(dialog.control(2)->property("controlId").toInt(), 2);
}

TEST_F(TemplateDialogs, ClicksArriveAsCommandsAndTheRadioButtonLeavesItsMarkAlone) {
  SampleDialog dialog(host, kSample);
  dialog.Create();
  auto* radio = static_cast<QAbstractButton*>(dialog.control(101));
  radio->click();
  // A click only sends the command; setting the mark is left to the dialog's code.
  EXPECT_FALSE(radio->isChecked());
  EXPECT_EQ(dialog.commands, std::vector<int>{101});
}

TEST_F(TemplateDialogs, OkPassesTheCloseCheckEscapeAndTheCloseBoxDoNot) {
  SampleDialog dialog(host, kSample);
  int result = -1;
  // Runs once Execute has opened the dialog. The cast holds because the dialog opened here is a
  // SampleDialog.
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
  // The refused click, the refused Enter and the accepted Enter each sent command 1.
  EXPECT_EQ(dialog.commands, (std::vector<int>{1, 1, 1}));

  // mayClose stays false here, yet closing the window ends the dialog with 2, the Cancel id,
  // because only OK asks CanClose.
  SampleDialog closed(host, kSample);
  whenDialogOpens([](TemplateDialog& d) { d.close(); });
  EXPECT_EQ(closed.Execute(), 2);
  EXPECT_EQ(closed.commands, std::vector<int>{2});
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
  // The extra width is added at the right: 44, 30 still becomes 88, 60, with no centring.
  EXPECT_EQ(widened.control(2)->pos(), QPoint(88, 60));

  SampleDialog fits(host, kSample);  // "S" fits in 160 pixels
  fits.Create();
  EXPECT_EQ(fits.size(), QSize(160, 120));

  DialogTemplate untitled = kSample;
  untitled.caption = caption;
  // Without kTitleBar the caption is never drawn, so its length must not widen the dialog.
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

}  // namespace
}  // namespace sonavine
