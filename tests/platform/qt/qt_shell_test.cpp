/*
 * Runs the message boxes and cursors of QtShell in a live Qt program. A message holds its caller
 * until it is answered, so the tests queue a zero-delay timer before the call; it fires in the
 * box's own event loop, finds the box as the active modal widget, inspects it and presses a key or
 * button. The answer then comes back from message.
 */
#include "platform/qt/qt_shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/qt/dialog_frame.h"
#include "tests/platform/qt/close_box.h"

namespace sonavine {
namespace {

using testing::expectCloseBoxOnly;

// The first box is answered by Escape, which must count as Cancel, the second by a click on Yes.
TEST(QtShellBoxes, ShowTheTextCaptionIconAndButtonsAndAnswer) {
  QtShell shell;
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // This must be queued before message is called, as nothing after that call runs while the box is
  // open.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // What the box shows is copied out while it is up and compared once message has returned.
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

TEST(QtShellBoxes, HaveACloseBoxOnlyAndRoomForTheirCaption) {
  QtShell shell;
  // These cover a caption wider than the text, an empty one and one far wider than the box would
  // otherwise be.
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
      // The width a caption needs in logical pixels depends on the screen's scale, so the box's
      // own ratio is used for the comparison.
      ratio = box->devicePixelRatioF();
      box->button(QMessageBox::Ok)->click();
    });
    shell.message({"Minimum = 0", caption, MessageIcon::None, MessageButtons::Ok});
    EXPECT_GE(width, captionClientWidth(caption, ratio));
  }
}

// Qt keeps override cursors on a stack, so two waits would normally need two restores; one
// arrowCursor must empty it.
TEST(QtShellCursors, TheArrowUndoesAnyNumberOfWaits) {
  QtShell shell;
  shell.waitCursor();
  shell.waitCursor();
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  shell.arrowCursor();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}


}  // namespace
}  // namespace sonavine
