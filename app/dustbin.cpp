/*
 * Turns the toolbar's dustbin button into a drop target for events carried from a track. mouseMove
 * shows it pressed while such an event is over it, and buttonUp deletes the event and keeps its
 * code in the shared placing state.
 */
#include "app/dustbin.h"

#include <QWidget>

#include "app/placing.h"
#include "app/composition_window.h"
#include "app/track_view.h"
#include "engine/composition_model.h"

namespace sonavine {

TPoubelle::TPoubelle(QWidget* button, Placing& placing) : button_(button), placing_(placing) {}

// The area of the picture the button shows.
bool TPoubelle::inside(QPoint p) const {
  return button_ && p.x() >= 0 && p.y() >= 0 && p.x() <= button_->width() && p.y() <= button_->height();
}

void TPoubelle::setLit(bool lit) {
  if (button_) button_->setProperty("lit", lit);
}

void TPoubelle::setPressed(bool pressed) {
  if (button_) button_->setProperty("held", pressed);
}

void TPoubelle::buttonUp(QPoint) {
  Placing& p = placing_;
  const int16_t code = p.model.currentSlot;
  if (carriesEvent(p.placingMode) && carriesCode(code)) {
    p.model.deleteEvent(p.movingEventTrack, p.movingEventIndex);
    p.compo.drawTrack(p.movingEventTrack);
    // Set before noteChange, whose snapshot includes the dustbin's code; otherwise undo and redo
    // would bring back a wrong one.
    p.dustbinCode = code;
    setLit(true);
    p.cancelPlacing();
    p.model.noteChange("drop of " + eventLabel(p.model, code).toStdString() + " into the dustbin");
  }
}

void TPoubelle::mouseMove(QPoint at, bool leftDown) {
  Placing& p = placing_;
  if (leftDown || inside(at)) {
    if (!p.dustbinHighlighted && carriesEvent(p.placingMode) && inside(at)) {
      p.dustbinHighlighted = 1;
      setPressed(true);
      // With the mouse captured, the move that leaves the button still arrives here and ends the
      // pressed look.
      p.capture(button_);
    }
    return;
  }
  if (p.captured() == button_) p.releaseCapture();
  if (p.dustbinHighlighted) {
    setPressed(false);
    p.dustbinHighlighted = 0;
  }
}

}  // namespace sonavine
