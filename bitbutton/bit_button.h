#pragma once
// BitButton: a push button drawn entirely from pictures, or, for control ids
// 100 to 199, a small red light with a caption beside it. The control id picks
// the pictures (button_pictures.h); the widget takes the size of its pressed
// picture, a light 6 pixels wider per caption character.
//
// Owners talk to it through Qt properties and the clicked() signal:
//   "lit"  (bool)  the lit picture (a playing play key, a full dustbin, a track light)
//   "held" (bool)  shown pressed regardless of the pointer (a drag over the dustbin)
//   "controlId" (int) to dispatch clicks; a dialog editor sets it, and the
//               pictures and the size follow
//   "caption"   (QString) the text beside a light
// and greys it with QWidget::setEnabled(false). Only the widget's own enabled
// state greys it: a disabled parent blocks its input but leaves its look.
//
// A click is one completed press: left press inside and release inside (the
// pointer may leave and come back meanwhile), or Space down and up with the
// focus. Exactly one clicked() per completed press.
//
// The widget belongs to its Qt parent; it owns its pictures.

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "bitbutton/button_pictures.h"

namespace sonavine {

class Q_DECL_EXPORT BitButton : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool lit READ isLit WRITE setLit)
  Q_PROPERTY(bool held READ isHeld WRITE setHeld)
  Q_PROPERTY(int controlId READ controlId WRITE setControlId)
  Q_PROPERTY(QString caption READ caption WRITE setCaption)

 public:
  // The state flags word; all clear at creation.
  enum Flag : std::uint16_t {
    disabled = 0x01,
    lit = 0x02,
    spaceDown = 0x04,
    mouseDown = 0x08,
    mouseOutside = 0x10,
    held = 0x40,
  };

  // The pictures the library carries (with the lookup's fallbacks).
  BitButton(int controlId, const QString& caption, QWidget* parent = nullptr);
  // Control id 0, the generic blank button: what a form builder creates
  // before it sets the properties.
  explicit BitButton(QWidget* parent = nullptr) : BitButton(0, QString(), parent) {}
  // Pictures already looked up (tests, or another pictures directory).
  BitButton(int controlId, const QString& caption, ButtonPictures pictures,
            QWidget* parent = nullptr);

  int controlId() const { return controlId_; }
  void setControlId(int controlId);
  QString caption() const { return caption_; }
  void setCaption(const QString& caption);
  std::uint16_t flags() const;

  bool isLit() const { return (flags_ & lit) != 0; }
  void setLit(bool on);
  bool isHeld() const { return (flags_ & held) != 0; }
  void setHeld(bool on);

  // 1 only while the control is lit and Space is held down on it, else 0.
  int pressedState() const;

  // The picture the current flags call for (may be null).
  const QPixmap& currentPicture() const;

  QSize sizeHint() const override { return pictureSize_; }
  QSize minimumSizeHint() const override { return pictureSize_; }

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The one way the flag word changes: repaints at once, and only on a real change.
  void changeFlags(std::uint16_t set, std::uint16_t clear);
  void completeClick();
  // Takes the pictures and the size they and the caption call for.
  void takePictures(ButtonPictures pictures);
  void press(QMouseEvent* event);

  int controlId_;
  QString caption_;
  ButtonPictures pictures_;
  QSize pictureSize_;
  std::uint16_t flags_ = 0;  // every flag but `disabled`, which follows the widget
};

}  // namespace sonavine
