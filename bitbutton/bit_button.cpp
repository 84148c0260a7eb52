#include "bitbutton/bit_button.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

#include "bitbutton/disabled_look.h"
#include "bitbutton/library_location.h"

namespace sonavine {

namespace {

constexpr int kMaxCaption = 98;
constexpr int kPixelsPerCaptionChar = 6;
const QColor kCaptionBackground(192, 192, 192);

// The scale of the screen the button will show on: its parent's, before the
// button itself has a window.
qreal screenRatio(const QWidget* parent) {
  return parent != nullptr ? parent->devicePixelRatioF() : qGuiApp->devicePixelRatio();
}

}  // namespace

BitButton::BitButton(int controlId, const QString& caption, QWidget* parent)
    : BitButton(controlId, caption,
                ButtonPictures::load(controlId, libraryPicturesDirectory(), screenRatio(parent)), parent) {}

BitButton::BitButton(int controlId, const QString& caption, ButtonPictures pictures,
                     QWidget* parent)
    : QWidget(parent), controlId_(controlId), caption_(caption.left(kMaxCaption)) {
  takePictures(std::move(pictures));
  setFocusPolicy(Qt::StrongFocus);
}

void BitButton::takePictures(ButtonPictures pictures) {
  pictures_ = std::move(pictures);
  // The pressed picture decides the size; a light also makes room for its caption.
  QSize size = pictures_.pressed.isNull() ? QSize(0, 0) : pictures_.pressed.deviceIndependentSize().toSize();
  if (ButtonPictures::isLight(controlId_))
    size.rwidth() += kPixelsPerCaptionChar * static_cast<int>(caption_.size());
  pictureSize_ = size;
  resize(size);
  updateGeometry();
  setAccessibleName(caption_);
  update();
}

void BitButton::setControlId(int controlId) {
  if (controlId == controlId_) return;
  controlId_ = controlId;
  takePictures(ButtonPictures::load(controlId_, libraryPicturesDirectory(), devicePixelRatioF()));
}

void BitButton::setCaption(const QString& caption) {
  caption_ = caption.left(kMaxCaption);
  takePictures(std::move(pictures_));
}

std::uint16_t BitButton::flags() const {
  return flags_ | (testAttribute(Qt::WA_ForceDisabled) ? disabled : 0);
}

void BitButton::setLit(bool on) { on ? changeFlags(lit, 0) : changeFlags(0, lit); }

void BitButton::setHeld(bool on) { on ? changeFlags(held, 0) : changeFlags(0, held); }

int BitButton::pressedState() const {
  return (flags_ & (lit | spaceDown)) == (lit | spaceDown) ? 1 : 0;
}

void BitButton::changeFlags(std::uint16_t set, std::uint16_t clear) {
  const std::uint16_t next = static_cast<std::uint16_t>((flags_ | set) & ~clear);
  if (next == flags_) return;
  flags_ = next;
  repaint();  // at once: lights change during playback, between event-loop turns
}

const QPixmap& BitButton::currentPicture() const {
  if (flags_ & mouseOutside) return pictures_.normal;
  if (flags_ & (held | mouseDown | spaceDown)) return pictures_.pressed;
  if (flags_ & lit) return pictures_.lit;
  return pictures_.normal;
}

void BitButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPixmap& picture = currentPicture();
  if (!picture.isNull()) {
    if (flags() & disabled)
      painter.drawImage(0, 0, greyedPicture(picture.toImage(), pictures_.disabledPattern));
    else
      painter.drawPixmap(0, 0, picture);
  }
  if (ButtonPictures::isLight(controlId_) && !caption_.isEmpty()) {
    painter.setFont(font());
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(kCaptionBackground);
    painter.drawText(QPoint(18, 1 + painter.fontMetrics().ascent()), caption_);
  }
}

void BitButton::changeEvent(QEvent* event) {
  // Only this widget's own setEnabled() greys it (WA_ForceDisabled); a
  // disabled parent, as while a prompt runs, leaves the look alone.
  if (event->type() == QEvent::EnabledChange) repaint();
  QWidget::changeEvent(event);
}

void BitButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Space) {
    QWidget::keyPressEvent(event);  // Enter, Escape ... belong to the dialog
    return;
  }
  if (!event->isAutoRepeat() && (flags_ & (mouseDown | spaceDown)) == 0) changeFlags(spaceDown, 0);
}

void BitButton::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Space) {
    QWidget::keyReleaseEvent(event);
    return;
  }
  // Qt reports a held key as repeated press/release pairs; only the real
  // release completes the press.
  if (!event->isAutoRepeat() && (flags_ & spaceDown)) completeClick();
}

void BitButton::press(QMouseEvent* event) {
  event->accept();  // never fall through to the dialog background
  if (event->button() != Qt::LeftButton) return;
  if (!rect().contains(event->position().toPoint()) || (flags_ & spaceDown)) return;
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  changeFlags(mouseDown, 0);  // Qt's implicit grab stands for the mouse capture
}

void BitButton::mousePressEvent(QMouseEvent* event) { press(event); }

// The second press of a double-click is a press like any other.
void BitButton::mouseDoubleClickEvent(QMouseEvent* event) { press(event); }

void BitButton::mouseMoveEvent(QMouseEvent* event) {
  if ((flags_ & mouseDown) == 0) return;
  if (rect().contains(event->position().toPoint()))
    changeFlags(0, mouseOutside);
  else
    changeFlags(mouseOutside, 0);
}

void BitButton::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || (flags_ & mouseDown) == 0) return;
  // Moves may be coalesced away: where the button comes up is what counts.
  if (!rect().contains(event->position().toPoint()))
    changeFlags(0, mouseDown | mouseOutside);
  else
    completeClick();
}

void BitButton::completeClick() {
  changeFlags(0, spaceDown | mouseDown | mouseOutside);
  emit clicked();  // last: the owner may close the dialog from here
}

}  // namespace sonavine
