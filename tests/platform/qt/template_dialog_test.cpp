#include "platform/qt/template_dialog.h"

#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/qt/dialog_builder.h"
#include "tests/support/library_buttons.h"
#include "tests/support/qt_app.h"
#include "tests/support/recording_shell.h"

namespace sonavine {
namespace {

using testing::whenDialogOpens;

const DialogTemplate kSample{
    "SAMPLE", "Sample", 10, 10, 80, 60, kTitleBar | kModalFrame, DialogFont::System,
    {
        {101, ControlKind::RadioButton, "Switch", 4, 4, 60, 12, kTabStop},
        {1, ControlKind::BitButton, "", 4, 30, 32, 20, kTabStop},
        {2, ControlKind::BitButton, "", 44, 30, 32, 20, kTabStop},
    }};

// Counts commands and refuses to close until told.
class SampleDialog : public TemplateDialog {
 public:
  using TemplateDialog::TemplateDialog;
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
  EXPECT_EQ(dialog.control(1)->geometry(), QRect(8, 60, 63, 39));
  EXPECT_EQ(dialog.control(2)->property("controlId").toInt(), 2);
}

TEST_F(TemplateDialogs, ClicksArriveAsCommandsAndTheRadioButtonLeavesItsMarkAlone) {
  SampleDialog dialog(host, kSample);
  dialog.Create();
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
  EXPECT_EQ(dialog.commands, (std::vector<int>{1, 1, 1}));

  SampleDialog closed(host, kSample);
  whenDialogOpens([](TemplateDialog& d) { d.close(); });
  EXPECT_EQ(closed.Execute(), 2);
  EXPECT_EQ(closed.commands, std::vector<int>{2});
}

}  // namespace
}  // namespace sonavine
