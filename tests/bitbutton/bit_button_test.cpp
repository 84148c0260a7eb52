// The press state machine and the owner's controls, on real widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bitbutton/bit_button.h"
#include "bitbutton/library_location.h"

namespace sonavine {
namespace {

// A dialog-like parent holding one button 1 (OK) at (10, 10) and an edit field.
struct Dialog {
  // The window owns the button and the edit field as its children, so the raw pointers below need
  // no delete. Members are destroyed in reverse order, so the spy goes before the button it
  // listens to.
  QWidget window;
  BitButton* button;
  QLineEdit* edit;
  // Held by pointer because a spy can only be built once the button exists, which is in the
  // constructor's body.
  std::unique_ptr<QSignalSpy> clicks;

  explicit Dialog(int id = 1, const QString& caption = {}) {
    window.resize(200, 120);
    button = new BitButton(id, caption, &window);
    button->move(10, 10);
    edit = new QLineEdit(&window);
    edit->move(10, 80);
    window.show();
    // EXPECT and not ASSERT: a failing ASSERT returns from the function, which a constructor
    // cannot do.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Connected last, so the count starts at zero with the window already on screen.
    clicks = std::make_unique<QSignalSpy>(button, &BitButton::clicked);
  }
  int clickCount() const { return static_cast<int>(clicks->count()); }
};

// Both points are in the button's own coordinates, so its place at (10, 10) in the window does not
// matter.
const QPoint kInside(30, 20);
const QPoint kOutside(100, 20);  // beyond the 63-pixel width

// sendEvent() delivers at once, so a caller can check flags() on its next line. The event names no
// button as its cause, since a move has none, and reports the left one as still held.
void moveTo(QWidget* widget, QPoint pos) {
  // A move with the left button down, as the pointer drags.
  QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

// A left-button event as the platform delivers it.
void sendButton(QWidget* widget, QEvent::Type type, QPoint pos) {
  // Qt reports the buttons held after the event: none once the left one is released, but the left
  // one for a press and for a double-click.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// With autoRepeat set, the event looks like one that the keyboard makes while a key stays down.
// Only Space carries text.
void sendKey(QWidget* widget, QEvent::Type type, Qt::Key key, bool autoRepeat = false) {
  QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString(),
                  autoRepeat);
  QApplication::sendEvent(widget, &event);
}

// One gesture, run on a fresh button, and the number of clicked() signals it must give.
struct MouseCase {
  std::string name;
  std::function<void(BitButton*)> gesture;
  int expectedClicks;
};

TEST(BitButtonMouse, OneClickPerCompletedPress) {
  const std::vector<MouseCase> cases = {
      {"press and release inside",
       [](BitButton* b) {
         QTest::mousePress(b, Qt::LeftButton, {}, kInside);
         QTest::mouseRelease(b, Qt::LeftButton, {}, kInside);
       },
       1},
      {"drag out and release outside",
       [](BitButton* b) {
         QTest::mousePress(b, Qt::LeftButton, {}, kInside);
         moveTo(b, kOutside);
         QTest::mouseRelease(b, Qt::LeftButton, {}, kOutside);
       },
       0},
      {"drag out, back in, release",
       [](BitButton* b) {
         QTest::mousePress(b, Qt::LeftButton, {}, kInside);
         moveTo(b, kOutside);
         moveTo(b, kInside);
         QTest::mouseRelease(b, Qt::LeftButton, {}, kInside);
       },
       1},
      {"release outside with the moves coalesced away",
       [](BitButton* b) {
         QTest::mousePress(b, Qt::LeftButton, {}, kInside);
         // No move has told the button that the pointer left, so the position in the release
         // itself has to decide.
         QTest::mouseRelease(b, Qt::LeftButton, {}, kOutside);
       },
       0},
      {"double-click is two presses",
       [](BitButton* b) {
         // The second press may come as a double-click event alone ...
         sendButton(b, QEvent::MouseButtonPress, kInside);
         sendButton(b, QEvent::MouseButtonRelease, kInside);
         sendButton(b, QEvent::MouseButtonDblClick, kInside);
         // Each release completes one press: one click after the first pair, two after the
         // double-click and its release.
         sendButton(b, QEvent::MouseButtonRelease, kInside);
       },
       2},
      {"double-click reported after its press",
       [](BitButton* b) {
         // ... or as a press followed by a double-click event.
         sendButton(b, QEvent::MouseButtonPress, kInside);
         sendButton(b, QEvent::MouseButtonRelease, kInside);
         sendButton(b, QEvent::MouseButtonPress, kInside);
         // This arrives while the second press is already down. It must not count as a third
         // press, so the total stays at two.
         sendButton(b, QEvent::MouseButtonDblClick, kInside);
         sendButton(b, QEvent::MouseButtonRelease, kInside);
       },
       2},
      {"right button does nothing",
       [](BitButton* b) { QTest::mouseClick(b, Qt::RightButton, {}, kInside); },
       0},
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new dialog for each case, so neither clicks nor flags carry over from the gesture before.
    Dialog dialog;
    c.gesture(dialog.button);
    EXPECT_EQ(dialog.clickCount(), c.expectedClicks);
    // Holds for cancelled presses too: a release outside gives no click but still has to clear
    // both mouse flags.
    EXPECT_EQ(dialog.button->flags(), 0) << "the press must be over";
  }
}

TEST(BitButtonMouse, PressedLookFollowsThePointer) {
  Dialog dialog;
  BitButton* b = dialog.button;
  // The focus starts elsewhere, or the check after the press could pass without the press having
  // moved it.
  dialog.edit->setFocus();
  QTest::mousePress(b, Qt::LeftButton, {}, kInside);
  EXPECT_EQ(b->flags(), BitButton::mouseDown);
  EXPECT_TRUE(b->hasFocus()) << "a press takes the focus";
  moveTo(b, kOutside);
  // The flags are bits that add up. Leaving adds mouseOutside and keeps mouseDown, so coming back
  // can resume the same press.
  EXPECT_EQ(b->flags(), BitButton::mouseDown | BitButton::mouseOutside);
  moveTo(b, kInside);
  EXPECT_EQ(b->flags(), BitButton::mouseDown);
  QTest::mouseRelease(b, Qt::LeftButton, {}, kInside);
  EXPECT_EQ(dialog.clickCount(), 1);
}

TEST(BitButtonKeyboard, SpaceDownAndUpIsOneClick) {
  Dialog dialog;
  BitButton* b = dialog.button;
  b->setFocus();
  sendKey(b, QEvent::KeyPress, Qt::Key_Space);
  EXPECT_EQ(b->flags(), BitButton::spaceDown);
  // Holding the key repeats press/release pairs: none of them completes the press.
  sendKey(b, QEvent::KeyRelease, Qt::Key_Space, true);
  sendKey(b, QEvent::KeyPress, Qt::Key_Space, true);
  EXPECT_EQ(dialog.clickCount(), 0);
  sendKey(b, QEvent::KeyRelease, Qt::Key_Space);
  EXPECT_EQ(dialog.clickCount(), 1);
  EXPECT_EQ(b->flags(), 0);
  // Other keys are the dialog's.
  QTest::keyClick(b, Qt::Key_Return);
  QTest::keyClick(b, Qt::Key_A);
  EXPECT_EQ(dialog.clickCount(), 1);
}

TEST(BitButtonKeyboard, SpaceIsIgnoredWhileTheMouseHoldsTheButton) {
  Dialog dialog;
  BitButton* b = dialog.button;
  QTest::mousePress(b, Qt::LeftButton, {}, kInside);
  sendKey(b, QEvent::KeyPress, Qt::Key_Space);
  EXPECT_EQ(b->flags(), BitButton::mouseDown);
  QTest::mouseRelease(b, Qt::LeftButton, {}, kInside);
  // The Space press was dropped and left no spaceDown, so this release has nothing to complete and
  // the count stays at the mouse's one click.
  sendKey(b, QEvent::KeyRelease, Qt::Key_Space);
  EXPECT_EQ(dialog.clickCount(), 1);
}

TEST(BitButtonKeyboard, MouseIsIgnoredUntilSpaceComesUp) {
  Dialog dialog;
  BitButton* b = dialog.button;
  b->setFocus();
  sendKey(b, QEvent::KeyPress, Qt::Key_Space);
  // The whole click is swallowed, press and release alike; only the Space release below may give a
  // click.
  QTest::mouseClick(b, Qt::LeftButton, {}, kInside);
  EXPECT_EQ(dialog.clickCount(), 0);
  // Losing the focus does not end the key press: only the control's Space release does.
  dialog.edit->setFocus();
  QTest::mouseClick(b, Qt::LeftButton, {}, kInside);
  EXPECT_EQ(b->flags(), BitButton::spaceDown);
  // sendKey() delivers straight to the button, whichever widget has the focus.
  sendKey(b, QEvent::KeyRelease, Qt::Key_Space);
  EXPECT_EQ(dialog.clickCount(), 1);
  EXPECT_EQ(b->flags(), 0);
}

TEST(BitButtonInput, DisabledControlIgnoresInput) {
  // Qt makes a child of a disabled parent refuse input as well, so both ways must block the
  // clicks, but only the button's own disabling may set the disabled flag.
  for (bool viaParent : {false, true}) {
    SCOPED_TRACE(viaParent ? "parent disabled" : "control disabled");
    Dialog dialog;
    BitButton* b = dialog.button;
    b->setFocus();
    (viaParent ? static_cast<QWidget*>(&dialog.window) : b)->setEnabled(false);
    QTest::mouseClick(b, Qt::LeftButton, {}, kInside);
    sendKey(b, QEvent::KeyPress, Qt::Key_Space);
    sendKey(b, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(dialog.clickCount(), 0);
    // Greyed only by its own state, not by a disabled parent.
    EXPECT_EQ(b->flags(), viaParent ? 0 : BitButton::disabled);
    (viaParent ? static_cast<QWidget*>(&dialog.window) : b)->setEnabled(true);
    // Zero also shows that the ignored Space press left no spaceDown behind, which would block the
    // mouse click that follows.
    EXPECT_EQ(b->flags(), 0);
    QTest::mouseClick(b, Qt::LeftButton, {}, kInside);
    EXPECT_EQ(dialog.clickCount(), 1);
  }
}

TEST(BitButtonInput, OwnerMayDestroyTheButtonOnClick) {
  Dialog dialog;
  // A QPointer turns null when its object is destroyed, which is how the last line knows. The
  // plain pointer in dialog dangles after that and must not be used.
  QPointer<BitButton> b = dialog.button;
  // The delete runs inside the emission of clicked(), so the button's release handling must not
  // touch its own members once it has emitted.
  QObject::connect(b, &BitButton::clicked, b, [&b] { delete b.data(); });
  QTest::mousePress(b, Qt::LeftButton, {}, kInside);
  QTest::mouseRelease(b, Qt::LeftButton, {}, kInside);
  EXPECT_TRUE(b.isNull());
}

TEST(BitButtonProperties, LitAndHeldChoosePictures) {
  Dialog dialog(9);
  BitButton* b = dialog.button;
  const ButtonPictures pictures = ButtonPictures::load(9, libraryPicturesDirectory());
  // Compared as images, pixel by pixel, because QPixmap has no equality operator.
  auto shows = [b](const QPixmap& picture) { return b->currentPicture().toImage() == picture.toImage(); };
  EXPECT_EQ(b->property("controlId").toInt(), 9);
  EXPECT_FALSE(b->property("lit").toBool());
  EXPECT_TRUE(shows(pictures.normal));

  // For a name the class does not declare, setProperty() returns false and makes a dynamic
  // property instead, so the result is worth checking.
  ASSERT_TRUE(b->setProperty("lit", true));
  EXPECT_TRUE(b->property("lit").toBool());
  EXPECT_TRUE(shows(pictures.lit));
  ASSERT_TRUE(b->setProperty("held", true));
  // Held hides lit but does not clear it, which is why the lit picture returns as soon as held is
  // dropped.
  EXPECT_EQ(b->flags(), BitButton::lit | BitButton::held);
  EXPECT_TRUE(shows(pictures.pressed)) << "held wins over lit";
  b->setProperty("held", false);
  EXPECT_TRUE(shows(pictures.lit));
  b->setProperty("lit", false);
  EXPECT_TRUE(shows(pictures.normal));

  // Dragging out of a held button shows the normal picture, as for any press.
  b->setHeld(true);
  QTest::mousePress(b, Qt::LeftButton, {}, kInside);
  moveTo(b, kOutside);
  EXPECT_TRUE(shows(pictures.normal));
  QTest::mouseRelease(b, Qt::LeftButton, {}, kOutside);
  // The cancelled press left the held flag alone, so the button goes back to its pressed picture.
  EXPECT_TRUE(shows(pictures.pressed));
  EXPECT_EQ(dialog.clickCount(), 0);
}

// The state is 1 only while both conditions hold, so the steps switch each one on and off in turn
// while the other stays.
TEST(BitButtonProperties, PressedStateOnlyWhileLitAndSpaceHeld) {
  Dialog dialog(9);
  BitButton* b = dialog.button;
  b->setFocus();
  EXPECT_EQ(b->pressedState(), 0);
  b->setLit(true);
  EXPECT_EQ(b->pressedState(), 0);
  sendKey(b, QEvent::KeyPress, Qt::Key_Space);
  EXPECT_EQ(b->pressedState(), 1);
  // Only lit goes away here; the Space press is still under way and needs its own release.
  b->setLit(false);
  EXPECT_EQ(b->pressedState(), 0);
  b->setLit(true);
  sendKey(b, QEvent::KeyRelease, Qt::Key_Space);
  EXPECT_EQ(b->pressedState(), 0);
  // A mouse press is not a Space press.
  QTest::mousePress(b, Qt::LeftButton, {}, kInside);
  // The button is still lit, so the kind of press is the only thing that keeps this at 0.
  EXPECT_EQ(b->pressedState(), 0);
  QTest::mouseRelease(b, Qt::LeftButton, {}, kInside);
}

}  // namespace
}  // namespace sonavine
