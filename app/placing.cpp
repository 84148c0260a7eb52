/*
 * Carries a composition item by mouse to a track or the dustbin. A filter on the whole application
 * catches mouse events, finds the track view or dustbin concerned and calls its handlers directly.
 * placingMode tells whether something is carried and in what way, model.currentSlot holds its
 * code, and dustbinCode holds the one code in the dustbin, or -1 when empty. A carrying finishes
 * through cancelPlacing or endCarrying, which return the mode to Idle and the marker to the play
 * cursor.
 */
#include "app/placing.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "app/composition_window.h"
#include "app/dustbin.h"
#include "app/track_view.h"
#include "engine/composition_model.h"
#include "engine/shell.h"
#include "engine/time_line.h"

namespace sonavine {

namespace {

// One owned override cursor at a time.
void overrideWith(const QCursor& cursor) {
  // setOverrideCursor pushes onto a stack. Changing the top entry instead keeps repeated calls
  // during mouse moves from piling up cursors.
  if (QApplication::overrideCursor())
    QApplication::changeOverrideCursor(cursor);
  else
    QApplication::setOverrideCursor(cursor);
}

bool isMouse(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ||
         type == QEvent::MouseButtonDblClick;
}

}  // namespace

Placing::Placing(CompositionModel& m, Shell& s, TCompo& c) : model(m), shell(s), compo(c) {
  qApp->installEventFilter(this);
}

Placing::~Placing() { qApp->removeEventFilter(this); }

void Placing::setCursors(const QCursor& place, const QCursor& move) {
  placeCursor_ = place;
  moveCursor_ = move;
}

void Placing::showPlaceCursor() { overrideWith(placeCursor_); }
void Placing::showMoveCursor() { overrideWith(moveCursor_); }
// Empties the whole stack, so an override cursor set elsewhere in the program goes too.
void Placing::showArrow() {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void Placing::startPlacing(int16_t code) {
  model.currentSlot = code;
  placingMode = PlacingMode::NewItem;
}

// Every end of a carrying puts the marker back under the play cursor.
void Placing::cancelPlacing() {
  // Tested before the mode becomes Idle: the capture, cursor and time line are put back only if
  // the carrying had reached a track.
  if (isOverTrack(placingMode)) {
    releaseCapture();
    showArrow();
    if (compo.timeLineShown()) compo.drawTimeLine(model.compositionWindow.cursorX, 3);
    moveTimeLine(model, 0);
    compo.showPlayTime();
  }
  compo.moveMarker(model.compositionWindow.cursorX);
  placingMode = PlacingMode::Idle;
}

void Placing::endCarrying() {
  releaseCapture();
  placingMode = PlacingMode::Idle;
  showArrow();
  if (compo.timeLineShown()) compo.drawTimeLine(model.compositionWindow.cursorX, 3);
  compo.moveMarker(model.compositionWindow.cursorX);
}

EventTime Placing::timeOf(int x) const {
  // A plain proportion, rounded down: with totalTenths at 2400, an x a quarter of the way along
  // kTimeLinePixels gives 600 tenths, one minute. The product is formed in 64 bits so that a long
  // composition cannot overflow it before the division.
  return tenthsToTime(static_cast<int32_t>(int64_t{x} * model.totalTenths / kTimeLinePixels));
}

void Placing::placeAt(int track, int x) {
  model.timePrompt.promptTime = timeOf(x);
  endCarrying();
  // A code that carriesCode rejects still ends the carrying, but nothing is inserted or redrawn.
  if (carriesCode(model.currentSlot)) {
    model.insertEvent(track, model.currentSlot, model.timePrompt.promptTime);
    compo.drawTrack(track);
  }
}

void Placing::refuseFullTrack() {
  // The carrying ends before the message opens, because eventFilter lets a modal dialog have its
  // mouse events only when no capture is held.
  endCarrying();
  shell.message({"Sorry ... The maximum of events is 100 per track.", kAppTitle, MessageIcon::Information});
}

void Placing::showDustbinFull() {
  // dustbin_ is null once the toolbar has gone; the code is still kept, only the picture is not
  // updated.
  if (dustbin_) dustbin_->setLit(dustbinCode != -1);
}

// A click drops, takes out or beeps. Carrying new item 5 sets dustbinCode to 5, replacing any code
// already there; the next click starts placing 5 and empties the dustbin. With nothing carried and
// nothing inside, it beeps.
void Placing::dustbinClick() {
  std::string what;
  if (carrying()) {
    const int16_t code = model.currentSlot;
    // In a mode that carries an event the dustbin keeps its content, and the click merely cancels
    // the carrying.
    if (!carriesEvent(placingMode) && carriesCode(code)) {
      dustbinCode = code;
      what = "putting " + eventLabel(model, code).toStdString() + " into the dustbin";
    }
    cancelPlacing();
  } else if (dustbinCode == -1) {
    shell.beep();
  } else {
    // The label is made and the placing started before dustbinCode is reset, since both need the
    // code.
    what = "taking " + eventLabel(model, dustbinCode).toStdString() + " out of the dustbin";
    startPlacing(dustbinCode);
    dustbinCode = -1;
  }
  showDustbinFull();
  // Noted last, when mode and dustbin are settled, and only if the dustbin's content changed.
  if (!what.empty()) model.noteChange(what);
}

void Placing::setDustbinCode(int16_t code) {
  dustbinCode = code;
  showDustbinFull();
}

void Placing::forgetLoop(int16_t code) {
  if (dustbinCode == code) {
    dustbinCode = -1;
    showDustbinFull();
  }
}

void Placing::forgetLoops() {
  // Only a code in the loop range is dropped when the composition is replaced, as its slot no
  // longer means the same loop. Any other code stays in the dustbin.
  if (dustbinCode >= 0 && dustbinCode < kSlots) forgetLoop(dustbinCode);
}

bool Placing::isTrackView(QObject* object) const {
  for (int t = 0; t < kTracks; ++t)
    if (compo.trackView(t) == object) return true;
  return false;
}

// The track view or the dustbin under a screen point, if any.
QWidget* Placing::hit(QPoint globalPoint) const {
  for (int t = 0; t < kTracks; ++t) {
    QWidget* view = compo.trackView(t);
    if (view && view->isVisible() && view->rect().contains(view->mapFromGlobal(globalPoint))) return view;
  }
  QWidget* bin = dustbin_ ? dustbin_->button() : nullptr;
  if (bin && bin->isVisible() && bin->rect().contains(bin->mapFromGlobal(globalPoint))) return bin;
  return nullptr;
}

bool Placing::eventFilter(QObject* watched, QEvent* event) {
  // Returning false hands the event on to Qt's normal delivery; returning true swallows it.
  if (!isMouse(event->type()) || !watched->isWidgetType()) return false;
  // A modal dialog over the windows gets its mouse as usual.
  if (!capture_ && QApplication::activeModalWidget()) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QEvent::Type type = event->type();
  const bool left = mouse->button() == Qt::LeftButton;
  const QPoint global = mouse->globalPosition().toPoint();
  // A capture sends the event to its holder wherever the pointer is; otherwise the widget under
  // the pointer decides, even if Qt addressed another.
  QWidget* target = capture_ ? capture_.data() : hit(global);
  if (!target) {
    // Qt keeps sending to the view that got the press; the old platform sent
    // to the window under the pointer, whose background cancels.
    if (!isTrackView(watched)) return false;
    // A left press, release or double click off the targets cancels; a mere move does not, so the
    // item can cross the gaps between tracks.
    if (left && type != QEvent::MouseMove && carrying()) cancelPlacing();
    return true;
  }
  if (auto* view = qobject_cast<TStatSon*>(target); view && isTrackView(view)) {
    // The point is converted from screen coordinates because the event may have been addressed to
    // a different widget than this view.
    const QPoint p = TStatSon::inArea(view->mapFromGlobal(global));
    if (type == QEvent::MouseMove)
      view->mouseMove(p, global);
    else if (!left)
      return true;
    else if (type == QEvent::MouseButtonPress)
      view->buttonDown(p, global);
    else if (type == QEvent::MouseButtonRelease)
      view->buttonUp(p);
    else
      view->doubleClick(p);
    // Swallowed because the handler has already been called; passing it on would also deliver it
    // to the watched widget.
    return true;
  }
  if (dustbin_ && target == dustbin_->button()) {
    // Noted before the handlers run, so the answer stays right even if buttonUp gives up the
    // capture.
    const bool captured = capture_ == target;
    const QPoint p = target->mapFromGlobal(global);
    if (type == QEvent::MouseMove) dustbin_->mouseMove(p, mouse->buttons() & Qt::LeftButton);
    if (type == QEvent::MouseButtonRelease && left) dustbin_->buttonUp(p);
    // Unless it holds the capture, the button itself handles its clicks.
    return captured;
  }
  return false;
}

}  // namespace sonavine
